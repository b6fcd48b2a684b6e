// SPDX-License-Identifier: GPL-3.0-or-later
// Floods a shown receive log the way a fast device does and prints what it costs:
// throughput, whether appending slows down as the log grows, how long the event loop is
// kept waiting, and the peak memory per character of log text.
//
//   bench_logview [megabytes [scenario]]   (default 64 and all; a megabyte here is 2^20
//   characters; BENCH_LOGVIEW_ALL_MB=1 prints the cost of every MB)
//   bench_logview find [MiB]               a find across a log of 64 MiB of received bytes,
//                                          and its save
//   bench_logview day [MiB]                a day of logging (default 1024 MiB of received
//   bytes) in each form, then the frame time of jumps, scrolling, resizing and Ctrl+A
//
// Goals: >= 30 M characters/s, last MB at most 1.5 x the first, no gap between two
// processed events over 100 ms, at most 3 bytes per character at peak.

#include "log/LogView.h"
#include "bench/ProcStatus.h"
#include "tests/support/Latin1Table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr qint64 kMB = qint64(1) << 20;

struct TScenario {
    const char* name;
    QString chunk;
    bool newLine;
};

QString HexChunk(int bytes) {
    QString text;
    text.reserve(bytes * 3);
    for (int i = 0; i < bytes; ++i)
        text += QStringLiteral("%1 ").arg((i * 37 + 11) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

// Lines of a device's chatter, about 70 characters each, CR LF at their ends.
QString TextChunk(int chars) {
    QString text;
    int line = 0;
    while (text.size() < chars) {
        text += QStringLiteral("T=%1 ADC0=0512 ADC1=1023 STATUS=OK Çalışıyor; ölçüm #%2\r\n")
                    .arg(line * 17 % 10000, 5, 10, QLatin1Char('0'))
                    .arg(line);
        ++line;
    }
    text.truncate(chars);
    return text;
}

// Writing 5 to clear_refs starts a new peak, so each scenario measures its own.
void ResetPeakMemory() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// Processor time of this thread: other programs busy on the machine do not count in it.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

struct TResult {
    double seconds = 0;
    double appendSeconds = 0;   // inside AddLine / AppendText / ScrollToEnd
    std::vector<double> mbCost; // seconds for each MB, index 0 = the first
    double longestGapMs = 0;
    qint64 peakKiB = 0;
    qint64 baseKiB = 0;
    qint64 chars = 0;
};

// Stamps the event loop every millisecond; the longest time between two stamps is the
// longest the window would have been unresponsive.
class TGapMeter {
public:
    TGapMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void Start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    double LongestMs() {
        timer_.stop();
        return std::max(longest_, clock_.nsecsElapsed() - last_) / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

TResult Flood(const TScenario& scenario, qint64 megabytes) {
    TLogView view;
    view.resize(810, 307);
    view.show();
    // The first paints load fonts and glyphs; that is no part of any MB's cost.
    view.AddLine(scenario.chunk);
    view.ScrollToEnd();
    QElapsedTimer warmUp;
    warmUp.start();
    while (warmUp.elapsed() < 100)
        QCoreApplication::processEvents();
    view.Clear();
    QCoreApplication::processEvents();

    TResult result;
    result.baseKiB = ProcStatusKiB("VmRSS:");
    ResetPeakMemory();
    TGapMeter gaps;
    QElapsedTimer clock;
    clock.start();
    gaps.Start();
    const qint64 target = megabytes * kMB;
    double lastMark = ThreadCpuSeconds();
    qint64 insideLog = 0;
    while (view.Length() < target) {
        const qint64 before = clock.nsecsElapsed();
        if (scenario.newLine)
            view.AddLine(scenario.chunk);
        else
            view.AppendText(scenario.chunk);
        view.ScrollToEnd();
        insideLog += clock.nsecsElapsed() - before;
        QCoreApplication::processEvents();
        while (view.Length() >= qint64(result.mbCost.size() + 1) * kMB) {
            const double now = ThreadCpuSeconds();
            result.mbCost.push_back(now - lastMark);
            lastMark = now;
        }
    }
    result.seconds = clock.nsecsElapsed() / 1e9;
    result.appendSeconds = insideLog / 1e9;
    result.longestGapMs = gaps.LongestMs();
    result.peakKiB = ProcStatusKiB("VmHWM:");
    result.chars = view.Length();
    return result;
}

// One MB costs a few milliseconds, so a repaint or a block of memory falling into it weighs
// a lot; the median of the eight MBs ending at the one asked for keeps that out of the ratio.
double CostAround(const std::vector<double>& costs, qint64 mb) {
    if (mb < 1 || mb > qint64(costs.size()))
        return 0;
    const qint64 from = std::max<qint64>(0, mb - 8);
    std::vector<double> window(costs.begin() + from, costs.begin() + mb);
    std::nth_element(window.begin(), window.begin() + window.size() / 2, window.end());
    return window[window.size() / 2];
}

void Report(const TScenario& scenario, const TResult& r) {
    std::printf("\n%s (chunk %lld characters, %s)\n", scenario.name,
                static_cast<long long>(scenario.chunk.size()),
                scenario.newLine ? "AddLine" : "AppendText");
    std::printf("  %.1f M characters in %.2f s: %.1f M characters/s with the event loop; the "
                "log's own calls took %.2f s: %.1f M characters/s\n",
                r.chars / 1e6, r.seconds, r.chars / r.seconds / 1e6, r.appendSeconds,
                r.chars / r.appendSeconds / 1e6);
    const double first = r.mbCost.empty() ? 0 : r.mbCost.front();
    std::printf("  processor time of MB 1: %.2f ms\n", first * 1e3);
    std::vector<qint64> marks;
    for (qint64 mb : {qint64(16), qint64(64), qint64(r.mbCost.size())})
        if (mb >= 2 && mb <= qint64(r.mbCost.size()) &&
            std::find(marks.begin(), marks.end(), mb) == marks.end())
            marks.push_back(mb);
    for (qint64 mb : marks) {
        const double last = r.mbCost[size_t(mb - 1)];
        const double median = CostAround(r.mbCost, mb);
        const double firstMedian = CostAround(r.mbCost, std::min<qint64>(8, mb));
        std::printf(
            "  processor time of MB %lld: %.2f ms, ratio %.2f to MB 1 (median of 8: %.2f ms, "
            "ratio %.2f to the first 8)\n",
            static_cast<long long>(mb), last * 1e3, first > 0 ? last / first : 0, median * 1e3,
            firstMedian > 0 ? median / firstMedian : 0);
    }
    std::printf("  longest gap between processed events: %.1f ms\n", r.longestGapMs);
    std::printf("  peak memory %.1f MiB: %.2f bytes/character; above the %.1f MiB before the "
                "flood: %.2f bytes/character\n",
                r.peakKiB / 1024.0, r.peakKiB * 1024.0 / r.chars, r.baseKiB / 1024.0,
                (r.peakKiB - r.baseKiB) * 1024.0 / r.chars);
    std::fflush(stdout);
}

// ---- A day of logging: 1 GiB of received bytes, then what a user does with it ----

QByteArray DayChunk(bool printable, qint64 index) {
    static const char line[] = "T=00512 ADC0=0512 ADC1=1023 STATUS=OK\r\n";
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    quint64 state = 0x9E3779B97F4A7C15ull * quint64(index + 1);
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        if (printable) {
            chunk[i] = line[i % (sizeof line - 1)];
        } else {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            chunk[i] = char(state);
        }
    }
    return chunk;
}

// The time of one user action and the paint of the frame it leads to.
double FrameMs(TLogView& view, const std::function<void()>& action) {
    QElapsedTimer clock;
    clock.start();
    action();
    QCoreApplication::processEvents();
    view.viewport()->repaint();
    return clock.nsecsElapsed() / 1e6;
}

void Key(TLogView& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&view, &press);
}

void DayLog(const char* name, bool hex, bool printable, bool newLine, qint64 mib) {
    TLogView view;
    view.resize(810, 307);
    view.show();
    QCoreApplication::processEvents();
    const qint64 before = ProcStatusKiB("VmRSS:");
    ResetPeakMemory();
    const TLogByteForm form = hex ? TLogByteForm::Hex() : TLogByteForm::Text(Latin1Table());
    QElapsedTimer fill;
    fill.start();
    const qint64 chunks = mib * 16;
    for (qint64 i = 0; i < chunks; ++i) {
        const QByteArray chunk = DayChunk(printable, i % 64);
        if (newLine)
            view.AddBytes(chunk, form);
        else
            view.AppendBytes(chunk, form);
        view.ScrollToEnd();
        if (i % 1024 == 0)
            QCoreApplication::processEvents();
    }
    const double fillSeconds = fill.nsecsElapsed() / 1e9;
    QCoreApplication::processEvents();
    const double perByte = (ProcStatusKiB("VmHWM:") - before) * 1024.0 / double(mib * kMB);

    struct TOp {
        const char* name;
        std::function<void()> action;
        int times;
    };
    QScrollBar* bar = view.verticalScrollBar();
    const std::vector<TOp> ops = {
        {"Ctrl+Home", [&] { Key(view, Qt::Key_Home, Qt::ControlModifier); }, 3},
        {"Ctrl+End", [&] { Key(view, Qt::Key_End, Qt::ControlModifier); }, 3},
        {"PageUp", [&] { Key(view, Qt::Key_PageUp); }, 20},
        {"wheel (3 rows)", [&] { bar->setValue(bar->value() - 3); }, 20},
        {"bar to middle", [&] { bar->setValue(bar->maximum() / 2); }, 3},
        {"resize 600/810", [&] { view.resize(view.width() == 810 ? 600 : 810, view.height()); }, 4},
        {"Ctrl+A", [&] { Key(view, Qt::Key_A, Qt::ControlModifier); }, 3},
    };
    std::printf("\n%s: %lld MiB of received bytes in %.1f s, %lld lines, %.2f bytes of memory "
                "per received byte\n",
                name, static_cast<long long>(mib), fillSeconds,
                static_cast<long long>(view.LineCount()), perByte);
    for (const TOp& op : ops) {
        double worst = 0;
        for (int i = 0; i < op.times; ++i)
            worst = std::max(worst, FrameMs(view, op.action));
        // Rows counted after a resize come a slice per turn of the event loop.
        TGapMeter gaps;
        gaps.Start();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 200)
            QCoreApplication::processEvents();
        std::printf("  %-15s longest frame %6.2f ms; longest event-loop gap after it %6.2f ms\n",
                    op.name, worst, gaps.LongestMs());
    }
    std::fflush(stdout);
}

// ---- Find across a log of 64 MiB ----

// One search as the user starts it, run by the event loop; its time and the longest the
// loop was kept waiting meanwhile.
void TimeFind(TLogView& view, const char* what, const QString& text, bool forward) {
    bool done = false, found = false;
    const auto connection = QObject::connect(&view, &TLogView::FindFinished, &view,
                                             [&](bool result) { done = true, found = result; });
    TGapMeter gaps;
    gaps.Start();
    QElapsedTimer clock;
    clock.start();
    view.Find(text, forward);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = clock.nsecsElapsed() / 1e9;
    QObject::disconnect(connection);
    std::printf("  %-42s %s in %6.3f s; longest event-loop gap %6.2f ms\n", what,
                found ? "found    " : "not found", seconds, gaps.LongestMs());
}

// "Kaydet…" of the same log, run by the event loop like the search.
void TimeSave(TLogView& view) {
    QTemporaryDir dir;
    view.AskSaveFile = [&] { return dir.filePath(QStringLiteral("log.txt")); };
    bool done = false, saved = false;
    const auto connection = QObject::connect(&view, &TLogView::SaveFinished, &view,
                                             [&](bool result) { done = true, saved = result; });
    TGapMeter gaps;
    gaps.Start();
    QElapsedTimer clock;
    clock.start();
    view.SaveAs();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = clock.nsecsElapsed() / 1e9;
    QObject::disconnect(connection);
    std::printf("  %-42s %s in %6.3f s; longest event-loop gap %6.2f ms\n",
                "save (Ctrl+S) of the whole log", saved ? "saved    " : "FAILED   ", seconds,
                gaps.LongestMs());
}

void FindBench(const char* name, bool hex, qint64 mib) {
    TLogView view;
    view.resize(810, 307);
    view.show();
    const TLogByteForm form = hex ? TLogByteForm::Hex() : TLogByteForm::Text(Latin1Table());
    view.AppendBytes("MARKER at the start\r\n", form);
    for (qint64 i = 0; i < mib * 16; ++i)
        view.AppendBytes(DayChunk(true, i % 64), form);
    view.AppendBytes("FINALE at the end", form);
    view.ScrollToEnd();
    QCoreApplication::processEvents();
    std::printf("\n%s: %lld MiB of received bytes, %lld characters shown\n", name,
                static_cast<long long>(mib), static_cast<long long>(view.Length()));
    const QString start = hex ? QStringLiteral("4d 41 52 4b 45 52") : QStringLiteral("marker");
    const QString end = hex ? QStringLiteral("46 49 4e 41 4c 45") : QStringLiteral("finale");
    Key(view, Qt::Key_Home, Qt::ControlModifier);
    TimeFind(view, "next match at the end, from the start", end, true);
    Key(view, Qt::Key_End, Qt::ControlModifier);
    TimeFind(view, "previous match at the start, from the end", start, false);
    TimeFind(view, "text that is nowhere (the whole log)", QStringLiteral("no such text"), true);
    TimeSave(view);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "find") {
        const qint64 mib = argc > 2 ? std::max(1LL, QByteArray(argv[2]).toLongLong()) : 64;
        std::printf("Find in the log (Ctrl+F), case-insensitive, and save (Ctrl+S); goal: no "
                    "event-loop gap over 100 ms however far the match is\n");
        FindBench("Text form, printable lines", false, mib);
        FindBench("Hex form, one line", true, mib);
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "day") {
        const qint64 mib = argc > 2 ? std::max(1LL, QByteArray(argv[2]).toLongLong()) : 1024;
        std::printf("A day of logging in the view (810 x 307); goal: every frame <= 16 ms\n");
        DayLog("Hex form, appended (one line)", true, false, false, mib);
        DayLog("Hex form, each 64 KiB chunk a new line", true, false, true, mib);
        DayLog("Text form, printable lines", false, true, false, mib);
        DayLog("Text form, random bytes", false, false, false, mib);
        return 0;
    }
    const qint64 megabytes = argc > 1 ? std::max(1LL, QByteArray(argv[1]).toLongLong()) : 64;
    const std::vector<TScenario> scenarios = {
        {"Hex form, lines appended: the whole log is one line", HexChunk(4096), false},
        {"Hex form, each chunk a new line", HexChunk(4096), true},
        {"Text form, CR LF inside, appended", TextChunk(4096), false},
        {"Text form, each chunk a new line", TextChunk(4096), true},
        {"Hex form, small chunks appended (one line)", HexChunk(64), false},
        {"Text form, small chunks, each a new line", TextChunk(64), true},
    };
    std::printf("Receive log flood, %lld MB (2^20 characters) per scenario, view 810 x 307\n",
                static_cast<long long>(megabytes));
    const int only = argc > 2 ? QByteArray(argv[2]).toInt() : 0;
    for (size_t i = 0; i < scenarios.size(); ++i) {
        if (only > 0 && size_t(only) != i + 1)
            continue;
        const TResult result = Flood(scenarios[i], megabytes);
        Report(scenarios[i], result);
        if (qEnvironmentVariableIsSet("BENCH_LOGVIEW_ALL_MB"))
            for (size_t mb = 0; mb < result.mbCost.size(); ++mb)
                std::printf("    MB %zu: %.2f ms\n", mb + 1, result.mbCost[mb] * 1e3);
    }
    return 0;
}
