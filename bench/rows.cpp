// SPDX-License-Identifier: GPL-3.0-or-later
// Send rows through the real window, two benchmarks:
//
//   bench_rows timer [seconds [interval-ms]]   (default 10 and 10; also: bench_rows 10 10)
//   bench_rows load [rows...]                  (default 1000 10000 100000)
//   bench_rows                                 both, with their defaults
//
// timer: a send row on its timer, through the window's serial port, with a pty as the device.
// Prints the sends per second, the spread of the intervals as the device sees them (arrival
// of each whole frame) and as the window's timer ticks, and whether every frame arrived whole.
// Two runs: a quiet device, and one that echoes every frame back, so the receive log is busy
// between the ticks. Goal: 100 +- 1 sends/s at 10 ms, p99 interval under 12 ms, every frame
// whole.
//
// load: a Data.ini with that many rows on Panel3, each in a process of its own (memory does
// not go back): the time from making the window to its first paint, the memory it then holds
// and its peak, then the cost of adding one more row by hand and of saving. Goal: 10,000 rows
// shown in under 2 s and under 400 MB; a row added by hand costs the same whatever the count.
// The window wears the program's own style, as it does for the user: every widget pays for
// it when it is polished. TELYOLU_BENCH_PLAIN=1 leaves it out, to tell the two costs apart.

#include "app/Style.h"
#include "bench/ProcStatus.h"
#include "log/LogView.h"
#include "platform/Dialogs.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

const QByteArray Frame = "ROW 0123456789ABCDEF\r\n";

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(TClock::now().time_since_epoch())
        .count();
}

// Message boxes would stop the run; errors are printed at the end instead.
class TQuietDialogs : public TDialogs {
public:
    void ShowMessage(const QString& text) override { Shown << text; }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    void ShowException(const QString& text) override { Shown << text; }
    QStringList Shown;
};

// The device: reads the master side on its own thread and notes when each frame is whole.
class TDevice {
public:
    explicit TDevice(bool echo) : FEcho(echo) {
        char name[256] = {};
        if (openpty(&FMaster, &FSlave, name, nullptr, nullptr) != 0)
            return;
        termios tio{};
        tcgetattr(FMaster, &tio);
        cfmakeraw(&tio);
        tcsetattr(FMaster, TCSANOW, &tio);
        fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
        SlavePath = QString::fromLocal8Bit(name);
        FThread = std::thread([this] { Run(); });
    }
    ~TDevice() {
        Stop();
        if (FSlave >= 0)
            ::close(FSlave);
        if (FMaster >= 0)
            ::close(FMaster);
    }
    void Stop() {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }

    QString SlavePath;
    QByteArray Received;
    std::vector<int64_t> FrameArrivals; // ns, when each frame's last byte came in

private:
    void Run() {
        char buf[4096];
        while (!FStop) {
            pollfd p{FMaster, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(FMaster, buf, sizeof buf);
            if (n <= 0)
                continue;
            const int64_t at = NowNs();
            Received.append(buf, n);
            while (qsizetype(FrameArrivals.size() + 1) * Frame.size() <= Received.size())
                FrameArrivals.push_back(at);
            if (FEcho) [[maybe_unused]]
                ssize_t w = ::write(FMaster, buf, size_t(n));
        }
    }

    bool FEcho;
    int FMaster = -1;
    int FSlave = -1; // keeps the pair up until the window opens it
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

struct TSpread {
    double Median = 0, P99 = 0, Max = 0;
    size_t Count = 0;
    double PerSecond = 0; // over the span from the first to the last
    size_t Stalls = 0;    // gaps of two intervals or more: a send that never came
};

TSpread SpreadOf(const std::vector<int64_t>& times, int intervalMs) {
    std::vector<double> gaps;
    for (size_t i = 1; i < times.size(); ++i)
        gaps.push_back(double(times[i] - times[i - 1]) / 1e6);
    TSpread s;
    s.Count = gaps.size();
    if (gaps.empty())
        return s;
    s.PerSecond = double(gaps.size()) * 1e9 / double(times.back() - times.front());
    s.Stalls = size_t(
        std::count_if(gaps.begin(), gaps.end(), [&](double g) { return g >= 2.0 * intervalMs; }));
    std::sort(gaps.begin(), gaps.end());
    s.Median = gaps[gaps.size() / 2];
    s.P99 = gaps[std::min(gaps.size() - 1, size_t(double(gaps.size()) * 0.99))];
    s.Max = gaps.back();
    return s;
}

void PrintSpread(const char* what, const TSpread& s) {
    std::printf("  %-22s %7.2f /s  median %6.3f ms  p99 %6.3f ms  max %7.3f ms  stalls %zu\n", what,
                s.PerSecond, s.Median, s.P99, s.Max, s.Stalls);
}

void Serve(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The same timer with no window and no port: what the machine gives any timer right now.
void Baseline(int seconds, int intervalMs) {
    std::vector<int64_t> ticks;
    QObject context;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(intervalMs);
    QObject::connect(&timer, &QTimer::timeout, &context, [&] { ticks.push_back(NowNs()); });
    timer.start();
    Serve(seconds * 1000);
    PrintSpread("bare timer", SpreadOf(ticks, intervalMs));
}

// What one press of the row's send button costs the user-interface thread.
void PrintSendCost(TForm1& form) {
    auto* send = form.Find<QPushButton>(QStringLiteral("ButtonXGonder0"));
    constexpr int presses = 1000;
    QElapsedTimer cost;
    cost.start();
    for (int i = 0; i < presses; ++i)
        send->click();
    std::printf("  one send costs the window %.1f us\n",
                double(cost.nsecsElapsed()) / 1e3 / presses);
}

bool RunOnce(bool echo, int seconds, int intervalMs) {
    QTemporaryDir dir;
    TQuietDialogs dialogs;
    SetDialogs(&dialogs);
    TDevice device(echo);
    bool ok = false;
    {
        TForm1 form(dir.path());
        form.show();
        Serve(50);
        form.SelectStartPort(device.SlavePath, QStringLiteral("115200"));
        form.Find<QComboBox>(QStringLiteral("ComboBox2"))->setCurrentText(QStringLiteral("8"));
        form.Find<QComboBox>(QStringLiteral("ComboBox3"))->setCurrentText(QStringLiteral("None"));
        form.Find<QComboBox>(QStringLiteral("ComboBox4"))->setCurrentText(QStringLiteral("1"));
        form.Find<QCheckBox>(QStringLiteral("CheckBoxSureGoster"))->setChecked(true);
        form.PressPortOpen();
        if (!form.IsSerialPortOpen()) {
            std::printf("  the port on %s did not open\n", qPrintable(device.SlavePath));
        } else {
            form.Find<QPushButton>(QStringLiteral("ButtonEkle1"))->click();
            auto* timer = form.Find<QTimer>(QStringLiteral("TimerX0"));
            form.Find<QLineEdit>(QStringLiteral("EditXData0"))
                ->setText(QString::fromLatin1(Frame.left(Frame.size() - 2)));
            form.Find<QLineEdit>(QStringLiteral("EditXTimer0"))
                ->setText(QString::number(intervalMs));
            std::vector<int64_t> ticks;
            QObject::connect(timer, &QTimer::timeout, &form, [&] { ticks.push_back(NowNs()); });

            QElapsedTimer run;
            run.start();
            form.Find<QCheckBox>(QStringLiteral("CheckBoxXTimer0"))->setChecked(true);
            Serve(seconds * 1000);
            form.Find<QCheckBox>(QStringLiteral("CheckBoxXTimer0"))->setChecked(false);
            const double elapsed = double(run.nsecsElapsed()) / 1e9;
            Serve(200); // what is on its way arrives
            device.Stop();

            const qsizetype frames = device.Received.size() / Frame.size();
            const bool whole = device.Received.size() % Frame.size() == 0 &&
                               device.Received == Frame.repeated(frames);
            std::printf("  ticks %zu, frames at the device %lld, bytes %lld, log lines %lld\n",
                        ticks.size(), qlonglong(frames), qlonglong(device.Received.size()),
                        qlonglong(form.Find<TLogView>(QStringLiteral("Memo1"))->LineCount()));
            std::printf("  sends per second over the run: %.2f\n", double(frames) / elapsed);
            PrintSpread("frames at the device", SpreadOf(device.FrameArrivals, intervalMs));
            PrintSpread("ticks in the window", SpreadOf(ticks, intervalMs));
            std::printf("  every frame whole: %s\n", whole ? "yes" : "NO");
            PrintSendCost(form);
            ok = whole;
        }
        form.Find<QPushButton>(QStringLiteral("Button4"))->click();
    }
    for (const QString& text : dialogs.Shown)
        std::printf("  shown: %s\n", qPrintable(text));
    SetDialogs(nullptr);
    return ok;
}

// ---- load ----

// Memory of this process in MB: what it holds now, and the most it held.
std::pair<double, double> MemoryMb() {
    return {double(ProcStatusKiB("VmRSS:")) / 1024.0, double(ProcStatusKiB("VmHWM:")) / 1024.0};
}

// A Data.ini as the window writes it, with rows on Panel3.
void WriteDataIni(const QString& dir, int rows) {
    QByteArray text = "[Component]\r\n";
    for (int n = 0; n < rows; ++n) {
        const QByteArray i = QByteArray::number(n);
        text += "EditXData" + i + "=AT+ROW" + i + "\r\n";
        text += "CheckBoxXTimer" + i + "=0\r\n";
        text += "EditXTimer" + i + "=" + QByteArray::number(500 + n % 7) + "\r\n";
        text += "CheckBoxXHex" + i + "=" + QByteArray(n % 2 ? "1" : "0") + "\r\n";
        text += "ButtonXGonder" + i + "=Satır " + i + "\r\n";
    }
    text += "[Durum]\r\nformWidth=840\r\nformHeight=640\r\nformLeft=20\r\nformTop=20\r\n";
    QFile file(QDir(dir).filePath(QStringLiteral("Data.ini")));
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// One count, in this process: one line of figures.
int LoadOnce(int rows) {
    QTemporaryDir dir;
    TQuietDialogs dialogs;
    SetDialogs(&dialogs);
    WriteDataIni(dir.path(), rows);
    const auto before = MemoryMb();
    QElapsedTimer start;
    start.start();
    auto form = std::make_unique<TForm1>(dir.path());
    form->show();
    QApplication::processEvents(); // the first showing loads Data.ini and paints
    const double startMs = double(start.nsecsElapsed()) / 1e6;
    const auto shown = MemoryMb();
    const bool all = form->XRowCount() == rows;

    // A row by hand: the click, then what the window does before the user sees it (polish,
    // layout and the repaint, which Qt's painting pays for every child of the panel).
    constexpr int added = 20;
    auto* addRow = form->Find<QPushButton>(QStringLiteral("ButtonEkle1"));
    double addUs = 0, shownUs = 0;
    for (int i = 0; i < added; ++i) {
        QElapsedTimer add;
        add.start();
        addRow->click();
        addUs += double(add.nsecsElapsed()) / 1e3 / added;
        add.restart();
        QApplication::processEvents();
        shownUs += double(add.nsecsElapsed()) / 1e3 / added;
    }

    // The close saves both files, as the user's close does.
    QElapsedTimer save;
    save.start();
    form->close();
    const double saveMs = double(save.nsecsElapsed()) / 1e6;
    form.reset();
    std::printf("%8d %10.0f %10.0f %10.0f %10.1f %10.1f %10.0f %6s %8.2f\n", rows, startMs,
                shown.first - before.first, shown.second, addUs, shownUs, saveMs,
                all ? "yes" : "NO", startMs / 2000.0);
    for (const QString& text : dialogs.Shown)
        std::printf("  shown: %s\n", qPrintable(text));
    SetDialogs(nullptr);
    return all ? 0 : 1;
}

// Each count in a fresh process; one that takes longer than the limit is stopped.
void LoadCounts(const char* self, const std::vector<int>& counts) {
    constexpr int limitSeconds = 120;
    std::printf("Data.ini rows on Panel3, %s; goal for 10000: under 2000 ms and 400 MB\n",
                qEnvironmentVariableIntValue("TELYOLU_BENCH_PLAIN") ? "without the style"
                                                                    : "in the program's style");
    std::printf("%8s %10s %10s %10s %10s %10s %10s %6s %8s\n", "rows", "start ms", "held MB",
                "peak MB", "add us", "+shown us", "save ms", "all", "/2s");
    std::fflush(stdout);
    for (int rows : counts) {
        const QByteArray command = "timeout " + QByteArray::number(limitSeconds) + " '" +
                                   QByteArray(self) + "' load-one " + QByteArray::number(rows);
        const int status = std::system(command.constData());
        if (status != 0)
            std::printf("%8d did not finish within %d s (status %d)\n", rows, limitSeconds, status);
        std::fflush(stdout);
    }
}

void Timer(int seconds, int intervalMs) {
    std::printf("row timer at %d ms for %d s, frame of %lld bytes; goal %.0f +- 1 sends/s, "
                "p99 under %.0f ms, every frame whole\n",
                intervalMs, seconds, qlonglong(Frame.size()), 1000.0 / intervalMs,
                intervalMs * 1.2);
    std::printf("baseline:\n");
    Baseline(seconds, intervalMs);
    std::printf("quiet device:\n");
    RunOnce(false, seconds, intervalMs);
    std::printf("device echoing every frame (receive log busy):\n");
    RunOnce(true, seconds, intervalMs);
}

int Number(const char* text, int fallback) {
    return text ? std::max(1, std::atoi(text)) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIntValue("TELYOLU_BENCH_PLAIN") == 0)
        ApplyStyle(app);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "load-one")
        return LoadOnce(Number(argc > 2 ? argv[2] : nullptr, 1000));
    if (mode == "load") {
        std::vector<int> counts;
        for (int i = 2; i < argc; ++i)
            counts.push_back(Number(argv[i], 1000));
        if (counts.empty())
            counts = {1000, 10000, 100000};
        LoadCounts(argv[0], counts);
        return 0;
    }
    if (mode.empty()) {
        LoadCounts(argv[0], {1000, 10000, 100000});
        Timer(10, 10);
        return 0;
    }
    const int first = mode == "timer" ? 2 : 1;
    Timer(Number(argc > first ? argv[first] : nullptr, 10),
          Number(argc > first + 1 ? argv[first + 1] : nullptr, 10));
    return 0;
}
