// SPDX-License-Identifier: GPL-3.0-or-later
// The serial device on a POSIX tty.

#include "serial/LineTermios.h"
#include "serial/ModemWatcher.h"
#include "serial/SerialDevice.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int ModemInputLines = TIOCM_CTS | TIOCM_DSR | TIOCM_RNG | TIOCM_CD;

std::optional<serial_icounter_struct> ReadCounts(int fd) {
    serial_icounter_struct counts{};
    if (ioctl(fd, TIOCGICOUNT, &counts) != 0)
        return std::nullopt;
    return counts;
}

bool SameModemCounts(const serial_icounter_struct& a, const serial_icounter_struct& b) {
    return a.cts == b.cts && a.dsr == b.dsr && a.rng == b.rng && a.dcd == b.dcd;
}

// TIOCMIWAIT misses a change that comes between two waits; the driver's change counters
// do not, so a wait first looks whether they moved since the last one.
class TModemLineWait {
public:
    explicit TModemLineWait(int fd) : FFd(fd), FLast(ReadCounts(fd)) {}

    int operator()() {
        auto now = ReadCounts(FFd);
        if (now && FLast && !SameModemCounts(*now, *FLast)) {
            FLast = now;
            return 0;
        }
        if (ioctl(FFd, TIOCMIWAIT, ModemInputLines) != 0)
            return -errno;
        FLast = ReadCounts(FFd);
        return 0;
    }

private:
    int FFd;
    std::optional<serial_icounter_struct> FLast;
};

class TPosixSerialDevice final : public TSerialDevice {
public:
    ~TPosixSerialDevice() override { Close(); }

    int Open(const QByteArray& path) override {
        int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errno;
        if (int error = TakeExclusively(fd)) {
            ::close(fd);
            return error;
        }
        FFd = fd;
        FHaveSaved = SaveTtySettings(fd, FSaved);
        int lines = 0;
        // Drivers that report modem lines can also wait for them to change.
        if (ioctl(fd, TIOCMGET, &lines) == 0)
            FWatcher.Start(TModemLineWait(fd));
        return 0;
    }

    void Close() override {
        if (FFd < 0)
            return;
        FWatcher.Stop();
        // Output still queued would hold close() until it is sent, at a slow rate for
        // seconds; the port is being given up, so it goes.
        tcflush(FFd, TCOFLUSH);
        // A break still held (the port closed during one) ends with the port.
        ioctl(FFd, TIOCCBRK);
        if (FHaveSaved)
            RestoreTtySettings(FFd, FSaved);
        ioctl(FFd, TIOCNXCL);
        ::close(FFd);
        FFd = -1;
    }

    bool Configure(const TLineSettings& settings) override {
        return ApplyLineSettings(FFd, settings);
    }

    std::optional<TLineSettings> LineSettings() override { return ReadLineSettings(FFd); }

    void Purge() override { tcflush(FFd, TCIOFLUSH); }

    ssize_t Read(char* buffer, size_t count) override {
        ssize_t n = ::read(FFd, buffer, count);
        return n >= 0 ? n : -errno;
    }

    ssize_t Write(const char* buffer, size_t count) override {
        ssize_t n = ::write(FFd, buffer, count);
        return n >= 0 ? n : -errno;
    }

    int BytesWaiting() override {
        int count = 0;
        return ioctl(FFd, FIONREAD, &count) == 0 ? count : -errno;
    }

    bool SetOutputLine(TOutputLine line, bool on) override {
        int bits = line == TOutputLine::DTR ? TIOCM_DTR : TIOCM_RTS;
        return ioctl(FFd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
    }

    bool SetBreak(bool on) override { return ioctl(FFd, on ? TIOCSBRK : TIOCCBRK) == 0; }

    std::optional<uint32_t> ModemStatus() override {
        int lines = 0;
        if (ioctl(FFd, TIOCMGET, &lines) != 0)
            return std::nullopt;
        uint32_t status = 0;
        status |= (lines & TIOCM_CTS) ? MS_CTS_ON : 0;
        status |= (lines & TIOCM_DSR) ? MS_DSR_ON : 0;
        status |= (lines & TIOCM_RNG) ? MS_RING_ON : 0;
        status |= (lines & TIOCM_CD) ? MS_RLSD_ON : 0;
        return status;
    }

    std::optional<TLineCounters> Counters() override {
        auto counts = ReadCounts(FFd);
        if (!counts)
            return std::nullopt;
        return TLineCounters{uint32_t(counts->frame), uint32_t(counts->overrun),
                             uint32_t(counts->parity), uint32_t(counts->brk),
                             uint32_t(counts->buf_overrun)};
    }

    int PollFd() const override { return FFd; }
    int ModemChangeFd() const override { return FWatcher.Fd(); }
    void AcknowledgeModemChange() override { FWatcher.Acknowledge(); }

private:
    // Another program's flock makes this fail with EWOULDBLOCK; TIOCEXCL keeps out those
    // that do not lock. A node that is not a tty is no serial port.
    static int TakeExclusively(int fd) {
        if (flock(fd, LOCK_EX | LOCK_NB) != 0)
            return errno;
        if (!isatty(fd))
            return errno;
        ioctl(fd, TIOCEXCL);
        return 0;
    }

    int FFd = -1;
    TTtySettingsCopy FSaved;
    bool FHaveSaved = false;
    TModemWatcher FWatcher;
};

} // namespace

std::unique_ptr<TSerialDevice> MakePosixSerialDevice() {
    return std::make_unique<TPosixSerialDevice>();
}

bool IsDeviceGoneError(int error) {
    switch (error) {
    case EIO:
    case ENODEV:
    case ENXIO:
    case EBADF:
    case EPIPE:
    case ECONNRESET:
        return true;
    default:
        return false;
    }
}
