// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the serial engine on a pty, and how the thread the component lives on
// keeps serving its other events meanwhile. Prints figures; asserts nothing.
//
//   bench_serial [megabytes]

#include "serial/ComPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

struct TPty {
    int Master = -1;
    int Slave = -1;
    QString SlavePath;

    TPty() {
        char name[256] = {};
        // On failure Master and Slave stay -1 and SlavePath stays empty.
        if (openpty(&Master, &Slave, name, nullptr, nullptr) != 0)
            return;
        termios tio{};
        tcgetattr(Master, &tio);
        // Raw mode on the pair stops the line discipline from echoing or translating bytes such as
        // CR and LF.
        cfmakeraw(&tio);
        tcsetattr(Master, TCSANOW, &tio);
        SlavePath = QString::fromLocal8Bit(name);
    }
    ~TPty() {
        ::close(Slave);
        ::close(Master);
    }
};

// The longest time the event loop went without running a 1 ms timer.
class TLoopGapMeter {
public:
    TLoopGapMeter() {
        // The timer is its own context object, so the connection ends when FTimer is destroyed.
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] { Tick(); });
        FTimer.start(1);
        FClock.start();
    }
    double LongestGapMs() const { return double(FLongest) / 1e6; }
    qint64 Ticks() const { return FTicks; }

private:
    void Tick() {
        qint64 now = FClock.nsecsElapsed();
        // Each gap includes the 1 ms interval itself, so an idle loop reports about 1 ms.
        FLongest = std::max(FLongest, now - FLast);
        FLast = now;
        ++FTicks;
    }
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLongest = 0;
    qint64 FTicks = 0;
};

void WriteAll(int fd, qint64 total) {
    char chunk[65536];
    for (size_t i = 0; i < sizeof chunk; ++i)
        chunk[i] = char(i % 251);
    for (qint64 left = total; left > 0;) {
        // A partial write reduces left only by the n bytes actually written.
        ssize_t n = ::write(fd, chunk, size_t(std::min<qint64>(left, sizeof chunk)));
        if (n > 0) {
            left -= n;
            continue;
        }
        // Any non-positive return waits up to 100 ms for room and then retries the same amount.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
}

void BenchReceive(qint64 total) {
    TPty pty;
    TComPort port;
    port.SetPort(pty.SlavePath);
    qint64 received = 0;
    qint64 calls = 0;
    // Counts QString characters per callback. exec ends once total has been reached.
    port.ReceiveCallBack = [&](const QString& data) {
        received += data.size();
        ++calls;
        if (received >= total)
            QCoreApplication::quit();
    };
    port.Open();
    // Built after Open, so its 1 ms timer competes with the port's events inside exec.
    TLoopGapMeter gaps;
    QElapsedTimer clock;
    clock.start();
    std::thread writer([&] { WriteAll(pty.Master, total); });
    QCoreApplication::exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    writer.join();
    port.Close();
    std::printf("receive: %lld bytes in %.3f s = %.1f MB/s, %lld callbacks (%.0f bytes each)\n",
                static_cast<long long>(received), seconds, double(received) / seconds / 1e6,
                static_cast<long long>(calls),
                double(received) / double(std::max<qint64>(calls, 1)));
    std::printf("receive: event loop ran a 1 ms timer %lld times, longest gap %.2f ms\n",
                static_cast<long long>(gaps.Ticks()), gaps.LongestGapMs());
}

void BenchSend(qint64 total) {
    TPty pty;
    TComPort port;
    port.SetPort(pty.SlavePath);
    port.Open();
    // total copies of U+015F. How many bytes each becomes depends on the port's conversion, and
    // the reader counts bytes.
    const QString text(int(total), QChar(u'\u015F'));
    std::atomic<qint64> drained{0};
    std::thread reader([&] {
        char buffer[65536];
        // The reader ends at total bytes or after 5 s without data. If fewer bytes come out, that
        // final silence counts in the time.
        while (drained < total) {
            pollfd p{pty.Master, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                break;
            ssize_t n = ::read(pty.Master, buffer, sizeof buffer);
            if (n > 0)
                drained += n;
        }
    });
    QElapsedTimer clock;
    clock.start();
    port.Send(text);
    // Comparing this figure with the time until fully drained shows whether Send returns before
    // the data has gone out.
    const double sendSeconds = double(clock.nsecsElapsed()) / 1e9;
    reader.join();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    port.Close();
    std::printf("send: Send returned after %.3f s; %lld bytes out in %.3f s = %.1f MB/s\n",
                sendSeconds, static_cast<long long>(drained.load()), seconds,
                double(drained.load()) / seconds / 1e6);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Defaults to 64. A non-numeric argument parses to 0 and is raised to 1 on the next line.
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 64;
    // Decimal megabytes: 64 gives 64,000,000 bytes.
    const qint64 total = std::max<qint64>(megabytes, 1) * 1000 * 1000;
    // Receive runs first and send second, each with its own pty and port.
    BenchReceive(total);
    BenchSend(total);
    return 0;
}
