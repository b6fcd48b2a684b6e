// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A series reduced to what a line through its points covers in each pixel column: where the
// line enters the column, its lowest and highest value there and where it leaves. Drawing
// these four values per column looks the same as drawing every point, and costs the width
// of the plot rather than the number of points, so 100,000 points draw as fast as 1,000.

#include "plot/PlotData.h"

#include <vector>

struct TTraceColumn {
    int x = 0; // the pixel column, 0 at the left edge of the range
    double first = 0;
    double low = 0;
    double high = 0;
    double last = 0;
    bool gapBefore = false; // a NaN or the first column: no line from the column before
};

struct TTrace {
    std::vector<TTraceColumn> columns;
    // The lowest and highest value inside the range; low > high when there is none.
    double low = 0;
    double high = -1;
};

// The points of ring whose x lies in [x0, x1], and the one before so the line runs in from
// the left edge (its column is -1), spread over width columns. None after x1: a picture
// held still while points keep coming must not change at its right edge.
void TraceSeries(const TSeriesRing& ring, TXAxis axis, double x0, double x1, int width,
                 TTrace& out);
