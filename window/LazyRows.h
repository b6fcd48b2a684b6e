// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Send rows that have no widgets yet. A panel shows only the rows near its bottom: rows far
// above its top edge cannot be seen, and by the thousand their widgets would be most of the
// start's time and memory. Such a row is kept as its values and gets its widgets when it
// comes into sight, or when anything asks for one of its members by name.

#include <QString>
#include <deque>

struct TLazyRow {
    int Index = 0;
    QString Data;
    QString Interval = QStringLiteral("1000");
    int TimerInterval = 1000; // what the row's timer takes from the interval field
    bool TimerChecked = false;
    bool Hex = false;
    QString Caption = QStringLiteral("Gönder");
    QString Hint;
};

// Per side, in index order; every row before the first of them has its widgets.
struct TLazyRows {
    std::deque<TLazyRow> X, Y;
};
