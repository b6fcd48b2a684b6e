// SPDX-License-Identifier: GPL-3.0-or-later
// A hostile peer for the TCP server's tests, in a process of its own so that its sockets do
// not count against the descriptors of the program under test:
//   tst_hostile_flood PORT COUNT DEADLINE_MS
// waits for a line on its standard input, then opens up to COUNT connections to 127.0.0.1:PORT, a
// few handshakes at a time, and holds every one of them. When all have connected or failed, or the
// deadline has passed, it prints "connected N" and waits for its standard input to close; then it
// closes them all and ends.

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kInFlight = 32;

void RaiseLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// A non-blocking connect under way; -1 when no socket is left.
int StartConnect(const sockaddr_in& address) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        errno == EINPROGRESS)
        return fd;
    close(fd);
    return -2;
}

bool Connected(int fd) {
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4)
        return 2;
    RaiseLimit();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(std::atoi(argv[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const long count = std::atol(argv[2]);
    const auto timeLimit = std::chrono::milliseconds(std::atol(argv[3]));

    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0 && byte != '\n') {
    }

    std::vector<int> held;
    std::vector<pollfd> pending;
    long started = 0;
    long connected = 0;
    bool outOfSockets = false;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        while (!outOfSockets && started < count && pending.size() < kInFlight) {
            const int fd = StartConnect(address);
            if (fd == -1) {
                outOfSockets = true;
                break;
            }
            ++started;
            if (fd >= 0)
                pending.push_back({fd, POLLOUT, 0});
        }
        if (pending.empty())
            break;
        if (poll(pending.data(), pending.size(), 20) < 0 && errno != EINTR)
            break;
        for (size_t i = 0; i < pending.size();) {
            if (pending[i].revents == 0) {
                ++i;
                continue;
            }
            if (Connected(pending[i].fd))
                ++connected;
            held.push_back(pending[i].fd);
            pending[i] = pending.back();
            pending.pop_back();
        }
    }
    std::printf("connected %ld\n", connected);
    std::fflush(stdout);
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    for (const pollfd& p : pending)
        close(p.fd);
    for (const int fd : held)
        close(fd);
    return 0;
}
