// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A send row's members are tied only by their names: a base name ("EditXData",
// "ButtonYGonder", ...) followed by the row's index, which is empty for the template row.
// Every handler finds its row's members through these.

#include <QObject>
#include <QString>

// Lengths of the base names, which is where the index starts.
constexpr int DataFieldPrefix = 9;      // EditXData
constexpr int IntervalFieldPrefix = 10; // EditXTimer
constexpr int RowButtonPrefix = 11;     // ButtonXCRLF, ButtonXCSUM
constexpr int SendButtonPrefix = 13;    // ButtonXGonder
constexpr int TimerBoxPrefix = 14;      // CheckBoxXTimer
constexpr int TimerPrefix = 6;          // TimerX

// The index text: everything after the base name. The original read at most three
// characters, which made rows 1000 and above address other rows.
inline QString RowIndex(const QObject* member, int prefixLength) {
    return member->objectName().mid(prefixLength);
}

// The side of a row member: 'X' (Panel3) when its name holds the X side's fragment
// (e.g. "ButtonX", "CheckBoxX", "EditX"), else 'Y' (Panel4).
inline QChar RowSide(const QObject* member, const QString& xFragment) {
    return member->objectName().contains(xFragment) ? u'X' : u'Y';
}

// The name of a member of the row on a side: base is the name with "%1" for the side.
inline QString RowMemberName(const char* base, QChar side, const QString& index) {
    return QString::fromLatin1(base).arg(side) + index;
}
