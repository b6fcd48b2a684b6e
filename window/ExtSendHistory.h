// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Up and Down in the bottom line walk the lines sent from it, this session's and the last
// ones', kept in Settings.ini's [Gecmis] (written only once there is a line to keep).

#include "window/SendHistory.h"

#include <QObject>

class QEvent;
class TExtensionHost;
class TIniFile;

class TSendHistoryKeys : public QObject {
    Q_OBJECT
public:
    explicit TSendHistoryKeys(TExtensionHost& host);

private:
    bool FilterLineEvent(QEvent* event);
    void Load(const TIniFile& ini);
    void Save(TIniFile& ini) const;

    TExtensionHost& FHost;
    TSendHistory FHistory;
};
