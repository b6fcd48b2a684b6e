// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/TimeStamp.h"

#include <QTime>

// Local wall-clock time, read anew at each call; no date is included.
QString LogTimeStamp() {
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz "));
}
