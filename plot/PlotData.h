// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the plot holds: up to MaxSeries series, each the last Capacity() points it received,
// every point with its time (seconds since the plot started), its sample number (the count
// of lines with numbers before its own) and its value. Both x values are kept so the user
// can switch the axis without losing what was shown.

#include "plot/PlotFields.h"

#include <QByteArray>
#include <QString>
#include <vector>

enum class TXAxis { Seconds, Samples };

// A bounded ring of points; index 0 is the oldest. Once full, each new point replaces the
// oldest, so memory stays at the capacity whatever the rate.
//
// Each block of BlockSize points, counted from the first point pushed, also keeps its lowest
// and highest value and its first and last point: drawing 100,000 points reads these
// summaries instead of the points wherever a whole block falls into one pixel column
// (plot/PlotTrace.cpp), which reads a sixth of the memory.
class TSeriesRing {
public:
    static constexpr qsizetype BlockSize = 16;
    struct TBlock {
        double low = 0;
        double high = 0;
        double firstValue = 0;
        double lastValue = 0;
        double firstX[2] = {}; // by TXAxis
        double lastX[2] = {};
        bool gap = false; // a NaN among its values: then only its points count
        double FirstX(TXAxis axis) const { return firstX[int(axis)]; }
        double LastX(TXAxis axis) const { return lastX[int(axis)]; }
    };

    explicit TSeriesRing(qsizetype capacity);

    void Push(double seconds, double sample, double value);
    // Keeps the newest points that fit.
    void SetCapacity(qsizetype capacity);
    void Clear();

    qsizetype Size() const { return qsizetype(FValues.size()); }
    qsizetype Capacity() const { return FCapacity; }
    double Seconds(qsizetype i) const { return FSeconds[Slot(i)]; }
    double Sample(qsizetype i) const { return FSamples[Slot(i)]; }
    double X(TXAxis axis, qsizetype i) const {
        return axis == TXAxis::Seconds ? Seconds(i) : Sample(i);
    }
    double Value(qsizetype i) const { return FValues[Slot(i)]; }
    // The first index whose x is at least x (Size() when none); x grows with the index.
    qsizetype LowerBound(TXAxis axis, double x) const;
    // Whether a block starts at index i and all its points are still held.
    bool WholeBlockAt(qsizetype i) const {
        const qint64 pushed = FPushed - Size() + i;
        return pushed % BlockSize == 0 && i + BlockSize <= Size();
    }
    const TBlock& BlockAt(qsizetype i) const {
        return FBlocks[size_t((FPushed - Size() + i) / BlockSize % qint64(FBlocks.size()))];
    }

private:
    qsizetype Slot(qsizetype i) const {
        const qsizetype slot = FOldest + i;
        return slot >= Size() ? slot - Size() : slot;
    }

    std::vector<double> FSeconds;
    std::vector<double> FSamples;
    std::vector<double> FValues;
    std::vector<TBlock> FBlocks;
    qsizetype FCapacity;
    qsizetype FOldest = 0;
    qint64 FPushed = 0;
};

struct TSeries {
    QByteArray key; // the name in the line, or the column's number
    QString name;   // as shown
    TSeriesRing points;
};

class TPlotData {
public:
    static constexpr int MaxSeries = 16;
    static constexpr qsizetype DefaultCapacity = 10'000;
    static constexpr qsizetype MaxCapacity = 1'000'000;

    explicit TPlotData(qsizetype capacity = DefaultCapacity);

    // The numbers of one line, taken at the given time; false when it had none that a
    // series could take.
    bool AddLine(QByteArrayView line, double seconds);
    void SetCapacity(qsizetype capacity);
    qsizetype Capacity() const { return FCapacity; }
    void Clear();

    int SeriesCount() const { return int(FSeries.size()); }
    const TSeries& Series(int index) const { return FSeries[size_t(index)]; }
    // Lines that carried numbers: the next line's sample number.
    qint64 Samples() const { return FSamples; }
    // Numbers left out because MaxSeries series were already there.
    qint64 Refused() const { return FRefused; }

private:
    int SeriesFor(const TField& field);

    std::vector<TSeries> FSeries;
    std::vector<TField> FFields;
    qsizetype FCapacity;
    qint64 FSamples = 0;
    qint64 FRefused = 0;
};
