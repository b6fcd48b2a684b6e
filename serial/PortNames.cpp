// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/PortNames.h"

#include <QFile>
#include <QRegularExpression>
#include <cstring>

namespace {

// A port number as the system writes it: no sign, no leading zero, not 0.
int PortNumber(QStringView digits) {
    // Anchored to the very end: "$" alone would also match before a final line break.
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]{0,5}")));
    if (!number.match(digits).hasMatch())
        return 0;
    return digits.toInt();
}

QByteArray TtySPath(int number) {
    return "/dev/ttyS" + QByteArray::number(number - 1);
}

} // namespace

QByteArray PortDevicePath(const QString& portName) {
    if (portName.startsWith(u'/'))
        return QFile::encodeName(portName);
    static const QString longPrefix = QStringLiteral("\\\\.\\COM");
    if (portName.startsWith(longPrefix, Qt::CaseInsensitive)) {
        int n = PortNumber(QStringView(portName).mid(longPrefix.size()));
        return n > 0 ? TtySPath(n) : QByteArray();
    }
    if (portName.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive)) {
        int n = PortNumber(QStringView(portName).mid(3));
        return n >= 1 && n <= 9 ? TtySPath(n) : QByteArray();
    }
    return {};
}

QString SystemErrorText(int error) {
    char buffer[256] = {};
    // The GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}
