#include "log/TimeStamp.h"

#include <QTime>

QString LogTimeStamp() {
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz "));
}
