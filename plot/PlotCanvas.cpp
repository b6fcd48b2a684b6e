// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/PlotCanvas.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr int LeftMargin = 64;
constexpr int RightMargin = 12;
constexpr int TopMargin = 10;
constexpr int BottomMargin = 26;

// 1, 2 or 5 times a power of ten: about `count` steps over the range.
double TickStep(double range, int count) {
    const double rough = range / std::max(1, count);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0})
        if (rough <= factor * power)
            return factor * power;
    return 10 * power;
}

QString TickLabel(double value, double step) {
    if (std::abs(value) < step * 1e-9)
        value = 0;
    return QString::number(value, 'g', 7);
}

double ToPixelY(double value, const QRect& plot, double low, double high) {
    return plot.bottom() - (value - low) / (high - low) * (plot.height() - 1);
}

} // namespace

TPlotCanvas::TPlotCanvas(const TPlotData& data, QWidget* parent) : QWidget(parent), FData(data) {
    setMinimumSize(300, 160);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor TPlotCanvas::SeriesColor(int index) {
    // Told apart on white and from each other by users of common colour vision deficiencies
    // for the first eight; the rest repeat them darker.
    static const std::array<QColor, 8> base = {
        QColor(0, 114, 178), QColor(230, 159, 0),  QColor(0, 158, 115), QColor(204, 121, 167),
        QColor(213, 94, 0),  QColor(86, 180, 233), QColor(0, 0, 0),     QColor(160, 160, 0)};
    const QColor color = base[size_t(index) % base.size()];
    return index < int(base.size()) ? color : color.darker(160);
}

void TPlotCanvas::Freeze(bool frozen) {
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
        const double first = ring.X(FView.axis, 0);
        const double last = ring.X(FView.axis, ring.Size() - 1);
        range.low = any ? std::min(range.low, first) : first;
        range.high = any ? std::max(range.high, last) : last;
        any = true;
    }
    if (!any)
        return {0, 1};
    if (range.high <= range.low)
        range.high = range.low + 1;
    return range;
}

TPlotCanvas::TRange TPlotCanvas::YRange() const {
    if (!FView.autoScale) {
        if (FView.fixedHigh > FView.fixedLow)
            return {FView.fixedLow, FView.fixedHigh};
        return {FView.fixedLow, FView.fixedLow + 1};
    }
    bool any = false;
    TRange range;
    for (const TTrace& trace : FTraces) {
        if (trace.low > trace.high)
            continue;
        range.low = any ? std::min(range.low, trace.low) : trace.low;
        range.high = any ? std::max(range.high, trace.high) : trace.high;
        any = true;
    }
    if (!any)
        return {0, 1};
    const double margin = range.high > range.low ? (range.high - range.low) * 0.05
                                                 : std::max(1.0, std::abs(range.low) * 0.05);
    return {range.low - margin, range.high + margin};
}

void TPlotCanvas::TraceShown(const QRect& plot, const TRange& x) {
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
    if (plot.width() < 10 || plot.height() < 10)
        return;
    const TRange x = XRange();
    TraceShown(plot, x);
    const TRange y = YRange();
    FShownLow = y.low;
    FShownHigh = y.high;
    DrawGrid(painter, plot, x, y);
    painter.save();
    painter.setClipRect(plot);
    DrawTraces(painter, plot, y);
    painter.restore();
    painter.setPen(QColor(120, 120, 120));
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
}

void TPlotCanvas::DrawGrid(QPainter& painter, const QRect& plot, const TRange& x,
                           const TRange& y) const {
    const QPen gridPen(QColor(228, 228, 228));
    const QPen textPen(QColor(60, 60, 60));
    const QFontMetrics metrics(painter.font());
    const double xStep = TickStep(x.high - x.low, std::max(2, plot.width() / 90));
    for (double tick = std::ceil(x.low / xStep) * xStep; tick <= x.high; tick += xStep) {
        const int px = plot.left() + int((tick - x.low) / (x.high - x.low) * (plot.width() - 1));
        painter.setPen(gridPen);
        painter.drawLine(px, plot.top(), px, plot.bottom());
        painter.setPen(textPen);
        const QString label = TickLabel(tick, xStep);
        painter.drawText(px - metrics.horizontalAdvance(label) / 2,
                         plot.bottom() + 4 + metrics.ascent(), label);
    }
    const double yStep = TickStep(y.high - y.low, std::max(2, plot.height() / 40));
    for (double tick = std::ceil(y.low / yStep) * yStep; tick <= y.high; tick += yStep) {
        const int py = int(ToPixelY(tick, plot, y.low, y.high));
        painter.setPen(gridPen);
        painter.drawLine(plot.left(), py, plot.right(), py);
        painter.setPen(textPen);
        const QString label = TickLabel(tick, yStep);
        painter.drawText(plot.left() - 6 - metrics.horizontalAdvance(label),
                         py + metrics.ascent() / 2 - 1, label);
    }
}

void TPlotCanvas::DrawTraces(QPainter& painter, const QRect& plot, const TRange& y) const {
    QPolygonF line;
    const auto flush = [&] {
        if (line.size() == 1)
            painter.drawPoint(line.front());
        else if (line.size() > 1)
            painter.drawPolyline(line);
        line.clear();
    };
    for (size_t i = 0; i < FTraces.size(); ++i) {
        painter.setPen(QPen(SeriesColor(int(i)), 1));
        for (const TTraceColumn& column : FTraces[i].columns) {
            if (column.gapBefore)
                flush();
            const double px = plot.left() + column.x + 0.5;
            line << QPointF(px, ToPixelY(column.first, plot, y.low, y.high));
            if (column.low != column.high) {
                line << QPointF(px, ToPixelY(column.low, plot, y.low, y.high))
                     << QPointF(px, ToPixelY(column.high, plot, y.low, y.high));
            }
            if (column.last != column.first || column.low != column.high)
                line << QPointF(px, ToPixelY(column.last, plot, y.low, y.high));
        }
        flush();
    }
}

void TPlotCanvas::paintEvent(QPaintEvent*) {
    QElapsedTimer clock;
    clock.start();
    QPainter painter(this);
    Draw(painter, rect());
    painter.end();
    const double ms = clock.nsecsElapsed() / 1e6;
    ++FStats.frames;
    FStats.totalMs += ms;
    FStats.longestMs = std::max(FStats.longestMs, ms);
}
