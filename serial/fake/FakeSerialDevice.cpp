// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/fake/FakeSerialDevice.h"

#include "serial/ComPort.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// Implements a serial device for tests whose state lives in a shared TFakeSerialLine.
// InstallFakeSerialLine gives TComPort a factory that makes a TFakeSerialDevice on that line. The
// device's setting and status calls read or change the line's fields under the line's mutex. Data
// moves over one end of a Unix socket pair, while the test drives the other end with PeerWrite and
// PeerRead. Modem-line changes are signalled through an eventfd that the device exposes as
// ModemChangeFd and drains in AcknowledgeModemChange. A test arranges failures first
// (FailOpenWith, RefuseBaud, RoundBaud, Unplug), then reads back what the device was told.
class TFakeSerialDevice final : public TSerialDevice {
public:
    explicit TFakeSerialDevice(std::shared_ptr<TFakeSerialLine> line) : FLine(std::move(line)) {}
    ~TFakeSerialDevice() override { Close(); }

    int Open(const QByteArray& path) override {
        std::lock_guard lock(FLine->FMutex);
        // The path is recorded before any failure check, so OpenedPaths also lists attempts that
        // failed.
        FLine->FOpenedPaths.push_back(path);
        // exchange clears the stored error, so FailOpenWith makes only the next Open fail and the
        // one after it succeed.
        if (int error = std::exchange(FLine->FOpenError, 0))
            return error;
        // One line admits one open device at a time; a second Open while the first is still open
        // gets EWOULDBLOCK.
        if (FLine->FOpen)
            return EWOULDBLOCK;
        FLine->FOpen = true;
        FOpen = true;
        // A real tty raises both lines when opened.
        FLine->FDtr = FLine->FRts = true;
        return 0;
    }

    void Close() override {
        // This checks the device's own flag rather than the line's, so a device whose Open failed
        // cannot mark another device's session on the same line as closed.
        if (!FOpen)
            return;
        std::lock_guard lock(FLine->FMutex);
        FLine->FOpen = false;
        FOpen = false;
    }

    bool Configure(const TLineSettings& settings) override {
        std::lock_guard lock(FLine->FMutex);
        const auto& refused = FLine->FRefusedBauds;
        // A refused rate returns false and leaves the stored settings as they were.
        if (std::find(refused.begin(), refused.end(), settings.Baud) != refused.end())
            return false;
        FLine->FSettings = settings;
        // The settings are stored first and then only the baud is replaced. With pairs (9600→9598)
        // and (9600→9590), the loop visits both and the last one wins, giving 9590.
        for (const auto& [asked, given] : FLine->FRoundedBauds)
            if (asked == settings.Baud)
                FLine->FSettings.Baud = given;
        return true;
    }

    std::optional<TLineSettings> LineSettings() override {
        std::lock_guard lock(FLine->FMutex);
        return FLine->FSettings;
    }

    void Purge() override {
        std::lock_guard lock(FLine->FMutex);
        ++FLine->FPurges;
    }

    ssize_t Read(char* buffer, size_t count) override {
        ssize_t n = ::recv(FLine->FDeviceFd, buffer, count, MSG_DONTWAIT);
        // Failures are reported as a negative errno, e.g. -EAGAIN when no bytes are waiting on the
        // non-blocking socket.
        return n >= 0 ? n : -errno;
    }

    ssize_t Write(const char* buffer, size_t count) override {
        // MSG_NOSIGNAL makes a write after Unplug fail with EPIPE instead of raising SIGPIPE.
        ssize_t n = ::send(FLine->FDeviceFd, buffer, count, MSG_DONTWAIT | MSG_NOSIGNAL);
        return n >= 0 ? n : -errno;
    }

    int BytesWaiting() override {
        int count = 0;
        return ioctl(FLine->FDeviceFd, FIONREAD, &count) == 0 ? count : -errno;
    }

    bool SetOutputLine(TOutputLine line, bool on) override {
        std::lock_guard lock(FLine->FMutex);
        (line == TOutputLine::DTR ? FLine->FDtr : FLine->FRts) = on;
        return true;
    }

    bool SetBreak(bool on) override {
        std::lock_guard lock(FLine->FMutex);
        // Only a change from off to on counts as a new break, so repeated SetBreak(true) calls
        // count once.
        if (on && !FLine->FBreak)
            ++FLine->FBreaks;
        FLine->FBreak = on;
        return true;
    }

    std::optional<uint32_t> ModemStatus() override {
        std::lock_guard lock(FLine->FMutex);
        if (!FLine->FHasModemLines)
            return std::nullopt;
        return FLine->FInputLines;
    }

    std::optional<TLineCounters> Counters() override {
        std::lock_guard lock(FLine->FMutex);
        return FLine->FCounters;
    }

    int PollFd() const override { return FLine->FDeviceFd; }
    int ModemChangeFd() const override { return FLine->FModemEventFd; }
    void AcknowledgeModemChange() override {
        uint64_t count = 0;
        (void)!::read(FLine->FModemEventFd, &count, sizeof count);
    }

private:
    std::shared_ptr<TFakeSerialLine> FLine;
    bool FOpen = false;
};

TFakeSerialLine::TFakeSerialLine() {
    int fds[2] = {-1, -1};
    // Both ends are non-blocking. If socketpair fails, both descriptors stay -1.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) == 0) {
        FDeviceFd = fds[0];
        FPeerFd = fds[1];
    }
    FModemEventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

TFakeSerialLine::~TFakeSerialLine() {
    // Only descriptors that were actually created are closed; -1 marks one that was never opened
    // or was closed by Unplug.
    for (int fd : {FDeviceFd, FPeerFd, FModemEventFd}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool TFakeSerialLine::PeerWrite(const QByteArray& bytes) {
    qsizetype done = 0;
    // send may take only part of the bytes, so the loop resumes at the first unsent byte.
    while (done < bytes.size()) {
        ssize_t n =
            ::send(FPeerFd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (errno != EAGAIN && errno != EINTR)
            return false;
        // With the peer end non-blocking, a full socket gives EAGAIN; the loop then waits up to 5
        // s for room and gives up with false on a timeout.
        pollfd p{FPeerFd, POLLOUT, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return false;
    }
    return true;
}

QByteArray TFakeSerialLine::PeerRead(qsizetype count, std::chrono::milliseconds timeout) {
    QByteArray out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The remaining time is recomputed on every pass, so the total wait stays within timeout. On a
    // timeout, whatever has arrived so far is returned, possibly empty.
    while (out.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{FPeerFd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
            break;
        char buffer[4096];
        ssize_t n = ::recv(FPeerFd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0 && errno != EAGAIN && errno != EINTR)
            break;
        if (n > 0)
            out.append(buffer, n);
    }
    return out;
}

void TFakeSerialLine::SetInputLines(uint32_t modemStatus) {
    {
        std::lock_guard lock(FMutex);
        FInputLines = modemStatus;
    }
    uint64_t one = 1;
    (void)!::write(FModemEventFd, &one, sizeof one);
}

void TFakeSerialLine::AddLineErrors(const TLineCounters& more) {
    std::lock_guard lock(FMutex);
    FCounters.Frame += more.Frame;
    FCounters.Overrun += more.Overrun;
    FCounters.Parity += more.Parity;
    FCounters.Break += more.Break;
    FCounters.BufferOverrun += more.BufferOverrun;
}

void TFakeSerialLine::Unplug() {
    // Closing the peer end makes the device's reads see end of file and its writes fail.
    if (FPeerFd >= 0)
        ::close(FPeerFd);
    FPeerFd = -1;
}

int TFakeSerialLine::Unread() const {
    int count = 0;
    // -1 stands for a failed ioctl, which keeps it apart from a real count of zero.
    return ioctl(FDeviceFd, FIONREAD, &count) == 0 ? count : -1;
}

void TFakeSerialLine::FailOpenWith(int error) {
    std::lock_guard lock(FMutex);
    FOpenError = error;
}

void TFakeSerialLine::RoundBaud(uint32_t asked, uint32_t given) {
    std::lock_guard lock(FMutex);
    FRoundedBauds.emplace_back(asked, given);
}

void TFakeSerialLine::RefuseBaud(uint32_t baud) {
    std::lock_guard lock(FMutex);
    FRefusedBauds.push_back(baud);
}

std::vector<QByteArray> TFakeSerialLine::OpenedPaths() const {
    std::lock_guard lock(FMutex);
    return FOpenedPaths;
}

bool TFakeSerialLine::IsOpen() const {
    std::lock_guard lock(FMutex);
    return FOpen;
}

bool TFakeSerialLine::Dtr() const {
    std::lock_guard lock(FMutex);
    return FDtr;
}

bool TFakeSerialLine::Rts() const {
    std::lock_guard lock(FMutex);
    return FRts;
}

TLineSettings TFakeSerialLine::Settings() const {
    std::lock_guard lock(FMutex);
    return FSettings;
}

bool TFakeSerialLine::Breaking() const {
    std::lock_guard lock(FMutex);
    return FBreak;
}

int TFakeSerialLine::BreakCount() const {
    std::lock_guard lock(FMutex);
    return FBreaks;
}

void TFakeSerialLine::SetHasModemLines(bool has) {
    std::lock_guard lock(FMutex);
    FHasModemLines = has;
}

int TFakeSerialLine::PurgeCount() const {
    std::lock_guard lock(FMutex);
    return FPurges;
}

void InstallFakeSerialLine(std::shared_ptr<TFakeSerialLine> line) {
    if (!line) {
        TComPort::SetDeviceFactory(nullptr);
        return;
    }
    // The lambda holds its own copy of the shared pointer, so the line outlives the test's handle
    // for as long as the factory or any device made from it exists.
    TComPort::SetDeviceFactory([line]() -> std::unique_ptr<TSerialDevice> {
        return std::make_unique<TFakeSerialDevice>(line);
    });
}
