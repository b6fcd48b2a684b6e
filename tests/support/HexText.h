// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>

// Bytes as the receive window shows them in hex: two upper-case digits and a blank each.
inline QString HexPairs(const QByteArray& bytes) {
    QString text;
    for (char b : bytes)
        text += QStringLiteral("%1 ").arg(uchar(b), 2, 16, QLatin1Char('0')).toUpper();
    return text;
}
