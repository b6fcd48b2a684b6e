// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plot's data as CSV, UTF-8: a header "örnek,saniye,<series>...", then one row per
// sample number that any series still holds, oldest first; a series without a value in
// that line leaves its cell empty, a value that cannot be drawn reads "nan". Numbers are
// written with a decimal point and as many digits as read back to the same value.

#include "plot/PlotData.h"

#include <QString>

class QIODevice;

// False when the device refused a write.
bool WritePlotCsv(const TPlotData& data, QIODevice& device);
// Writes the file whole or leaves the old one; the reason when it failed, empty when not.
QString SavePlotCsv(const TPlotData& data, const QString& path);
