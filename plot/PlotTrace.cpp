// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/PlotTrace.h"

#include <algorithm>
#include <cmath>

namespace {

int ColumnOf(double x, double x0, double scale, int width) {
    // Points left of x0 go to -1 and right of the range to width; clamping as a double first keeps
    // a far-off x from overflowing int.
    const double column = std::floor((x - x0) * scale);
    return int(std::clamp(column, -1.0, double(width)));
}

void Extend(TTraceColumn& column, double value) {
    column.low = std::min(column.low, value);
    column.high = std::max(column.high, value);
    column.last = value;
}

} // namespace

void TraceSeries(const TSeriesRing& ring, TXAxis axis, double x0, double x1, int width,
                 TTrace& out) {
    out.columns.clear();
    out.low = 0;
    // low > high marks no value inside, also for the early return below.
    out.high = -1;
    // !(x1 >= x0) also turns away a NaN bound.
    if (ring.Size() == 0 || width <= 0 || !(x1 >= x0))
        return;
    // One point before the first x ≥ x0, so the line can run in from column -1.
    const qsizetype begin = std::max<qsizetype>(0, ring.LowerBound(axis, x0) - 1);
    // Searching just above x1 takes in points whose x equals x1 and none after.
    const qsizetype end = ring.LowerBound(axis, std::nextafter(x1, HUGE_VAL));
    // The right edge of the range falls into the last column, not one past it.
    const double scale = x1 > x0 ? (width - 1) / (x1 - x0) : 0;
    // True at the start so the first column gets gapBefore.
    bool gap = true;
    bool anyInside = false;
    double low = 0;
    double high = 0;
    const auto takeInside = [&](int column, double blockLow, double blockHigh) {
        // Only columns 0 to width-1 feed the y range, so the lead-in point at -1 does not widen
        // the autoscale.
        if (column < 0 || column >= width)
            return;
        low = anyInside ? std::min(low, blockLow) : blockLow;
        high = anyInside ? std::max(high, blockHigh) : blockHigh;
        anyInside = true;
    };
    for (qsizetype i = begin; i < end;) {
        // A block summary stands in only when all its points lie before end, it holds no NaN and
        // its first and last x share a column; as x grows, every point between shares it too.
        if (i + TSeriesRing::BlockSize <= end && ring.WholeBlockAt(i)) {
            const TSeriesRing::TBlock& block = ring.BlockAt(i);
            const int column = ColumnOf(block.FirstX(axis), x0, scale, width);
            if (!block.gap && column == ColumnOf(block.LastX(axis), x0, scale, width)) {
                // Joins the current column only when no NaN came between; otherwise a new column
                // starts with gapBefore set.
                if (!gap && !out.columns.empty() && out.columns.back().x == column) {
                    TTraceColumn& current = out.columns.back();
                    current.low = std::min(current.low, block.low);
                    current.high = std::max(current.high, block.high);
                    current.last = block.lastValue;
                } else {
                    out.columns.push_back(
                        {column, block.firstValue, block.low, block.high, block.lastValue, gap});
                }
                gap = false;
                takeInside(column, block.low, block.high);
                i += TSeriesRing::BlockSize;
                continue;
            }
        }
        const double value = ring.Value(i);
        if (std::isnan(value)) {
            // A NaN adds no column; it only marks the next column as coming after a gap.
            gap = true;
            ++i;
            continue;
        }
        const int column = ColumnOf(ring.X(axis, i), x0, scale, width);
        if (!gap && !out.columns.empty() && out.columns.back().x == column)
            Extend(out.columns.back(), value);
        else
            out.columns.push_back({column, value, value, value, value, gap});
        gap = false;
        takeInside(column, value, value);
        ++i;
    }
    if (anyInside) {
        out.low = low;
        out.high = high;
    }
}
