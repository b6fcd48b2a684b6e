// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starts of the lines of the receive log, as absolute byte offsets into its store, kept on
// a file-backed arena like the bytes themselves, so that their memory stays flat however
// many lines there are. Lines dropped at the front keep their numbers counted (FirstNumber),
// so that groups of lines keyed by absolute number (kGroupLines) stay as they were.

#include "log/LogArena.h"

#include <QtGlobal>

class TLineStarts {
public:
    static constexpr int kGroupShift = 12;
    static constexpr qsizetype kGroupLines = qsizetype(1) << kGroupShift;

    TLineStarts();
    void Push(qint64 start) { FStarts.Push(start); }
    // Moves the start of the last line (a line break that ended up one byte longer).
    void SetLast(qint64 start) { FStarts.Back() = start; }
    qint64 At(qsizetype line) const { return FStarts[size_t(line)]; }
    qint64 Last() const { return FStarts.Back(); }
    qsizetype Count() const { return qsizetype(FStarts.Size()); }
    // The last line that starts at or before a byte (0 when none does).
    qsizetype LineAt(qint64 byte) const;
    // Forgets the first lines; the line then first may start later than it did (a cut
    // inside it).
    void DropFront(qsizetype lines, qint64 firstStart);
    // How many lines were dropped before line 0 since the last Clear.
    qint64 FirstNumber() const { return FFirstNumber; }
    void Clear();
    size_t MemoryUsed() const { return FStarts.Size() * sizeof(qint64); }
    void ReleaseMemory() { FStarts.ReleaseMemory(); }
    bool TakeDiskFull() { return FStarts.TakeDiskFull(); }
    void SetSegmentSize(size_t bytes) { FStarts.SetSegmentSize(bytes); }

private:
    TLogArenaArray<qint64> FStarts;
    qint64 FFirstNumber = 0;
};
