// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Grafik" (Ctrl+G, or the log's context menu): the numbers of the received text lines of
// every transport plotted as they arrive, in a window of its own (plot/PlotWindow.h). It is
// fed only while open, so a closed plot costs nothing. Closed at the first start; whether
// it is open, its place and size, the points kept, the x axis and the y range are kept in
// [Ekler] (GrafikAcik, GrafikGeometri, GrafikNokta, GrafikX, GrafikOlcek).

#include <QObject>
#include <QString>

class TExtensionHost;
class TPlotWindow;
class TSideWindow;

class TPlot : public QObject {
    Q_OBJECT
public:
    explicit TPlot(TExtensionHost& host);

    TPlotWindow* Window() const { return FWindow; }

private:
    void AddEklerKeys(TExtensionHost& host);

    TPlotWindow* FWindow = nullptr;
    TSideWindow* FSide = nullptr;
};
