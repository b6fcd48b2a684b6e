// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A figure of this process from /proc/self/status ("VmRSS:", "VmHWM:", "RssFile:",
// "RssAnon:"), in KiB; -1 where it cannot be read.

#include <QByteArray>
#include <QFile>
#include <cstring>

inline qint64 ProcStatusKiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').front().toLongLong();
    return -1;
}
