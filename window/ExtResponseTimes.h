// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Süreler" (Ctrl+Shift+R, or the log's context menu): response-time statistics per target
// and per send row, from the times the host tells: the same send and reply points as the
// log's "[N msn]" prefix, whether or not "Süre Göster" is ticked. Figures are gathered from
// the start; the window shows them. Its place, size and whether it is open are kept in
// [Ekler] (SurelerAcik, SurelerGeometri); it is closed at the first start.

#include "stats/ResponseStats.h"

#include <QObject>

class TExtensionHost;
class TResponseTimesWindow;
class TSideWindow;
enum class TTransport;

class TResponseTimes : public QObject {
    Q_OBJECT
public:
    explicit TResponseTimes(TExtensionHost& host);

    TResponseTimesWindow* Window() const { return FWindow; }

private:
    void Listen(TExtensionHost& host);

    TResponseStats FStats;
    TResponseTimesWindow* FWindow = nullptr;
    TSideWindow* FSide = nullptr;
};
