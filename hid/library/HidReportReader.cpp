// SPDX-License-Identifier: GPL-3.0-or-later
#include "hid/library/HidReportReader.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {
// Larger than any report the window can show; hidraw cuts a longer one to the buffer.
constexpr size_t ReadBufferSize = 4096;
// Conditions on the device's descriptor that mean it can give no more reports.
constexpr short HangUpEvents = POLLERR | POLLHUP | POLLNVAL;
} // namespace

THidReportReader::~THidReportReader() {
    Stop();
}

bool THidReportReader::Start(int fd, TReportHandler onReport, TGoneHandler onGone) {
    // Refused when a thread already runs, the descriptor is negative or no wake event exists; the
    // descriptor is then not taken, so Stop will not close it.
    if (IsStarted() || fd < 0 || !FWake.IsValid()) {
        return false;
    }
    FFd = fd;
    FOnReport = std::move(onReport);
    FOnGone = std::move(onGone);
    // A signal left by the last Stop would otherwise end the new thread at once.
    FWake.Clear();
    FThread = std::thread([this] { Run(); });
    return true;
}

void THidReportReader::Stop() {
    if (FThread.joinable()) {
        // The thread must be joined before the descriptor it polls is closed.
        FWake.Signal();
        FThread.join();
    }
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}

void THidReportReader::Run() {
    for (;;) {
        pollfd fds[2] = {{FFd, POLLIN, 0}, {FWake.Fd(), POLLIN, 0}};
        // No timeout: the thread sleeps until a report, a hang-up or the wake event.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // A stop request wins over reports still waiting and skips the gone handler.
        if (fds[1].revents != 0) {
            return;
        }
        // Reports still queued when the device went away are read before it is given up.
        const bool alive =
            (fds[0].revents & POLLIN) ? ReadOneReport() : (fds[0].revents & HangUpEvents) == 0;
        if (!alive) {
            break;
        }
    }
    if (FOnGone) {
        FOnGone();
    }
}

bool THidReportReader::ReadOneReport() {
    char buffer[ReadBufferSize];
    const ssize_t count = ::read(FFd, buffer, sizeof(buffer));
    if (count > 0) {
        if (FOnReport) {
            FOnReport(QByteArrayView(buffer, count));
        }
        return true;
    }
    // A non-blocking read with nothing ready, or one interrupted, is not an end; zero bytes or any
    // other error means the node is gone.
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
        return true;
    }
    return false;
}
