// SPDX-License-Identifier: GPL-3.0-or-later
// Receive benchmark: a pty peer streams 64 MiB into the open serial port of the real window,
// which shows them in the log, in each of the four forms (hex or text, appended or each chunk
// a new line) and with two kinds of data (printable lines, random bytes); then text read as
// UTF-8 ([Ekler] KodSayfasi), also with lines of Turkish text. A plain C reader of
// the same pty, in the same run, is the limit the machine sets. Each form runs in a child
// process of its own so that its peak memory is its own.
//
// Printed per form and data kind: MiB/s into the log, the plain reader's MiB/s and the ratio,
// the CPU the window's thread and the plain reader spend per byte;
// peak memory per received byte at 64 MiB and at 1 GiB of log, and the log's own count of
// the memory it holds per received byte; the longest gap between two
// user-interface timer ticks during the flood; the display cost of the last MiB against the
// first at 64 MiB and at 1 GiB of log (past 64 MiB the chunks are given to the display
// directly, as the pty would only add time). Nothing is asserted.
//
//   receive                 every form and kind
//   receive FORM KIND [GiB] one child: FORM hex-append|hex-lines|text-append|text-lines|
//                           utf8-append|utf8-lines, KIND printable|random|turkish; GiB 0
//                           stops at 64 MiB

#include "bench/ProcStatus.h"
#include "log/LogView.h"
#include "serial/ComPort.h"
#include "tests/support/PtyPair.h"
#include "window/TextEncoding.h"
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
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <random>
#include <termios.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 FloodBytes = 64 * MiB;
constexpr qint64 LongLogBytes = 1024 * MiB;
constexpr qint64 DirectChunk = 64 * 1024;

QByteArray Payload(const QString& kind, qint64 size) {
    QByteArray out(size, Qt::Uninitialized);
    if (kind != QStringLiteral("random")) {
        // Lines of text as a device prints them.
        const char* text = kind == QStringLiteral("turkish")
                               ? "SICAKLIK 23,5 \xC2\xB0"
                                 "C nem %41 durum: \xC3\xA7"
                                 "al\xC4\xB1\xC5\x9F\xC4\xB1yor "
                               : "SENSOR 12.345 OK temperature=23.5C humidity=41% ";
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
        std::mt19937_64 rng(12345);
        for (qint64 i = 0; i + 8 <= size; i += 8) {
            const quint64 word = rng();
            std::memcpy(out.data() + i, &word, 8);
        }
    }
    return out;
}

// Characters a chunk of bytes adds to the log (line breaks are not characters).
qint64 LogCharsFor(QByteArrayView bytes, bool hex) {
    if (hex)
        return bytes.size() * 3;
    return bytes.size() - std::count(bytes.begin(), bytes.end(), '\r') -
           std::count(bytes.begin(), bytes.end(), '\n');
}
qint64 LogCharsFor(QStringView text) {
    return text.size() - std::count(text.begin(), text.end(), u'\r') -
           std::count(text.begin(), text.end(), u'\n');
}

// The same for text read as UTF-8, decoded a MiB at a time so that no copy of the whole
// flood counts as the window's peak memory.
qint64 DecodedLogChars(const QByteArray& payload) {
    TUtf8Stream decoder;
    qint64 chars = 0;
    for (qint64 at = 0; at < payload.size(); at += MiB)
        chars += LogCharsFor(
            decoder.Decode(QByteArrayView(payload).sliced(at, std::min(MiB, payload.size() - at))));
    return chars;
}

double ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

struct TPlain {
    double MiBs = 0;
    double CpuNsPerByte = 0; // of the reading thread
};

// The limit: a reader that only polls the pty and reads it into one buffer.
TPlain PlainReader(const QByteArray& payload) {
    TPtyPair pty;
    const int fd = ::open(pty.SlavePath().toLocal8Bit().constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = ThreadCpuNs();
    std::thread writer([&] { pty.Write(payload); });
    std::vector<char> buffer(64 * 1024);
    qint64 got = 0;
    while (got < payload.size()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            break;
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0)
            got += n;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double cpu = ThreadCpuNs() - cpu0;
    writer.join();
    ::close(fd);
    if (got != payload.size())
        return {};
    return {double(got) / MiB / seconds, cpu / double(got)};
}

// Display cost per MiB of received bytes, read off at each MiB.
class TCostMeter {
public:
    void Add(qint64 ns, qint64 bytesAfter) {
        total_ += ns;
        while (qint64(marks_.size()) <= bytesAfter / MiB)
            marks_.push_back(total_);
    }
    // The median over the eight MiBs that end at the one asked for: single MiBs cost a few
    // milliseconds, and a repaint or fresh memory falling into one weighs a lot.
    double MsAt(qint64 mib) const {
        std::vector<double> costs;
        for (qint64 m = std::max<qint64>(1, mib - 7); m <= mib; ++m)
            if (m < qint64(marks_.size()))
                costs.push_back(double(marks_[size_t(m)] - marks_[size_t(m - 1)]) / 1e6);
        if (costs.empty())
            return 0;
        std::nth_element(costs.begin(), costs.begin() + costs.size() / 2, costs.end());
        return costs[costs.size() / 2];
    }

private:
    qint64 total_ = 0;
    std::vector<qint64> marks_;
};

int RunOne(const QString& mode, const QString& kind, bool toGiB) {
    const bool hex = mode.startsWith(QStringLiteral("hex"));
    const bool utf8 = mode.startsWith(QStringLiteral("utf8"));
    const bool lines = mode.endsWith(QStringLiteral("lines"));
    const QByteArray payload = Payload(kind, FloodBytes);

    QTemporaryDir dir;
    if (utf8) {
        QFile settings(dir.filePath(QStringLiteral("Settings.ini")));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("[Ekler]\r\nKodSayfasi=UTF-8\r\n");
    }
    TForm1 form(dir.path());
    form.show();
    form.Find<QCheckBox>(QStringLiteral("CheckBoxAlmaHexString"))->setChecked(!hex);
    form.Find<QCheckBox>(QStringLiteral("CheckBoxYeniSatiraEkle"))->setChecked(lines);
    TPtyPair pty;
    form.SelectStartPort(pty.SlavePath(), QStringLiteral("115200"));
    form.PressPortOpen();
    if (!form.IsSerialPortOpen()) {
        std::printf("RESULT %s %s could-not-open\n", qPrintable(mode), qPrintable(kind));
        return 1;
    }

    // Each chunk is compared with what was sent as it passes, so nothing is lost or reordered
    // before the display, without keeping a copy that would count as the log's memory. What
    // the log should hold is counted before: counting it chunk by chunk on the window's
    // thread would be charged to the window.
    qint64 delivered = 0;
    bool intact = true;
    qint64 chunks = 0;
    const qint64 expectedChars = utf8 ? DecodedLogChars(payload) : LogCharsFor(payload, hex);
    // The serial component of the window, found as a child: its display is wrapped below.
    auto* port = form.findChild<TComPort*>();
    const auto display = port->ReceiveBytesCallBack;
    TCostMeter cost;
    QElapsedTimer displayClock;
    displayClock.start();
    port->ReceiveBytesCallBack = [&](const QByteArray& bytes) {
        intact = intact && delivered + bytes.size() <= payload.size() &&
                 std::memcmp(payload.constData() + delivered, bytes.constData(),
                             size_t(bytes.size())) == 0;
        ++chunks;
        const qint64 t0 = displayClock.nsecsElapsed();
        display(bytes);
        delivered += bytes.size();
        cost.Add(displayClock.nsecsElapsed() - t0, delivered);
    };

    const qint64 baseline = ProcStatusKiB("VmRSS:") * 1024;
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
    const double uiCpu0 = ThreadCpuNs();
    ticker.start();
    std::thread writer([&] { pty.Write(payload); });
    // The real event loop, as the program runs it; a watcher ends it when all has arrived.
    QEventLoop loop;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, &loop, [&] {
        if (delivered >= payload.size() || clock.elapsed() > 300000)
            loop.quit();
    });
    watcher.start(5);
    loop.exec();
    const qint64 floodNs = clock.nsecsElapsed();
    const double uiNsPerByte = (ThreadCpuNs() - uiCpu0) / double(std::max<qint64>(1, delivered));
    ticker.stop();
    writer.join();
    const double perByte64 = double(ProcStatusKiB("VmHWM:") * 1024 - baseline) / double(delivered);
    const TLogView* log = form.Find<TLogView>(QStringLiteral("Memo1"));
    const bool exact = intact && delivered == payload.size() && log->Length() == expectedChars;
    const double storePerByte = double(log->Store().MemoryUsed()) / double(delivered);
    const double speed = double(delivered) / MiB / (floodNs / 1e9);
    const double first = cost.MsAt(8), at64 = cost.MsAt(64);
    const qint64 chunkBytes = chunks ? delivered / chunks : 0;

    // On to a day of logging: the same data through the display, chunk by chunk.
    double perByteGiB = 0, atGiB = 0;
    auto* closeButton = form.Find<QPushButton>(QStringLiteral("Button4"));
    if (toGiB) {
        closeButton->click();
        QByteArray chunk;
        for (qint64 at = 0; delivered < LongLogBytes; at = (at + DirectChunk) % payload.size()) {
            chunk = payload.mid(at, DirectChunk);
            const qint64 t0 = displayClock.nsecsElapsed();
            display(chunk);
            delivered += DirectChunk;
            cost.Add(displayClock.nsecsElapsed() - t0, delivered);
            if (delivered % (16 * MiB) == 0)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        perByteGiB = double(ProcStatusKiB("VmHWM:") * 1024 - baseline) / double(delivered);
        atGiB = cost.MsAt(LongLogBytes / MiB);
    }
    std::printf("RESULT %s %s %.2f %.3f %.3f %.3f %.2f %.3f %.3f %.3f %lld %.2f %s\n",
                qPrintable(mode), qPrintable(kind), speed, perByte64, perByteGiB, storePerByte,
                longestGap / 1e6, first, at64, atGiB, static_cast<long long>(chunkBytes),
                uiNsPerByte, exact ? "exact" : "MISMATCH");
    std::fflush(stdout);
    if (form.IsSerialPortOpen())
        closeButton->click();
    return exact ? 0 : 2;
}

struct TRow {
    double speed = 0, perByte64 = 0, perByteGiB = 0, store = 0, gapMs = 0, first = 0, at64 = 0,
           atGiB = 0;
    long long chunk = 0;
    double uiNsPerByte = 0;
    QByteArray verdict = "FAILED";
};

TRow RunChild(const char* self, const char* mode, const char* kind, bool toGiB) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(self), {QString::fromLatin1(mode), QString::fromLatin1(kind),
                                               toGiB ? QStringLiteral("1") : QStringLiteral("0")});
    child.waitForFinished(-1);
    TRow row;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 14 || f[0] != "RESULT")
            continue;
        row = {f[3].toDouble(),
               f[4].toDouble(),
               f[5].toDouble(),
               f[6].toDouble(),
               f[7].toDouble(),
               f[8].toDouble(),
               f[9].toDouble(),
               f[10].toDouble(),
               f[11].toLongLong(),
               f[12].toDouble(),
               f[13]};
    }
    return row;
}

// The element whose key is the median (the upper one of an even count).
template <typename T, typename Key> T MedianBy(std::vector<T> items, Key key) {
    std::sort(items.begin(), items.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
    return items.empty() ? T{} : items[items.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (argc >= 3) {
        QApplication app(argc, argv);
        const bool toGiB = argc < 4 || QByteArray(argv[3]) != "0";
        return RunOne(QString::fromLatin1(argv[1]), QString::fromLatin1(argv[2]), toGiB);
    }
    const bool toGiB = !qEnvironmentVariableIsSet("BENCH_RECEIVE_NO_GIB");
    std::printf("receive: %lld MiB through a pty per form, then on to %lld MiB of log by the "
                "display alone%s.\ngoals: >= 50 MiB/s (about 40%% of the plain reader), "
                "<= 1.5 bytes per received byte, UI gap <= 16 ms, last MiB not dearer than the "
                "first; >= 0.75 of the plain reader\n\n",
                FloodBytes / MiB, LongLogBytes / MiB, toGiB ? "" : " (skipped)");
    std::printf("%-11s %-9s | %7s %7s %5s | %5s %5s | %6s %6s %6s | %6s | %6s %6s %6s %5s %5s | "
                "%7s | %s | %s\n",
                "form", "data", "MiB/s", "plain", "ratio", "UI ns", "rd ns", "B/B64", "B/BGiB",
                "log B/B", "gap ms", "ms@8", "ms@64", "ms@GiB", "64/8", "G/8", "chunk", "log",
                "runs");
    QApplication app(argc, argv);
    int worst = 0;
    const int askedRepeats = qEnvironmentVariableIntValue("BENCH_RECEIVE_REPEATS");
    const int repeats = askedRepeats > 0 ? askedRepeats : 3;
    std::map<QByteArray, QByteArray> payloads;
    for (const char* kind : {"printable", "random", "turkish"})
        payloads[kind] = Payload(QString::fromLatin1(kind), FloodBytes);
    const std::vector<std::pair<const char*, std::vector<const char*>>> runs = {
        {"hex-append", {"printable", "random"}},
        {"hex-lines", {"printable", "random"}},
        {"text-append", {"printable", "random"}},
        {"text-lines", {"printable", "random"}},
        {"utf8-append", {"printable", "turkish", "random"}},
        {"utf8-lines", {"printable", "turkish", "random"}}};
    // BENCH_RECEIVE_FORMS=hex-append,text-lines runs only those forms.
    const QByteArrayList only = qgetenv("BENCH_RECEIVE_FORMS").split(',');
    for (const auto& [mode, kinds] : runs)
        for (const char* kind : kinds) {
            if (!only.value(0).isEmpty() && !only.contains(mode))
                continue;
            // The pty's pace on this machine swings by a third from one run to the next, so
            // each form runs several times, each between two runs of the plain reader, and the
            // medians of both are held against each other; the ratio of each run to the mean
            // of the readers beside it is printed too. Only the first run goes on to a GiB.
            std::vector<TPlain> plain{PlainReader(payloads[kind])};
            std::vector<TRow> rows;
            QByteArray runRatios;
            for (int i = 0; i < repeats; ++i) {
                rows.push_back(RunChild(argv[0], mode, kind, toGiB && i == 0));
                plain.push_back(PlainReader(payloads[kind]));
                const double beside = (plain[size_t(i)].MiBs + plain[size_t(i) + 1].MiBs) / 2;
                runRatios +=
                    (i ? "/" : "") +
                    QByteArray::number(beside > 0 ? rows.back().speed / beside : 0, 'f', 2);
            }
            TRow r = MedianBy(rows, [](const TRow& row) { return row.speed; });
            r.perByteGiB = rows.front().perByteGiB;
            r.atGiB = rows.front().atGiB;
            for (const TRow& row : rows)
                if (row.verdict != "exact")
                    r.verdict = row.verdict;
            const double limit = MedianBy(plain, [](const TPlain& p) { return p.MiBs; }).MiBs;
            const double readerNs =
                MedianBy(plain, [](const TPlain& p) { return p.CpuNsPerByte; }).CpuNsPerByte;
            std::printf(
                "%-11s %-9s | %7.1f %7.1f %5.2f | %5.2f %5.2f | %6.2f %6.2f %7.2f | %6.1f | "
                "%6.2f %6.2f %6.2f %5.2f %5.2f | %7lld | %s | %s\n",
                mode, kind, r.speed, limit, limit > 0 ? r.speed / limit : 0, r.uiNsPerByte,
                readerNs, r.perByte64, r.perByteGiB, r.store, r.gapMs, r.first, r.at64, r.atGiB,
                r.first > 0 ? r.at64 / r.first : 0, r.first > 0 ? r.atGiB / r.first : 0, r.chunk,
                r.verdict.constData(), runRatios.constData());
            std::fflush(stdout);
            worst = std::max(worst, r.verdict == "exact" ? 0 : 2);
        }
    std::printf(
        "\nEach form runs BENCH_RECEIVE_REPEATS times (3), each between two runs of the plain "
        "reader; a row is the run with the median MiB/s (its GiB figures from the first run). "
        "MiB/s: received bytes into the log; plain: a C reader of the same pty, the median of "
        "its runs; ratio: the two medians; runs: each run against the mean of the readers just "
        "before and after it; UI ns: CPU of the window's thread per received "
        "byte during the flood (with three CPUs or more, this includes its waits for the "
        "flood's next chunk, which it spends awake); rd ns: CPU of the plain reader per byte; "
        "B/B: peak memory above the start per received byte at 64 MiB and 1 GiB; log "
        "B/B: the log's count of its memory per received byte at the end; "
        "ms@N: display ms per MiB at N MiB of log (median of 8); chunk: bytes per "
        "receive event on average\n");
    return worst;
}
