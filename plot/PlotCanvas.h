// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawing of the plot: axes with their scales and one line per shown series, painted
// from the series' per-column reduction (plot/PlotTrace.h), so the cost of a frame follows
// the width of the widget and not the number of points kept.
//
// The lines are written as pixel runs into a picture of the plot area, one vertical run per
// column covering what the line crosses there, and only the steps between columns that lie
// apart go through QPainter. A line through dense data is such runs anyway, and QPainter's
// line drawing pays for every pixel of them separately: about five times the cost.

#include "plot/PlotData.h"
#include "plot/PlotTrace.h"

#include <QImage>
#include <QWidget>
#include <array>
#include <vector>

struct TPlotView {
    TXAxis axis = TXAxis::Seconds;
    bool autoScale = true;
    double fixedLow = 0; // the y range when not scaled automatically
    double fixedHigh = 100;
    std::array<bool, TPlotData::MaxSeries> hidden{};
};

// How long painting takes, for the benchmark and for a look in a debugger.
struct TFrameStats {
    qint64 frames = 0;
    double longestMs = 0;
    double totalMs = 0;
};

class TPlotCanvas : public QWidget {
    Q_OBJECT
public:
    TPlotCanvas(const TPlotData& data, QWidget* parent);

    TPlotView& View() { return FView; }
    const TPlotView& View() const { return FView; }
    // While frozen the x range stays where it was, so new points do not move the picture.
    void Freeze(bool frozen);
    bool Frozen() const { return FFrozen; }
    // The y range drawn last; what a fixed range starts from when autoscale is switched off.
    double ShownLow() const { return FShownLow; }
    double ShownHigh() const { return FShownHigh; }

    void Draw(QPainter& painter, const QRect& area);

    const TFrameStats& FrameStats() const { return FStats; }
    void ResetFrameStats() { FStats = {}; }

    static QColor SeriesColor(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct TRange {
        double low = 0;
        double high = 1;
    };
    struct TTick {
        int pixel; // from the plot area's left or top edge
        QString label;
    };
    struct TTicks {
        std::vector<TTick> x;
        std::vector<TTick> y;
    };
    TRange XRange() const;
    TRange YRange() const;
    void TraceShown(const QRect& plot, const TRange& x);
    static TTicks Ticks(const QSize& plot, const TRange& x, const TRange& y);
    void RenderPicture(const QSize& plot, const TTicks& ticks, const TRange& y);
    void DrawLabels(QPainter& painter, const QRect& plot, const TTicks& ticks) const;

    const TPlotData& FData;
    TPlotView FView;
    bool FFrozen = false;
    TRange FFrozenX;
    double FShownLow = 0;
    double FShownHigh = 1;
    std::vector<TTrace> FTraces; // by series index; empty for hidden ones
    QImage FPicture;             // the plot area: grid and lines
    TFrameStats FStats;
};
