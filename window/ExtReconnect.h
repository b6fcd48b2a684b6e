// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Yeniden bağlan": when the open adapter is unplugged, its device node (or the link it was
// opened by) is watched, and the port is opened again with the same settings once it is
// back. The user's own "Port Ac" or "Port Kapat" ends the wait.

#include <QObject>
#include <QTimer>

class QCheckBox;
class TExtensionHost;
class TNodeWatcher;

class TReconnect : public QObject {
    Q_OBJECT
public:
    explicit TReconnect(TExtensionHost& host);

    // Watches for the lost node (tests shorten its waits).
    TNodeWatcher* Watcher() const { return FWatcher; }

private:
    void PortLost();
    void WaitForPort();
    void TryReopen();
    void StopReconnect();

    TExtensionHost& FHost;
    QCheckBox* FBox = nullptr;
    TNodeWatcher* FWatcher = nullptr;
    QTimer FRetry;
    QString FReconnectPath;
    int FReopenAttempts = 0;
};
