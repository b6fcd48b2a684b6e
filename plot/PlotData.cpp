// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/PlotData.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Enough blocks for every whole block of a full ring, the partial ones at both ends, and
// the one being filled.
size_t BlockCount(qsizetype capacity) {
    // Example: capacity 10,000 gives 625 + 2 = 627 blocks.
    return size_t(capacity / TSeriesRing::BlockSize + 2);
}

} // namespace

// A capacity below 1 becomes 1, for the blocks and the points alike.
TSeriesRing::TSeriesRing(qsizetype capacity)
    : FBlocks(BlockCount(std::max<qsizetype>(1, capacity))),
      FCapacity(std::max<qsizetype>(1, capacity)) {}

void TSeriesRing::Push(double seconds, double sample, double value) {
    // Blocks form a ring of their own, indexed by the push count and not by FOldest: block k sums
    // points 16k to 16k+15 of all ever pushed.
    TBlock& block = FBlocks[size_t(FPushed / BlockSize % qint64(FBlocks.size()))];
    if (FPushed % BlockSize == 0)
        block = {value, value, value, value, {seconds, sample}, {seconds, sample}, false};
    block.lastValue = value;
    block.lastX[int(TXAxis::Seconds)] = seconds;
    block.lastX[int(TXAxis::Samples)] = sample;
    if (std::isnan(value)) {
        block.gap = true;
    } else {
        block.low = std::min(block.low, value);
        block.high = std::max(block.high, value);
    }
    // Counted before the fill check; WholeBlockAt and BlockAt derive a point's push number from
    // FPushed and Size().
    ++FPushed;
    if (Size() < FCapacity) {
        FSeconds.push_back(seconds);
        FSamples.push_back(sample);
        FValues.push_back(value);
        return;
    }
    // Full: the new point overwrites the oldest slot and FOldest moves on, wrapping to 0, so Slot
    // maps index 0 to the next oldest.
    FSeconds[FOldest] = seconds;
    FSamples[FOldest] = sample;
    FValues[FOldest] = value;
    if (++FOldest == FCapacity)
        FOldest = 0;
}

void TSeriesRing::SetCapacity(qsizetype capacity) {
    TSeriesRing resized(capacity);
    // Starts at the first of the newest points that fit: 100 points into capacity 30 copy indexes
    // 70 to 99, oldest first. The new ring counts pushes from zero, so its block summaries are
    // rebuilt from the kept points.
    for (qsizetype i = Size() - std::min(Size(), resized.Capacity()); i < Size(); ++i)
        resized.Push(Seconds(i), Sample(i), Value(i));
    *this = std::move(resized);
}

// Keeps the capacity; points, block summaries and the push count start again.
void TSeriesRing::Clear() {
    *this = TSeriesRing(FCapacity);
}

qsizetype TSeriesRing::LowerBound(TXAxis axis, double x) const {
    qsizetype low = 0;
    qsizetype high = Size();
    while (low < high) {
        // Binary search, resting on x growing with the index as the header requires.
        const qsizetype middle = low + (high - low) / 2;
        if (X(axis, middle) < x)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

TPlotData::TPlotData(qsizetype capacity)
    : FCapacity(std::clamp<qsizetype>(capacity, 1, MaxCapacity)) {}

bool TPlotData::AddLine(QByteArrayView line, double seconds) {
    // FFields is reused from line to line, so its storage is not allocated for each line.
    ParseFields(line, FFields);
    bool taken = false;
    for (const TField& field : FFields) {
        const int index = SeriesFor(field);
        if (index < 0) {
            // Counted per field, so one line can add several.
            ++FRefused;
            continue;
        }
        FSeries[size_t(index)].points.Push(seconds, double(FSamples), field.value);
        taken = true;
    }
    // A line without a taken number uses no sample number, so text lines leave no holes on the
    // sample axis.
    if (taken)
        ++FSamples;
    return taken;
}

int TPlotData::SeriesFor(const TField& field) {
    char number[16];
    QByteArrayView key = field.name;
    if (key.isEmpty()) {
        // An unnamed field is keyed by its column number, e.g. column 3 as "3"; a field named "3"
        // therefore feeds the same series.
        const auto end = std::to_chars(number, number + sizeof number, field.column).ptr;
        key = QByteArrayView(number, end - number);
    }
    for (size_t i = 0; i < FSeries.size(); ++i)
        if (FSeries[i].key == key)
            return int(i);
    // Once MaxSeries series exist, new keys are refused while known keys still take values.
    if (FSeries.size() == MaxSeries)
        return -1;
    // Copied because field.name points into the line, which AddLine does not keep.
    const QByteArray ownKey = key.toByteArray();
    FSeries.push_back(TSeries{ownKey, QString::fromUtf8(ownKey), TSeriesRing(FCapacity)});
    return int(FSeries.size() - 1);
}

void TPlotData::SetCapacity(qsizetype capacity) {
    FCapacity = std::clamp<qsizetype>(capacity, 1, MaxCapacity);
    for (TSeries& series : FSeries)
        series.points.SetCapacity(FCapacity);
}

void TPlotData::Clear() {
    // Series are dropped, not emptied: later ones are created with the current capacity and
    // numbered from 0 again.
    FSeries.clear();
    FSamples = 0;
    FRefused = 0;
}
