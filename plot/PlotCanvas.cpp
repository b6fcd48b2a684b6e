// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/PlotCanvas.h"

#include <QElapsedTimer>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// The margins leave room for the y labels on the left and the x labels below.
constexpr int LeftMargin = 64;
constexpr int RightMargin = 12;
constexpr int TopMargin = 10;
constexpr int BottomMargin = 26;

// 1, 2 or 5 times a power of ten: about `count` steps over the range.
double TickStep(double range, int count) {
    // TickStep(73, 5): rough is 14.6 and power is 10; 1 × 10 is too small, 2 × 10 = 20 fits, so
    // 20. max(1, count) avoids dividing by zero.
    const double rough = range / std::max(1, count);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0})
        if (rough <= factor * power)
            return factor * power;
    // Reached when rough exceeds five times its power, e.g. rough 7.3 with power 1 gives 10.
    return 10 * power;
}

QString TickLabel(double value, double step) {
    // Sums like -2.7e-17 for a tick meant to be zero print as 0.
    if (std::abs(value) < step * 1e-9)
        value = 0;
    return QString::number(value, 'g', 7);
}

// The row of a value in a picture of the given height, 0 at the top; may lie outside it.
double RowOf(double value, int height, double low, double high) {
    // Height 101, range 0 to 10, value 5: 100 - 0.5 × 100 = 50. low maps to the bottom row, high
    // to row 0.
    return (height - 1) - (value - low) / (high - low) * (height - 1);
}

// Writes the lines of traces into a picture of the plot area, straight into its pixels.
class TPixelRuns {
public:
    TPixelRuns(QImage& picture, double low, double high)
        : FBits(picture.bits()), FStride(picture.bytesPerLine()), FWidth(picture.width()),
          FHeight(picture.height()), FLow(low), FHigh(high) {}

    // Columns next to each other become one run each, reaching to where the column before
    // left off; steps to a column further away are left to QPainter in steps.
    void DrawTrace(const TTrace& trace, QRgb color, std::vector<QLineF>& steps) const {
        const TTraceColumn* before = nullptr;
        for (const TTraceColumn& column : trace.columns) {
            double top = column.high;
            double bottom = column.low;
            // A gap before a column breaks the trace, so the column is drawn on its own.
            if (before && !column.gapBefore) {
                if (column.x == before->x + 1) {
                    // Adjacent columns: the run is stretched to the previous column's last value,
                    // so the join has no hole. Previous last 3 with a column spanning 5 to 8 gives
                    // a run from 3 to 8.
                    top = std::max(top, before->last);
                    bottom = std::min(bottom, before->last);
                } else {
                    // Columns further apart are joined by a line from the centre of the previous
                    // pixel to the centre of this one.
                    steps.emplace_back(before->x + 0.5, Row(before->last), column.x + 0.5,
                                       Row(column.first));
                }
            }
            Run(column.x, top, bottom, color);
            before = &column;
        }
    }

private:
    // Held near the picture: a value far outside a fixed range must not overflow a pixel.
    double Row(double value) const {
        // Adding 0.5 before the later floor rounds to the nearest row.
        return std::clamp(RowOf(value, FHeight, FLow, FHigh) + 0.5, -1e6, 1e6);
    }

    void Run(int x, double top, double bottom, QRgb color) const {
        if (x < 0 || x >= FWidth)
            return;
        // Rows are clipped to the picture; a run entirely outside it writes nothing.
        const int first = int(std::max(0.0, std::floor(Row(top))));
        const int last = int(std::min(FHeight - 1.0, std::floor(Row(bottom))));
        for (int row = first; row <= last; ++row)
            reinterpret_cast<QRgb*>(FBits + row * FStride)[x] = color;
    }

    uchar* FBits;
    qsizetype FStride;
    int FWidth;
    int FHeight;
    double FLow;
    double FHigh;
};

} // namespace

TPlotCanvas::TPlotCanvas(const TPlotData& data, QWidget* parent) : QWidget(parent), FData(data) {
    setMinimumSize(300, 160);
    // Draw fills the whole area white, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor TPlotCanvas::SeriesColor(int index) {
    // Told apart on white and from each other by users of common colour vision deficiencies
    // for the first eight; the rest repeat them darker.
    static const std::array<QColor, 8> base = {
        QColor(0, 114, 178), QColor(230, 159, 0),  QColor(0, 158, 115), QColor(204, 121, 167),
        QColor(213, 94, 0),  QColor(86, 180, 233), QColor(0, 0, 0),     QColor(160, 160, 0)};
    // The index wraps over the eight colours: index 9 gives the second colour, darkened.
    const QColor color = base[size_t(index) % base.size()];
    return index < int(base.size()) ? color : color.darker(160);
}

void TPlotCanvas::Freeze(bool frozen) {
    // The range is captured only on the change to frozen, so repeated Freeze(true) keeps the first
    // capture.
    if (frozen && !FFrozen)
        FFrozenX = XRange();
    FFrozen = frozen;
    update();
}

TPlotCanvas::TRange TPlotCanvas::XRange() const {
    if (FFrozen)
        return FFrozenX;
    bool any = false;
    TRange range;
    for (int i = 0; i < FData.SeriesCount(); ++i) {
        const TSeriesRing& ring = FData.Series(i).points;
        if (FView.hidden[size_t(i)] || ring.Size() == 0)
            continue;
        // Each visible ring's first and last points give its x ends.
        const double first = ring.X(FView.axis, 0);
        const double last = ring.X(FView.axis, ring.Size() - 1);
        range.low = any ? std::min(range.low, first) : first;
        range.high = any ? std::max(range.high, last) : last;
        any = true;
    }
    if (!any)
        return {0, 1};
    // A single point, or equal ends, gives a range one unit wide.
    if (range.high <= range.low)
        range.high = range.low + 1;
    return range;
}

TPlotCanvas::TRange TPlotCanvas::YRange() const {
    if (!FView.autoScale) {
        // An empty or inverted fixed range is widened to one unit above fixedLow.
        if (FView.fixedHigh > FView.fixedLow)
            return {FView.fixedLow, FView.fixedHigh};
        return {FView.fixedLow, FView.fixedLow + 1};
    }
    bool any = false;
    TRange range;
    for (const TTrace& trace : FTraces) {
        // low above high marks a trace with nothing shown, as TraceShown sets for hidden series.
        if (trace.low > trace.high)
            continue;
        range.low = any ? std::min(range.low, trace.low) : trace.low;
        range.high = any ? std::max(range.high, trace.high) : trace.high;
        any = true;
    }
    if (!any)
        return {0, 1};
    // 5% of the range on each side. A flat trace at 200 gets max(1, 10) = 10, showing 190 to 210.
    const double margin = range.high > range.low ? (range.high - range.low) * 0.05
                                                 : std::max(1.0, std::abs(range.low) * 0.05);
    return {range.low - margin, range.high + margin};
}

void TPlotCanvas::TraceShown(const QRect& plot, const TRange& x) {
    // Traces are rebuilt on every draw; a hidden series is emptied and marked 0 to -1.
    FTraces.resize(size_t(FData.SeriesCount()));
    for (int i = 0; i < FData.SeriesCount(); ++i) {
        TTrace& trace = FTraces[size_t(i)];
        if (FView.hidden[size_t(i)]) {
            trace.columns.clear();
            trace.low = 0;
            trace.high = -1;
            continue;
        }
        TraceSeries(FData.Series(i).points, FView.axis, x.low, x.high, plot.width(), trace);
    }
}

void TPlotCanvas::Draw(QPainter& painter, const QRect& area) {
    painter.fillRect(area, Qt::white);
    const QRect plot = area.adjusted(LeftMargin, TopMargin, -RightMargin, -BottomMargin);
    // Too small to plot: only the white fill is shown.
    if (plot.width() < 10 || plot.height() < 10)
        return;
    const TRange x = XRange();
    // Traces must be computed before YRange, because autoscaling reads their extremes.
    TraceShown(plot, x);
    const TRange y = YRange();
    // Kept so that other members can read the y range that was last drawn.
    FShownLow = y.low;
    FShownHigh = y.high;
    const TTicks ticks = Ticks(plot.size(), x, y);
    RenderPicture(plot.size(), ticks, y);
    painter.drawImage(plot.topLeft(), FPicture);
    DrawLabels(painter, plot, ticks);
    painter.setPen(QColor(120, 120, 120));
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
}

TPlotCanvas::TTicks TPlotCanvas::Ticks(const QSize& plot, const TRange& x, const TRange& y) {
    TTicks ticks;
    // About one x tick per 90 pixels, never fewer than two.
    const double xStep = TickStep(x.high - x.low, std::max(2, plot.width() / 90));
    // The first tick is the first multiple of the step at or above the range's low end.
    for (double tick = std::ceil(x.low / xStep) * xStep; tick <= x.high; tick += xStep)
        ticks.x.push_back(
            {int((tick - x.low) / (x.high - x.low) * (plot.width() - 1)), TickLabel(tick, xStep)});
    const double yStep = TickStep(y.high - y.low, std::max(2, plot.height() / 40));
    for (double tick = std::ceil(y.low / yStep) * yStep; tick <= y.high; tick += yStep)
        ticks.y.push_back(
            {int(std::lround(RowOf(tick, plot.height(), y.low, y.high))), TickLabel(tick, yStep)});
    return ticks;
}

void TPlotCanvas::RenderPicture(const QSize& plot, const TTicks& ticks, const TRange& y) {
    // The picture is reallocated only when the plot size changes.
    if (FPicture.size() != plot)
        FPicture = QImage(plot, QImage::Format_RGB32);
    FPicture.fill(Qt::white);
    QPainter grid(&FPicture);
    grid.setPen(QColor(228, 228, 228));
    for (const TTick& tick : ticks.x)
        grid.drawLine(tick.pixel, 0, tick.pixel, plot.height() - 1);
    for (const TTick& tick : ticks.y)
        grid.drawLine(0, tick.pixel, plot.width() - 1, tick.pixel);
    grid.end();

    TPixelRuns runs(FPicture, y.low, y.high);
    // Long steps are gathered per series, then drawn with that series' pen after all runs are
    // written.
    std::vector<std::vector<QLineF>> steps(FTraces.size());
    for (size_t i = 0; i < FTraces.size(); ++i)
        runs.DrawTrace(FTraces[i], SeriesColor(int(i)).rgb(), steps[i]);
    QPainter lines(&FPicture);
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].empty())
            continue;
        // Pen width 0 is Qt's cosmetic one-pixel line.
        lines.setPen(QPen(SeriesColor(int(i)), 0));
        lines.drawLines(steps[i].data(), int(steps[i].size()));
    }
}

void TPlotCanvas::DrawLabels(QPainter& painter, const QRect& plot, const TTicks& ticks) const {
    painter.setPen(QColor(60, 60, 60));
    const QFontMetrics metrics(painter.font());
    for (const TTick& tick : ticks.x) {
        const int width = metrics.horizontalAdvance(tick.label);
        // The last label would stick out at the right edge: it ends there instead.
        const int left =
            std::min(plot.left() + tick.pixel - width / 2, plot.right() + RightMargin - width);
        painter.drawText(left, plot.bottom() + 4 + metrics.ascent(), tick.label);
    }
    for (const TTick& tick : ticks.y)
        painter.drawText(plot.left() - 6 - metrics.horizontalAdvance(tick.label),
                         plot.top() + tick.pixel + metrics.ascent() / 2 - 1, tick.label);
}

void TPlotCanvas::paintEvent(QPaintEvent*) {
    QElapsedTimer clock;
    clock.start();
    QPainter painter(this);
    Draw(painter, rect());
    painter.end();
    // Each frame's paint time feeds the running statistics: the count, the total and the longest.
    const double ms = clock.nsecsElapsed() / 1e6;
    ++FStats.frames;
    FStats.totalMs += ms;
    FStats.longestMs = std::max(FStats.longestMs, ms);
}
