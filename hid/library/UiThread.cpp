// SPDX-License-Identifier: GPL-3.0-or-later
#include "hid/library/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>

bool PostToUiThread(std::function<void()> function) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        return false;
    }
    // Queued, so the function runs later in the application's event loop, even when posted from
    // that thread.
    return QMetaObject::invokeMethod(application, std::move(function), Qt::QueuedConnection);
}

void RunBeforeApplicationExit(void (*routine)()) {
    // Removed first, so registering the same routine again leaves one entry.
    qRemovePostRoutine(routine);
    qAddPostRoutine(routine);
}
