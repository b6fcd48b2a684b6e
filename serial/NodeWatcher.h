// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waits for a device node (or a link to one) to come back after its device went away, by
// watching its folder (inotify): an unplugged adapter's node goes, and comes again when it
// is plugged in, usually under the same name.

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

class TNodeWatcher : public QObject {
    Q_OBJECT
public:
    explicit TNodeWatcher(QObject* parent = nullptr);

    // Starts watching path. Appeared comes once the node is there again after having been
    // away, or when it has stayed there for StayedMs (a device that hung up without its node
    // going, which may work again).
    void Watch(const QString& path);
    void Stop();
    bool Watching() const { return !FPath.isEmpty(); }
    QString Path() const { return FPath; }

    int StayedMs = 1000;

Q_SIGNALS:
    void Appeared();

private:
    void Check();
    void WatchNearestFolder();
    void Fire();

    QFileSystemWatcher FFolders;
    QTimer FStayed;
    QString FPath;
    bool FSeenAway = false;
};
