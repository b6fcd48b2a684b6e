// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding text in the receive log without holding up the window: the search walks the
// shown text of the log (as copy and save produce it) a slice at a time, from a place
// onwards or backwards, wrapping around once, one line at a time and long lines in windows
// that overlap by the length of the text sought. Matches lie within a line.

#include "log/LogStore.h"

#include <QString>

struct TLogMatch {
    TLogPos begin;
    TLogPos end;
};

class TLogSearch {
public:
    explicit TLogSearch(const TLogStore& store) : FStore(store) {}

    enum TState { Idle, Searching, Found, NotFound };

    // A forward search finds the first match that begins at or after from; a backward one
    // the last that begins before it. Empty text finds nothing.
    void Start(const QString& text, TLogPos from, bool forward, Qt::CaseSensitivity sensitivity);
    // Looks at about the given number of characters more; the state after it.
    TState Continue(qint64 characters);
    TState State() const { return FState; }
    // The store dropped its first lines and then columns of the line now first: the search
    // goes on from where it was, or from the new start when that was dropped.
    void FrontDropped(qsizetype lines, qsizetype columns);
    TLogMatch Match() const { return FMatch; }

    // Characters looked at per window of a long line.
    static constexpr qsizetype kWindow = qsizetype(1) << 16;

private:
    bool SearchWindow(qsizetype& looked);
    void Advance();

    const TLogStore& FStore;
    QString FText;
    Qt::CaseSensitivity FSensitivity = Qt::CaseInsensitive;
    bool FForward = true;
    TState FState = Idle;
    TLogMatch FMatch;
    // The place still to look at: the line and, in it, where the window begins (forward) or
    // ends (backward).
    qsizetype FLine = 0;
    qsizetype FColumn = 0;
    // Lines left before the whole log has been looked at once (the starting line twice:
    // once from the place, once up to it after wrapping).
    qint64 FLinesLeft = 0;
    QString FWindow;
};
