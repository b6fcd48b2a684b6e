// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/NodeWatcher.h"

#include <QDir>
#include <QFileInfo>

TNodeWatcher::TNodeWatcher(QObject* parent) : QObject(parent) {
    FStayed.setSingleShot(true);
    connect(&FFolders, &QFileSystemWatcher::directoryChanged, this, [this] { Check(); });
    connect(&FStayed, &QTimer::timeout, this, [this] {
        if (Watching() && QFileInfo::exists(FPath))
            Fire();
    });
}

void TNodeWatcher::Watch(const QString& path) {
    Stop();
    FPath = path;
    FSeenAway = false;
    FStayed.start(StayedMs);
    Check();
}

void TNodeWatcher::Stop() {
    FStayed.stop();
    const QStringList folders = FFolders.directories();
    if (!folders.isEmpty())
        FFolders.removePaths(folders);
    FPath.clear();
}

void TNodeWatcher::Check() {
    if (!Watching())
        return;
    WatchNearestFolder();
    // exists() follows a link, so a link to a node not yet made counts as away.
    if (!QFileInfo::exists(FPath)) {
        FSeenAway = true;
        return;
    }
    if (FSeenAway)
        Fire();
}

// The node's folder itself may go with the device (/dev/serial/by-id does when its last
// device goes): then the nearest folder above it that exists is watched.
void TNodeWatcher::WatchNearestFolder() {
    QDir folder = QFileInfo(FPath).absoluteDir();
    while (!folder.exists() && !folder.isRoot())
        folder.setPath(QFileInfo(folder.absolutePath()).absolutePath());
    const QString wanted = folder.absolutePath();
    const QStringList watched = FFolders.directories();
    if (watched == QStringList{wanted})
        return;
    if (!watched.isEmpty())
        FFolders.removePaths(watched);
    FFolders.addPath(wanted);
}

void TNodeWatcher::Fire() {
    Stop();
    Q_EMIT Appeared();
}
