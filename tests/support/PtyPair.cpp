// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/PtyPair.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// When openpty fails, FMaster stays -1, so IsValid() is false and the slave path stays empty.
TPtyPair::TPtyPair() {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return;
    // The device side is raw, so the test sees the bytes exactly.
    termios tio{};
    if (tcgetattr(master, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(master, TCSANOW, &tio);
    }
    // A non-blocking master lets Write and Read do their waiting in poll with a deadline, and lets
    // ReadAvailable's read loop stop on EAGAIN once the pty is drained instead of blocking.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // Close-on-exec keeps both ends out of any process started from the test.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    FMaster = master;
    FSlavePath = QString::fromLocal8Bit(name);
    // Closing the last slave fd before the program opens it would hang up the pair;
    // keep one open but out of the way of exclusive opening (no flock is taken on it).
    FSlaveKeeper = slave;
}

TPtyPair::~TPtyPair() {
    if (FSlaveKeeper >= 0)
        ::close(FSlaveKeeper);
    CloseMaster();
}

// A partial write resumes at done; on EAGAIN, EINTR or a zero-byte write it waits up to 5 s for
// room. A poll timeout or any other error returns false, possibly after part of the bytes went
// out.
bool TPtyPair::Write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(FMaster, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p{FMaster, POLLOUT, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return false;
    }
    return true;
}

// Reads in 4096-byte pieces, so it can return more than count: with count 10 and 30 bytes waiting,
// all 30 come back. Fewer than count come back when the deadline passes, poll fails, or the read
// hits end of file or an error.
QByteArray TPtyPair::Read(qsizetype count, std::chrono::milliseconds timeout) {
    QByteArray out;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out.size() < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{FMaster, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0)
            break;
        char buf[4096];
        ssize_t n = ::read(FMaster, buf, sizeof buf);
        if (n > 0)
            out.append(buf, n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return out;
}

// Only the first byte is waited for; after that it reads until the master has nothing more.
QByteArray TPtyPair::ReadAvailable(std::chrono::milliseconds timeout) {
    QByteArray out;
    pollfd p{FMaster, POLLIN, 0};
    if (::poll(&p, 1, int(timeout.count())) <= 0)
        return out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(FMaster, buf, sizeof buf)) > 0)
        out.append(buf, n);
    return out;
}

// Setting FMaster to -1 makes a second call, and the destructor after it, do nothing.
void TPtyPair::CloseMaster() {
    if (FMaster >= 0)
        ::close(FMaster);
    FMaster = -1;
}
