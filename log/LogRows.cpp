// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogRows.h"

#include <algorithm>

// Reset reads the store's first line number, so groups line up with absolute line numbers from the
// start.
TLogRows::TLogRows(const TLogStore& store) : FStore(store) {
    Reset();
}

qsizetype TLogRows::RowsFor(qsizetype length) const {
    // An empty line still takes one row; with 80 columns, 161 characters take 3 rows.
    return length <= FColumns ? 1 : (length + FColumns - 1) / FColumns;
}

void TLogRows::Reset() {
    // Swapping with an empty vector gives the capacity back, which clear would keep.
    std::vector<TGroup>().swap(FGroups);
    FStaleGroups = 0;
    FFirstRowsValid = 0;
    FFirstLine = FStore.FirstLineNumber();
    FFirstGroup = FFirstLine >> TLineStarts::kGroupShift;
    FLines = 0;
    FLastLength = 0;
}

qsizetype TLogRows::GroupFirstLine(qsizetype group) const {
    const qint64 first = (FFirstGroup + group) << TLineStarts::kGroupShift;
    // The first group may begin before the first kept line once its front is dropped, so its start
    // is clamped to 0.
    return qsizetype(std::max<qint64>(0, first - FFirstLine));
}

qsizetype TLogRows::LinesIn(qsizetype group) const {
    // The last group ends at FLines rather than at the next group's start.
    return std::min(FLines, GroupFirstLine(group + 1)) - GroupFirstLine(group);
}

// Groups wholly dropped go; the first one kept is counted again, as it may have lost lines
// and its first line its front. Rows are then numbered from it.
void TLogRows::DropFront(qsizetype lines) {
    if (lines >= FLines) {
        Reset();
        return;
    }
    // Taken before FFirstLine moves. When the last line lands in the recounted first group, that
    // count already uses its current length, so FLastLength must match it or Sync would add its
    // growth twice.
    const bool lastInFirstGroup = GroupOfLine(FLines - 1) == GroupOfLine(lines);
    FFirstLine += lines;
    FLines -= lines;
    const qint64 firstGroup = FFirstLine >> TLineStarts::kGroupShift;
    // Groups wholly before the new first line; each one that was still an estimate leaves
    // FStaleGroups below.
    const auto gone = std::ptrdiff_t(firstGroup - FFirstGroup);
    for (auto group = FGroups.begin(); group != FGroups.begin() + gone; ++group)
        FStaleGroups -= group->counted ? 0 : 1;
    FGroups.erase(FGroups.begin(), FGroups.begin() + gone);
    FFirstGroup = firstGroup;
    // Line numbers here are relative to the store's first line, so the store must already have
    // dropped the same lines.
    RecountFirstGroup();
    if (lastInFirstGroup)
        FLastLength = FStore.LineLength(FLines - 1);
}

void TLogRows::RecountFirstGroup() {
    TGroup& group = FGroups.front();
    // An exact count replaces the estimate, so this group stops counting as stale.
    if (!group.counted)
        --FStaleGroups;
    group = {};
    for (qsizetype line = 0; line < LinesIn(0); ++line) {
        const qsizetype length = FStore.LineLength(line);
        group.rows += RowsFor(length);
        group.chars += length;
        group.longest = std::max(group.longest, length);
    }
    // Every later group's first row shifts, so none of them stays valid.
    FFirstRowsValid = 0;
}

void TLogRows::Sync() {
    const qsizetype count = FStore.LineCount();
    // Fewer lines than already known means the store was emptied, so counting starts over.
    if (count < FLines)
        Reset();
    if (FLines > 0) {
        // The last line may have grown since the last Sync; its group takes only the difference.
        // With 80 columns, growing from 70 to 90 characters adds one row.
        const qsizetype length = FStore.LineLength(FLines - 1);
        TGroup& group = FGroups.back();
        group.chars += length - FLastLength;
        group.longest = std::max(group.longest, length);
        if (group.counted)
            group.rows += RowsFor(length) - RowsFor(FLastLength);
        else
            CountGroup(qsizetype(FGroups.size()) - 1);
    }
    for (qsizetype line = FLines; line < count; ++line)
        AccountLine(line, FStore.LineLength(line));
    FLines = count;
    // Kept for the next Sync to measure the last line's growth.
    FLastLength = count > 0 ? FStore.LineLength(count - 1) : 0;
}

void TLogRows::AccountLine(qsizetype line, qsizetype length) {
    // Lines arrive in order, so a line whose group equals the group count begins the next group.
    if (GroupOfLine(line) == FGroups.size())
        FGroups.emplace_back();
    TGroup& group = FGroups.back();
    group.rows += RowsFor(length);
    group.chars += length;
    group.longest = std::max(group.longest, length);
}

// Groups whose lines all fit a row take one row per line; the others are estimated from
// their characters and counted now when they are few, else later.
void TLogRows::SetColumns(qsizetype columns) {
    // At least one column keeps the row divisions from dividing by zero.
    columns = std::max<qsizetype>(1, columns);
    if (columns == FColumns)
        return;
    FColumns = columns;
    qsizetype staleLines = 0;
    FStaleGroups = 0;
    for (size_t index = 0; index < FGroups.size(); ++index) {
        TGroup& group = FGroups[index];
        const qsizetype lines = LinesIn(qsizetype(index));
        group.counted = group.longest <= FColumns;
        if (group.counted) {
            group.rows = lines;
            continue;
        }
        // This estimate can be low: lines of 100, 10 and 10 characters at 80 columns give max(3,
        // ceil(120 / 80)) = 3 rows, though the true count is 4.
        group.rows = std::max<qint64>(lines, (group.chars + FColumns - 1) / FColumns);
        staleLines += lines;
        ++FStaleGroups;
    }
    FFirstRowsValid = 0;
    // Few stale lines are counted now; otherwise groups are counted later through CountSome or
    // when a query reaches them.
    if (staleLines <= kEagerLines)
        CountSome(staleLines);
}

bool TLogRows::CountSome(qsizetype lines) {
    // Counting starts from the last group, the end of the log, and works back until the line
    // budget is spent; true means estimates remain for a later call.
    for (qsizetype index = qsizetype(FGroups.size()) - 1; index >= 0 && FStaleGroups > 0; --index) {
        if (FGroups[size_t(index)].counted)
            continue;
        if (lines <= 0)
            break;
        CountGroup(index);
        lines -= LinesIn(index);
    }
    return FStaleGroups > 0;
}

// Called from const queries, so the group fields it changes must be mutable; counting happens
// lazily when a row is asked for.
void TLogRows::CountGroup(qsizetype index) const {
    TGroup& group = FGroups[size_t(index)];
    if (group.counted)
        return;
    const qsizetype first = GroupFirstLine(index);
    const qsizetype end = first + LinesIn(index);
    group.rows = 0;
    for (qsizetype line = first; line < end; ++line)
        group.rows += RowsOf(line);
    group.counted = true;
    --FStaleGroups;
    // First rows stay valid only up to and including this group, since every later one shifts.
    FFirstRowsValid = std::min(FFirstRowsValid, size_t(index) + 1);
}

void TLogRows::UpdateFirstRows() const {
    // Starts at group 1, because group 0's first row is not derived from a group before it.
    for (size_t index = std::max<size_t>(1, FFirstRowsValid); index < FGroups.size(); ++index)
        FGroups[index].firstRow = FGroups[index - 1].firstRow + FGroups[index - 1].rows;
    FFirstRowsValid = FGroups.size();
}

qint64 TLogRows::Count() const {
    if (FGroups.empty())
        return 0;
    UpdateFirstRows();
    return FGroups.back().firstRow + FGroups.back().rows;
}

qint64 TLogRows::FirstRowOf(qsizetype line) const {
    // A line past the end maps to the row just after the last one.
    if (line >= FLines)
        return Count();
    const auto index = qsizetype(GroupOfLine(line));
    CountGroup(index);
    UpdateFirstRows();
    const TGroup& group = FGroups[size_t(index)];
    const qsizetype first = GroupFirstLine(index);
    // When every line fits in one row, each line is one row and no walk is needed.
    if (group.longest <= FColumns)
        return group.firstRow + (line - first);
    qint64 row = group.firstRow;
    for (qsizetype before = first; before < line; ++before)
        row += RowsOf(before);
    return row;
}

qsizetype TLogRows::GroupOf(qint64 rowIndex) const {
    // Needs first rows that are up to date, which RowAt gets by calling Count first. The last
    // group starting at or before rowIndex holds it.
    auto after =
        std::upper_bound(FGroups.begin(), FGroups.end(), rowIndex,
                         [](qint64 row, const TGroup& group) { return row < group.firstRow; });
    return qsizetype(after - FGroups.begin()) - 1;
}

TLogRow TLogRows::RowAt(qint64 index) const {
    if (FLines == 0)
        return {};
    qsizetype groupIndex = 0;
    // Counting the group found may change its rows, and so which group holds the index.
    for (;;) {
        // Clamped again on each pass, because counting a group can change the total row count.
        index = std::clamp<qint64>(index, 0, Count() - 1);
        groupIndex = GroupOf(index);
        if (FGroups[size_t(groupIndex)].counted)
            break;
        CountGroup(groupIndex);
    }
    const TGroup& group = FGroups[size_t(groupIndex)];
    qint64 rest = index - group.firstRow;
    qsizetype line = GroupFirstLine(groupIndex);
    if (group.longest <= FColumns)
        return {line + qsizetype(rest), 0};
    for (;; ++line) {
        const qsizetype rows = RowsOf(line);
        // The last line absorbs any rows an estimate left over, so the walk never runs past
        // FLines.
        if (rest < rows || line == FLines - 1)
            return {line, qsizetype(std::min<qint64>(rest, rows - 1))};
        rest -= rows;
    }
}

TLogRow TLogRows::RowOf(TLogPos pos) const {
    if (FLines == 0)
        return {};
    pos.line = std::clamp<qsizetype>(pos.line, 0, FLines - 1);
    const qsizetype length = FStore.LineLength(pos.line);
    const qsizetype column = std::clamp<qsizetype>(pos.column, 0, length);
    // A column at the very end of a line that fills its rows exactly stays on the last row: 160
    // characters at 80 columns give 160 / 80 = 2, capped to sub-row 1.
    return {pos.line, std::min(column / FColumns, RowsFor(length) - 1)};
}

qsizetype TLogRows::RowEnd(TLogRow row) const {
    if (row.line >= FLines)
        return 0;
    // With 80 columns, sub-row 1 of a 120-character line ends at 120, not at 160.
    return std::min(FStore.LineLength(row.line), (row.sub + 1) * FColumns);
}

bool TLogRows::Next(TLogRow& row) const {
    // Moves to the next sub-row of the same line, else to the first row of the next line; false at
    // the very last row.
    if (row.sub + 1 < RowsOf(row.line)) {
        ++row.sub;
        return true;
    }
    if (row.line + 1 >= FLines)
        return false;
    row = {row.line + 1, 0};
    return true;
}

bool TLogRows::Previous(TLogRow& row) const {
    if (row.sub > 0) {
        --row.sub;
        return true;
    }
    if (row.line == 0)
        return false;
    // Moves to the last row of the previous line.
    row = {row.line - 1, RowsOf(row.line - 1) - 1};
    return true;
}

// Short moves walk row by row; long ones go through the row numbers.
TLogRow TLogRows::Step(TLogRow row, qint64 delta) const {
    if (FLines == 0)
        return {};
    constexpr qint64 kWalk = 64;
    // Long jumps convert the row to a row number and back; short ones walk row by row and stop at
    // either end of the log.
    if (delta > kWalk || delta < -kWalk)
        return RowAt(IndexOf(row) + delta);
    for (; delta > 0 && Next(row); --delta) {
    }
    for (; delta < 0 && Previous(row); ++delta) {
    }
    return row;
}
