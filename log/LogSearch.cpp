// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogSearch.h"

#include <algorithm>

void TLogSearch::Start(const QString& text, TLogPos from, bool forward,
                       Qt::CaseSensitivity sensitivity) {
    FText = text;
    FSensitivity = sensitivity;
    FForward = forward;
    FMatch = {};
    const qsizetype lines = FStore.LineCount();
    if (text.isEmpty() || lines == 0) {
        FState = NotFound;
        return;
    }
    FLine = std::clamp<qsizetype>(from.line, 0, lines - 1);
    FColumn = std::clamp<qsizetype>(from.column, 0, FStore.LineLength(FLine));
    FLinesLeft = lines + 1;
    FState = Searching;
}

TLogSearch::TState TLogSearch::Continue(qint64 characters) {
    // Every line costs a little even when short, so many short lines count as work too.
    constexpr qint64 kLineCost = 64;
    while (FState == Searching && characters > 0) {
        qsizetype looked = 0;
        if (SearchWindow(looked))
            FState = Found;
        else
            Advance();
        characters -= looked + kLineCost;
    }
    return FState;
}

// Looks in one window of the current line for a match that starts inside the window.
bool TLogSearch::SearchWindow(qsizetype& looked) {
    const qsizetype length = FStore.LineLength(FLine);
    const qsizetype reach = FText.size() - 1; // a match may run past the window's end
    qsizetype begin, end;
    if (FForward) {
        begin = FColumn;
        end = std::min(length, begin + kWindow + reach);
    } else {
        end = std::min(length, FColumn + reach);
        begin = std::max<qsizetype>(0, FColumn - kWindow);
    }
    if (end - begin < FText.size())
        return false;
    looked = end - begin;
    FWindow.resize(end - begin);
    FStore.Render(FLine, begin, end, reinterpret_cast<char16_t*>(FWindow.data()));
    const QStringView view(FWindow);
    qsizetype at;
    if (FForward) {
        at = view.indexOf(FText, 0, FSensitivity);
    } else {
        // Only matches that begin before the place count.
        at = FColumn - begin - 1 < 0 ? -1
                                     : view.lastIndexOf(FText, FColumn - begin - 1, FSensitivity);
    }
    if (at < 0)
        return false;
    FMatch = {{FLine, begin + at}, {FLine, begin + at + FText.size()}};
    return true;
}

void TLogSearch::FrontDropped(qsizetype lines, qsizetype columns) {
    if (FState != Searching)
        return;
    if (FLine < lines) {
        FLinesLeft -= lines - FLine;
        FLine = 0;
        FColumn = FForward ? 0 : FStore.LineLength(0);
    } else {
        FLine -= lines;
        if (FLine == 0)
            FColumn = std::max<qsizetype>(0, FColumn - columns);
    }
    FLinesLeft = std::min<qint64>(FLinesLeft, FStore.LineCount() + 1);
    if (FLinesLeft <= 0 || FStore.LineCount() == 0)
        FState = NotFound;
}

// On to the next window, or the next line (wrapping around); the search ends as not found
// once every line has been looked at.
void TLogSearch::Advance() {
    const qsizetype length = FStore.LineLength(FLine);
    if (FForward && FColumn + kWindow < length) {
        FColumn += kWindow;
        return;
    }
    if (!FForward && FColumn > kWindow) {
        FColumn -= kWindow;
        return;
    }
    if (--FLinesLeft <= 0) {
        FState = NotFound;
        return;
    }
    const qsizetype lines = FStore.LineCount();
    FLine = FForward ? (FLine + 1) % lines : (FLine + lines - 1) % lines;
    FColumn = FForward ? 0 : FStore.LineLength(FLine);
}
