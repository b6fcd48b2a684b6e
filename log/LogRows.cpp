#include "log/LogRows.h"

#include <algorithm>

TLogRows::TLogRows(const TLogStore& store) : store_(store) {}

qsizetype TLogRows::RowsFor(qsizetype length) const {
    return length <= columns_ ? 1 : (length + columns_ - 1) / columns_;
}

void TLogRows::Reset() {
    std::vector<TGroup>().swap(groups_);
    staleGroups_ = 0;
    firstRowsValid_ = 0;
    lines_ = 0;
    lastLength_ = 0;
}

qsizetype TLogRows::LinesIn(qsizetype group) const {
    const qsizetype first = group << TLineStarts::kGroupShift;
    return std::min(lines_, first + TLineStarts::kGroupLines) - first;
}

void TLogRows::Sync() {
    const qsizetype count = store_.LineCount();
    if (count < lines_)
        Reset();
    if (lines_ > 0) {
        const qsizetype length = store_.LineLength(lines_ - 1);
        TGroup& group = groups_.back();
        group.chars += length - lastLength_;
        group.longest = std::max(group.longest, length);
        if (group.counted)
            group.rows += RowsFor(length) - RowsFor(lastLength_);
        else
            CountGroup(qsizetype(groups_.size()) - 1);
    }
    for (qsizetype line = lines_; line < count; ++line)
        AccountLine(line, store_.LineLength(line));
    lines_ = count;
    lastLength_ = count > 0 ? store_.LineLength(count - 1) : 0;
}

void TLogRows::AccountLine(qsizetype line, qsizetype length) {
    if (size_t(line >> TLineStarts::kGroupShift) == groups_.size())
        groups_.emplace_back();
    TGroup& group = groups_.back();
    group.rows += RowsFor(length);
    group.chars += length;
    group.longest = std::max(group.longest, length);
}

// Groups whose lines all fit a row take one row per line; the others are estimated from
// their characters and counted now when they are few, else later.
void TLogRows::SetColumns(qsizetype columns) {
    columns = std::max<qsizetype>(1, columns);
    if (columns == columns_)
        return;
    columns_ = columns;
    qsizetype staleLines = 0;
    staleGroups_ = 0;
    for (size_t index = 0; index < groups_.size(); ++index) {
        TGroup& group = groups_[index];
        const qsizetype lines = LinesIn(qsizetype(index));
        group.counted = group.longest <= columns_;
        if (group.counted) {
            group.rows = lines;
            continue;
        }
        group.rows = std::max<qint64>(lines, (group.chars + columns_ - 1) / columns_);
        staleLines += lines;
        ++staleGroups_;
    }
    firstRowsValid_ = 0;
    if (staleLines <= kEagerLines)
        CountSome(staleLines);
}

bool TLogRows::CountSome(qsizetype lines) {
    for (qsizetype index = qsizetype(groups_.size()) - 1; index >= 0 && staleGroups_ > 0; --index) {
        if (groups_[size_t(index)].counted)
            continue;
        if (lines <= 0)
            break;
        CountGroup(index);
        lines -= LinesIn(index);
    }
    return staleGroups_ > 0;
}

void TLogRows::CountGroup(qsizetype index) const {
    TGroup& group = groups_[size_t(index)];
    if (group.counted)
        return;
    const qsizetype first = index << TLineStarts::kGroupShift;
    const qsizetype end = first + LinesIn(index);
    group.rows = 0;
    for (qsizetype line = first; line < end; ++line)
        group.rows += RowsOf(line);
    group.counted = true;
    --staleGroups_;
    firstRowsValid_ = std::min(firstRowsValid_, size_t(index) + 1);
}

void TLogRows::UpdateFirstRows() const {
    for (size_t index = std::max<size_t>(1, firstRowsValid_); index < groups_.size(); ++index)
        groups_[index].firstRow = groups_[index - 1].firstRow + groups_[index - 1].rows;
    firstRowsValid_ = groups_.size();
}

qint64 TLogRows::Count() const {
    if (groups_.empty())
        return 0;
    UpdateFirstRows();
    return groups_.back().firstRow + groups_.back().rows;
}

qint64 TLogRows::FirstRowOf(qsizetype line) const {
    if (line >= lines_)
        return Count();
    const qsizetype index = line >> TLineStarts::kGroupShift;
    CountGroup(index);
    UpdateFirstRows();
    const TGroup& group = groups_[size_t(index)];
    const qsizetype first = line & ~(TLineStarts::kGroupLines - 1);
    if (group.longest <= columns_)
        return group.firstRow + (line - first);
    qint64 row = group.firstRow;
    for (qsizetype before = first; before < line; ++before)
        row += RowsOf(before);
    return row;
}

qsizetype TLogRows::GroupOf(qint64 rowIndex) const {
    auto after =
        std::upper_bound(groups_.begin(), groups_.end(), rowIndex,
                         [](qint64 row, const TGroup& group) { return row < group.firstRow; });
    return qsizetype(after - groups_.begin()) - 1;
}

TLogRow TLogRows::RowAt(qint64 index) const {
    if (lines_ == 0)
        return {};
    qsizetype groupIndex = 0;
    // Counting the group found may change its rows, and so which group holds the index.
    for (;;) {
        index = std::clamp<qint64>(index, 0, Count() - 1);
        groupIndex = GroupOf(index);
        if (groups_[size_t(groupIndex)].counted)
            break;
        CountGroup(groupIndex);
    }
    const TGroup& group = groups_[size_t(groupIndex)];
    qint64 rest = index - group.firstRow;
    qsizetype line = groupIndex << TLineStarts::kGroupShift;
    if (group.longest <= columns_)
        return {line + qsizetype(rest), 0};
    for (;; ++line) {
        const qsizetype rows = RowsOf(line);
        if (rest < rows || line == lines_ - 1)
            return {line, qsizetype(std::min<qint64>(rest, rows - 1))};
        rest -= rows;
    }
}

TLogRow TLogRows::RowOf(TLogPos pos) const {
    if (lines_ == 0)
        return {};
    pos.line = std::clamp<qsizetype>(pos.line, 0, lines_ - 1);
    const qsizetype length = store_.LineLength(pos.line);
    const qsizetype column = std::clamp<qsizetype>(pos.column, 0, length);
    return {pos.line, std::min(column / columns_, RowsFor(length) - 1)};
}

qsizetype TLogRows::RowEnd(TLogRow row) const {
    if (row.line >= lines_)
        return 0;
    return std::min(store_.LineLength(row.line), (row.sub + 1) * columns_);
}

bool TLogRows::Next(TLogRow& row) const {
    if (row.sub + 1 < RowsOf(row.line)) {
        ++row.sub;
        return true;
    }
    if (row.line + 1 >= lines_)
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
    row = {row.line - 1, RowsOf(row.line - 1) - 1};
    return true;
}

// Short moves walk row by row; long ones go through the row numbers.
TLogRow TLogRows::Step(TLogRow row, qint64 delta) const {
    if (lines_ == 0)
        return {};
    constexpr qint64 kWalk = 64;
    if (delta > kWalk || delta < -kWalk)
        return RowAt(IndexOf(row) + delta);
    for (; delta > 0 && Next(row); --delta) {
    }
    for (; delta < 0 && Previous(row); ++delta) {
    }
    return row;
}
