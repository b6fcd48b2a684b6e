// SPDX-License-Identifier: GPL-3.0-or-later
// The plot under load, and the drawings it was chosen from.
//
//   bench_plot [seconds [burst-seconds]]   (default 60 and 10; BENCH_PLOT_PNG=file saves
//                                          the last frame of the plot's own drawing)
//
// 1. Frame time: 10 series of 100,000 points drawn into a 1000 x 600 picture, one new point
//    per series before each frame (the plot scrolls), by each drawing built in: the plot's
//    own QPainter canvas, and QCustomPlot and Qt Charts where their packages were installed
//    at build time.
// 2. The plot window (100,000 points per series kept, already full) fed 10 series at 1,000
//    lines a second for the given seconds, then a burst of 1 MB/s of numeric lines, on the
//    thread of a stand-in for the main window: a 1 ms timer that measures its own lateness.
//    Printed: the worst and the 99.9th percentile lateness, the plot's frames and their
//    worst and mean time.
//
// Goals: lateness at most 16 ms; a frame at most 16 ms with 100,000 points per series.

#include "plot/PlotCanvas.h"
#include "plot/PlotTrace.h"
#include "plot/PlotWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#ifdef BENCH_PLOT_QCUSTOMPLOT
#include <qcustomplot.h>
#endif
#ifdef BENCH_PLOT_QTCHARTS
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#endif

namespace {

constexpr int Series = 10;
constexpr int Points = 100'000;
constexpr int Width = 1000;
constexpr int Height = 600;
constexpr int Frames = 100;

double Signal(int series, qint64 sample) {
    return 100 * std::sin(sample * 0.001 * (series + 1)) + series * 20 + (sample * 7919 % 13);
}

QByteArray Line(qint64 sample) {
    QByteArray line;
    for (int s = 0; s < Series; ++s) {
        line += 's' + QByteArray::number(s) + '=' + QByteArray::number(Signal(s, sample), 'f', 3);
        line += s + 1 < Series ? ',' : '\n';
    }
    return line;
}

struct TTimes {
    std::vector<double> ms;
    void Add(double value) { ms.push_back(value); }
    double Quantile(double q) {
        if (ms.empty())
            return 0;
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))];
    }
    double Worst() { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

struct TFrameTimes {
    TTimes wall;
    void Measure(const std::function<void()>& work) {
        QElapsedTimer clock;
        clock.start();
        work();
        wall.Add(clock.nsecsElapsed() / 1e6);
    }
};

// The first frame also loads fonts and makes the picture; it is shown apart.
void PrintFrames(const char* drawing, TFrameTimes& times) {
    const double first = times.wall.ms.front();
    times.wall.ms.erase(times.wall.ms.begin());
    std::printf("  %-30s median %7.2f ms, worst %7.2f ms; first %7.2f ms\n", drawing,
                times.wall.Quantile(0.5), times.wall.Worst(), first);
}

void CanvasFrames() {
    TPlotData data(Points);
    for (qint64 i = 0; i < Points; ++i)
        data.AddLine(Line(i), double(i));
    TPlotCanvas canvas(data, nullptr);
    canvas.View().axis = TXAxis::Samples;
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    TFrameTimes times;
    for (int frame = 0; frame < Frames; ++frame) {
        data.AddLine(Line(Points + frame), double(Points + frame));
        times.Measure([&] {
            QPainter painter(&image);
            canvas.Draw(painter, image.rect());
        });
    }
    PrintFrames("QPainter canvas (the plot's)", times);
    if (!qEnvironmentVariableIsEmpty("BENCH_PLOT_PNG"))
        image.save(qEnvironmentVariable("BENCH_PLOT_PNG"));
    TFrameTimes reduction;
    TTrace trace;
    for (int frame = 0; frame < Frames; ++frame)
        reduction.Measure([&] {
            for (int s = 0; s < data.SeriesCount(); ++s)
                TraceSeries(data.Series(s).points, TXAxis::Samples, Frames, Points + Frames, 936,
                            trace);
        });
    PrintFrames("  of which the reduction", reduction);
}

#ifdef BENCH_PLOT_QCUSTOMPLOT
void CustomPlotFrames(bool antialiased) {
    QCustomPlot plot;
    plot.resize(Width, Height);
    if (!antialiased)
        plot.setNotAntialiasedElements(QCP::aeAll);
    QVector<double> keys(Points);
    for (int i = 0; i < Points; ++i)
        keys[i] = i;
    for (int s = 0; s < Series; ++s) {
        QVector<double> values(Points);
        for (int i = 0; i < Points; ++i)
            values[i] = Signal(s, i);
        plot.addGraph()->setData(keys, values, true);
    }
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    TFrameTimes times;
    for (int frame = 0; frame < Frames; ++frame) {
        const double key = Points + frame;
        for (int s = 0; s < Series; ++s) {
            plot.graph(s)->addData(key, Signal(s, qint64(key)));
            plot.graph(s)->data()->removeBefore(key - Points + 1);
        }
        times.Measure([&] {
            plot.rescaleAxes();
            QCPPainter painter(&image);
            plot.toPainter(&painter, Width, Height);
        });
    }
    PrintFrames(antialiased ? "QCustomPlot, antialiased" : "QCustomPlot, not antialiased", times);
}
#endif

#ifdef BENCH_PLOT_QTCHARTS
void ChartsFrames() {
    auto* chart = new QChart;
    std::vector<QLineSeries*> lines;
    for (int s = 0; s < Series; ++s) {
        auto* series = new QLineSeries;
        QList<QPointF> points;
        points.reserve(Points);
        for (int i = 0; i < Points; ++i)
            points << QPointF(i, Signal(s, i));
        series->replace(points);
        chart->addSeries(series);
        lines.push_back(series);
    }
    chart->createDefaultAxes();
    QChartView view(chart);
    view.resize(Width, Height);
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    TFrameTimes times;
    const int frames = 10; // each takes long
    for (int frame = 0; frame < frames; ++frame) {
        const double key = Points + frame;
        for (int s = 0; s < Series; ++s) {
            lines[size_t(s)]->append(key, Signal(s, qint64(key)));
            lines[size_t(s)]->removePoints(0, 1);
        }
        times.Measure([&] {
            chart->axes(Qt::Horizontal).front()->setRange(key - Points + 1, key);
            QPainter painter(&image);
            view.render(&painter);
        });
    }
    PrintFrames("Qt Charts (QLineSeries)", times);
}
#endif

// A 1 ms timer on the window's thread: how late each tick comes is how long the window
// would have kept a user waiting.
class TLatenessMeter {
public:
    TLatenessMeter() {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(1);
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] {
            const qint64 now = FClock.nsecsElapsed();
            FLate.Add(std::max<qint64>(0, now - FLast - 1'000'000) / 1e6);
            FLast = now;
        });
    }
    void Start() {
        FLate = {};
        FClock.start();
        FLast = 0;
        FTimer.start();
    }
    TTimes& Stop() {
        FTimer.stop();
        return FLate;
    }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    TTimes FLate;
};

// Feeds the window what a device would have sent by now, every millisecond.
void Feed(TPlotWindow& window, double seconds, double linesPerSecond, qint64& sample) {
    QElapsedTimer clock;
    clock.start();
    const qint64 first = sample;
    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    feeder.setInterval(1);
    QObject::connect(&feeder, &QTimer::timeout, &feeder, [&] {
        const qint64 due = first + qint64(clock.nsecsElapsed() / 1e9 * linesPerSecond);
        QByteArray chunk;
        for (; sample < due; ++sample)
            chunk += Line(sample);
        window.Feed(chunk);
    });
    feeder.start();
    while (clock.nsecsElapsed() < seconds * 1e9)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void FeedWindow(const char* what, TPlotWindow& window, double seconds, double linesPerSecond,
                qint64& sample) {
    TLatenessMeter meter;
    window.Canvas()->ResetFrameStats();
    const qint64 before = window.Data().Samples();
    meter.Start();
    Feed(window, seconds, linesPerSecond, sample);
    TTimes& late = meter.Stop();
    const TFrameStats& frames = window.Canvas()->FrameStats();
    std::printf("%s for %.0f s: %lld lines (%.0f a second, %.2f MB/s)\n", what, seconds,
                window.Data().Samples() - before, linesPerSecond,
                linesPerSecond * double(Line(sample).size()) / 1e6);
    std::printf("  main-window stand-in lateness: worst %.2f ms, 99.9%% %.2f ms  (goal <= 16)\n",
                late.Worst(), late.Quantile(0.999));
    std::printf("  plot frames: %lld, worst %.2f ms, mean %.2f ms  (goal <= 16)\n", frames.frames,
                frames.longestMs, frames.frames ? frames.totalMs / double(frames.frames) : 0.0);
    std::printf("  points per series: %lld\n",
                qint64(window.Data().SeriesCount() ? window.Data().Series(0).points.Size() : 0));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const double burstSeconds = argc > 2 ? std::atof(argv[2]) : 10;

    QFile loadAverage(QStringLiteral("/proc/loadavg"));
    if (loadAverage.open(QIODevice::ReadOnly))
        std::printf("Machine load (1, 5, 15 min): %s\n",
                    loadAverage.readAll().split(' ').mid(0, 3).join(' ').constData());
    std::printf("Frame time, %d series x %d points, %d x %d, %d frames, one new point per "
                "series before each:\n",
                Series, Points, Width, Height, Frames);
    CanvasFrames();
#ifdef BENCH_PLOT_QCUSTOMPLOT
    CustomPlotFrames(true);
    CustomPlotFrames(false);
#else
    std::printf("  QCustomPlot: not built (libqcustomplot-dev was not installed)\n");
#endif
#ifdef BENCH_PLOT_QTCHARTS
    ChartsFrames();
#else
    std::printf("  Qt Charts: not built (qt6-charts-dev was not installed)\n");
#endif

    TPlotWindow window;
    TPlotChoices choices;
    choices.points = Points;
    choices.axis = TXAxis::Samples;
    window.SetChoices(choices);
    window.resize(Width + 100, Height + 90);
    window.show();
    qint64 sample = 0;
    for (; sample < Points; sample += 1000) {
        QByteArray chunk;
        for (qint64 i = sample; i < sample + 1000; ++i)
            chunk += Line(i);
        window.Feed(chunk);
    }
    // The first paints load fonts and lay the window out: no part of feeding it.
    QElapsedTimer warmUp;
    warmUp.start();
    while (warmUp.elapsed() < 300)
        QCoreApplication::processEvents();
    std::printf("\n");
    FeedWindow("Feed", window, seconds, 1000, sample);
    const double burstLines = 1e6 / double(Line(sample).size());
    FeedWindow("Burst", window, burstSeconds, burstLines, sample);
    return 0;
}
