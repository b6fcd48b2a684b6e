// Receive benchmark: a pty peer streams bytes into the open serial port of the real window,
// which shows them in the log. Each display mode runs in a child process of its own so peak
// memory is its own. Prints, per mode: MB/s of bytes into the log, the speed of the last MB of
// log text at 1, 16 and 64 MB of log text, the longest gap between two user-interface timer
// ticks during the flood, peak memory per character of log text, and whether the log holds
// exactly what was sent.
//
//   receive              run every mode
//   receive MODE KIND    one mode: MODE hex-append|hex-lines|text-append|text-lines,
//                        KIND printable|random

#include "serial/ComPort.h"
#include "tests/support/PtyPair.h"
#include "log/LogView.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 TargetLogChars = 65 * MiB; // enough to pass the 64 MB mark

qint64 PeakRssBytes() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

QByteArray Payload(bool printable, qint64 size) {
    QByteArray out(size, Qt::Uninitialized);
    std::mt19937 rng(12345);
    if (printable) {
        // Lines of text as a device prints them.
        static const char text[] = "SENSOR 12.345 OK temperature=23.5C humidity=41% ";
        qint64 i = 0;
        while (i < size) {
            for (const char* p = text; *p && i < size; ++p)
                out[i++] = *p;
            if (i < size)
                out[i++] = '\r';
            if (i < size)
                out[i++] = '\n';
        }
    } else {
        for (qint64 i = 0; i < size; ++i)
            out[i] = char(rng() & 0xFF);
    }
    return out;
}

// Characters that a chunk of bytes adds to the log (line breaks are not characters).
qint64 LogCharsFor(const QByteArray& bytes, bool hex) {
    if (hex)
        return bytes.size() * 3;
    qint64 n = 0;
    for (char c : bytes)
        if (c != '\r' && c != '\n')
            ++n;
    return n;
}

int RunOne(const QString& mode, const QString& kind) {
    const bool hex = mode.startsWith(QStringLiteral("hex"));
    const bool lines = mode.endsWith(QStringLiteral("lines"));
    const bool printable = kind == QStringLiteral("printable");
    const qint64 bytes = hex ? TargetLogChars / 3 + 1 : qint64(TargetLogChars * 1.05);
    const QByteArray payload = Payload(printable, bytes);
    const qint64 expectedChars = LogCharsFor(payload, hex);

    QTemporaryDir dir;
    TForm1 form(dir.path());
    form.show();
    form.CheckBoxAlmaHexString->setChecked(!hex);
    form.CheckBoxYeniSatiraEkle->setChecked(lines);
    TPtyPair pty;
    form.ComboBox5->addItem(pty.SlavePath());
    form.ComboBox5->setCurrentIndex(form.ComboBox5->count() - 1);
    form.ComboBox1->setCurrentText(QStringLiteral("115200"));
    form.Button3Click(form.Button3);
    if (!form.SerialPortOpen) {
        std::printf("%s %s: could not open the pty\n", qPrintable(mode), qPrintable(kind));
        return 1;
    }

    // Capture what the port delivers, to check nothing is lost before the display.
    QByteArray delivered;
    delivered.reserve(payload.size());
    auto display = form.ComPort1->ReceiveCallBack;
    // Time spent showing chunks, and its reading at each MB of log text: the log's own cost
    // per MB, apart from how fast the pty delivers.
    qint64 chunks = 0;
    QElapsedTimer displayClock;
    displayClock.start();
    qint64 displayNs = 0;
    std::vector<qint64> mbDisplayNs;
    form.ComPort1->ReceiveCallBack = [&](const QString& data) {
        ++chunks;
        delivered += data.toLatin1();
        const qint64 t0 = displayClock.nsecsElapsed();
        display(data);
        displayNs += displayClock.nsecsElapsed() - t0;
        const qint64 logChars = form.Memo1->Length();
        while (qint64(mbDisplayNs.size()) <= logChars / MiB)
            mbDisplayNs.push_back(displayNs);
    };

    const qint64 baseline = PeakRssBytes();
    QElapsedTimer clock;
    qint64 lastTick = -1;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, &form, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTick >= 0)
            longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    clock.start();
    ticker.start();
    std::atomic<bool> written{false};
    std::thread writer([&] {
        pty.Write(payload);
        written = true;
    });
    // The real event loop, as the program runs it; a watcher ends it when all has arrived.
    QEventLoop loop;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, &loop, [&] {
        if (delivered.size() >= payload.size() || clock.elapsed() > 300000)
            loop.quit();
    });
    watcher.start(10);
    loop.exec();
    const qint64 floodNs = clock.nsecsElapsed();
    ticker.stop();
    writer.join();

    // The capture buffer is the benchmark's own; it is left out of the log's figure.
    const qint64 peak = PeakRssBytes();
    const qint64 chars = form.Memo1->Length();
    const bool exact = delivered == payload && chars == expectedChars;
    // Display time of the MB of log text that ends at the given MB; the average of the MBs
    // around it, as single MBs are noisy on a busy machine.
    auto mbCostMs = [&](qint64 mb) -> double {
        const qint64 from = std::max<qint64>(1, mb - 1), to = mb + 1;
        if (qint64(mbDisplayNs.size()) <= to)
            return 0;
        return double(mbDisplayNs[to] - mbDisplayNs[from - 1]) / double(to - from + 1) / 1e6;
    };
    const double first = mbCostMs(1);
    const double at16 = mbCostMs(16);
    const double at64 = mbCostMs(64);
    std::printf("%-12s %-9s  %6.1f MB/s in | display ms per MB of log at 1/16/64 MB: %5.1f %5.1f "
                "%5.1f (64 vs 1: %4.2fx) | longest UI gap %5.1f ms | %4.2f bytes/char | %s\n",
                qPrintable(mode), qPrintable(kind), double(payload.size()) / MiB / (floodNs / 1e9),
                first, at16, at64, first > 0 ? at64 / first : 0.0, longestGap / 1e6,
                chars ? double(peak - baseline - delivered.size()) / double(chars) : 0.0,
                exact ? "exact" : "MISMATCH");
    std::printf("             %lld chunks of %.0f bytes on average\n", chunks,
                chunks ? double(delivered.size()) / chunks : 0.0);
    std::fflush(stdout);
    form.Button4Click(form.Button4);
    return exact ? 0 : 2;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (argc == 3) {
        QApplication app(argc, argv);
        return RunOne(QString::fromLatin1(argv[1]), QString::fromLatin1(argv[2]));
    }
    std::printf("receive: %lld MB of log text per run; goals: >= 10 MB/s in, display cost of "
                "the MB at 64 MB <= 1.5x that at 1 MB, UI gap <= 100 ms, <= 3 bytes/char, "
                "exact\n",
                TargetLogChars / MiB);
    std::fflush(stdout);
    int worst = 0;
    for (const char* mode : {"hex-append", "hex-lines", "text-append", "text-lines"})
        for (const char* kind : {"printable", "random"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QString::fromLocal8Bit(argv[0]),
                        {QString::fromLatin1(mode), QString::fromLatin1(kind)});
            child.waitForFinished(-1);
            worst = std::max(worst, child.exitCode());
        }
    return worst;
}
