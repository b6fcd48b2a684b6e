// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of the receive log: its lines wrapped at a number of columns (one character per
// column, monospaced), mapped from row numbers to lines and back.
//
// Per group of lines it keeps the row count, the characters and the longest line, so a
// change of width costs per group where no line is wider than a row, and per line only in
// the groups that have one. On a very long log a change of width counts the groups in
// sight at once and the others a slice at a time (CountSome); until then their rows are an
// estimate, which moves only the scroll bar, never the rows in sight.

#include "log/LogStore.h"

// One wrapped row: the line and which of its rows (0 = the first).
struct TLogRow {
    qsizetype line = 0;
    qsizetype sub = 0;
    friend bool operator==(const TLogRow&, const TLogRow&) = default;
};

class TLogRows {
public:
    explicit TLogRows(const TLogStore& store);

    // Re-wraps at the given width (at least 1 column).
    void SetColumns(qsizetype columns);
    qsizetype Columns() const { return FColumns; }
    // Takes in what was appended to the store since the last call.
    void Sync();
    // Forgets every line (after the store was cleared).
    void Reset();
    // The store dropped its first lines (and maybe the front of the line now first).
    void DropFront(qsizetype lines);
    // Counts the rows of groups still estimated after a change of width, about the given
    // number of lines; false once every group is counted.
    bool CountSome(qsizetype lines);
    bool Exact() const { return FStaleGroups == 0; }

    qint64 Count() const;
    qsizetype RowsOf(qsizetype line) const { return RowsFor(FStore.LineLength(line)); }
    qsizetype RowsFor(qsizetype length) const;
    qint64 FirstRowOf(qsizetype line) const;
    qint64 IndexOf(TLogRow row) const { return FirstRowOf(row.line) + row.sub; }
    // The row at a global row number, clamped to the rows there are.
    TLogRow RowAt(qint64 index) const;
    // The row that shows a place; the end of a line belongs to its last row.
    TLogRow RowOf(TLogPos pos) const;
    // First column of a row and the column after its last character.
    qsizetype RowBegin(TLogRow row) const { return row.sub * FColumns; }
    qsizetype RowEnd(TLogRow row) const;
    // The row after or before; false at either end of the log.
    bool Next(TLogRow& row) const;
    bool Previous(TLogRow& row) const;
    // Moves a row by a number of rows, clamped to the log.
    TLogRow Step(TLogRow row, qint64 delta) const;

    // Changes of width that leave more lines than this to count go by slices.
    static constexpr qsizetype kEagerLines = qsizetype(1) << 17;

private:
    struct TGroup {
        qint64 firstRow = 0;
        qint64 rows = 0;
        qint64 chars = 0;
        qsizetype longest = 0;
        bool counted = true;
    };
    // Groups are of lines by their absolute number (TLineStarts), from FFirstGroup on; the
    // first may have lost its first lines to a drop.
    qsizetype GroupOf(qint64 rowIndex) const;
    size_t GroupOfLine(qsizetype line) const {
        return size_t(((FFirstLine + line) >> TLineStarts::kGroupShift) - FFirstGroup);
    }
    qsizetype GroupFirstLine(qsizetype group) const;
    qsizetype LinesIn(qsizetype group) const;
    void RecountFirstGroup();
    void AccountLine(qsizetype line, qsizetype length);
    void CountGroup(qsizetype group) const;
    void UpdateFirstRows() const;

    const TLogStore& FStore;
    // Counting on demand happens inside const lookups; the rows it finds do not change
    // what the log is.
    mutable std::vector<TGroup> FGroups;
    mutable qsizetype FStaleGroups = 0;
    mutable size_t FFirstRowsValid = 0;
    qsizetype FColumns = 80;
    qint64 FFirstLine = 0;
    qint64 FFirstGroup = 0;
    qsizetype FLines = 0;
    qsizetype FLastLength = 0;
};
