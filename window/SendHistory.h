// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines sent from the bottom line, walked with Up and Down as a shell walks its history:
// at most Bound distinct lines, the newest last; a line sent again moves to the newest place.
// Up from the line being typed goes to the newest, Down past the newest gives the typed line
// back.

#include <QString>
#include <QStringList>
#include <optional>

class TSendHistory {
public:
    static constexpr qsizetype Bound = 100;

    // Oldest first.
    const QStringList& Lines() const { return FLines; }
    void SetLines(const QStringList& lines);
    // A sent line; the walk starts again from the line being typed.
    void Add(const QString& line);
    // The text the field shows next, or nothing when the walk is at its end. typed is what
    // the field holds, kept when the walk leaves the fresh line.
    std::optional<QString> Up(const QString& typed);
    std::optional<QString> Down();

private:
    QStringList FLines;
    // FLines.size() while on the fresh line.
    qsizetype FPlace = 0;
    QString FTyped;
};
