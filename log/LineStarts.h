// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starts of the lines of the receive log, as byte offsets into its store, in groups of a
// fixed number of lines. Inside a group the offsets are kept relative to the group's first
// line, as 16-bit numbers while they fit and wider ones only when they do not.

#include <QtGlobal>
#include <vector>

class TLineStarts {
public:
    static constexpr int kGroupShift = 12;
    static constexpr qsizetype kGroupLines = qsizetype(1) << kGroupShift;

    void Push(qint64 start);
    // Moves the start of the last line (a line break that ended up one byte longer).
    void SetLast(qint64 start);
    qint64 At(qsizetype line) const;
    qint64 Last() const { return At(FCount - 1); }
    qsizetype Count() const { return FCount; }
    void Clear();
    size_t MemoryUsed() const;

private:
    struct TGroup {
        qint64 base = 0;
        int width = 2;
        std::vector<quint16> narrow;
        std::vector<quint32> wide;
        std::vector<qint64> full;
        void Widen(qint64 offset);
        void Put(size_t index, qint64 offset);
    };
    std::vector<TGroup> FGroups;
    qsizetype FCount = 0;
};
