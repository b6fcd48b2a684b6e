// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/SendHistory.h"

// Goes through Add, so a repeated line keeps only its last place, empty lines drop out and only
// the newest Bound lines remain.
void TSendHistory::SetLines(const QStringList& lines) {
    FLines.clear();
    for (const QString& line : lines)
        Add(line);
}

void TSendHistory::Add(const QString& line) {
    if (!line.isEmpty()) {
        FLines.removeAll(line);
        FLines.append(line);
        if (FLines.size() > Bound)
            FLines.remove(0, FLines.size() - Bound);
    }
    FPlace = FLines.size();
    FTyped.clear();
}

std::optional<QString> TSendHistory::Up(const QString& typed) {
    if (FPlace == 0)
        return std::nullopt;
    // Leaving the fresh line saves what was typed, and Down past the newest line gives it back.
    if (FPlace == FLines.size())
        FTyped = typed;
    return FLines[--FPlace];
}

std::optional<QString> TSendHistory::Down() {
    // On the fresh line there is nothing further down.
    if (FPlace >= FLines.size())
        return std::nullopt;
    ++FPlace;
    return FPlace == FLines.size() ? FTyped : FLines[FPlace];
}
