#include "log/LogStore.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <sys/mman.h>

// ---- TLineStarts ----

qsizetype TLineStarts::TGroup::Size() const {
    switch (width) {
    case 2:
        return qsizetype(narrow.size());
    case 4:
        return qsizetype(wide.size());
    default:
        return qsizetype(full.size());
    }
}

// Moves the group's offsets to a wider type once one no longer fits; each group does this
// at most twice, and only groups spanning 64K characters need it at all.
void TLineStarts::TGroup::Widen(qint64 offset) {
    if (width == 2 && offset > std::numeric_limits<quint16>::max()) {
        wide.reserve(kGroupLines);
        wide.assign(narrow.begin(), narrow.end());
        std::vector<quint16>().swap(narrow);
        width = 4;
    }
    if (width == 4 && offset > std::numeric_limits<quint32>::max()) {
        full.reserve(kGroupLines);
        full.assign(wide.begin(), wide.end());
        std::vector<quint32>().swap(wide);
        width = 8;
    }
}

void TLineStarts::Push(qint64 start) {
    if ((count_ & (kGroupLines - 1)) == 0) {
        TGroup& fresh = groups_.emplace_back();
        fresh.base = start;
        fresh.narrow.reserve(kGroupLines);
    }
    TGroup& group = groups_.back();
    const qint64 offset = start - group.base;
    group.Widen(offset);
    if (group.width == 2)
        group.narrow.push_back(quint16(offset));
    else if (group.width == 4)
        group.wide.push_back(quint32(offset));
    else
        group.full.push_back(offset);
    ++count_;
}

qint64 TLineStarts::At(qsizetype line) const {
    const TGroup& group = groups_[size_t(line >> kGroupShift)];
    const size_t index = size_t(line & (kGroupLines - 1));
    switch (group.width) {
    case 2:
        return group.base + group.narrow[index];
    case 4:
        return group.base + group.wide[index];
    default:
        return group.base + group.full[index];
    }
}

void TLineStarts::Clear() {
    std::vector<TGroup>().swap(groups_);
    count_ = 0;
}

size_t TLineStarts::MemoryUsed() const {
    size_t bytes = groups_.capacity() * sizeof(TGroup);
    for (const TGroup& group : groups_)
        bytes += group.narrow.capacity() * sizeof(quint16) +
                 group.wide.capacity() * sizeof(quint32) + group.full.capacity() * sizeof(qint64);
    return bytes;
}

// ---- TLogStore ----

static constexpr size_t kBlockBytes = size_t(TLogStore::kBlockChars) * sizeof(char16_t);

void TLogStore::TBlockRelease::operator()(char16_t* block) const {
    munmap(block, kBlockBytes);
}

// The pages are populated in the same call: one system call instead of a fault per page
// while the text is copied in.
TLogStore::TBlock TLogStore::NewBlock() {
    void* memory = mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    return TBlock(static_cast<char16_t*>(memory));
}

TLogStore::TLogStore() = default;
TLogStore::~TLogStore() = default;

void TLogStore::AddLine(QStringView text) {
    pendingCR_ = false;
    StartLine();
    AppendBroken(text);
}

void TLogStore::AppendText(QStringView text) {
    if (text.isEmpty())
        return;
    if (LineCount() == 0)
        StartLine();
    AppendBroken(text);
}

void TLogStore::Clear() {
    std::vector<TBlock>().swap(blocks_);
    starts_.Clear();
    length_ = 0;
    pendingCR_ = false;
}

void TLogStore::StartLine() {
    starts_.Push(length_);
}

static bool IsBreak(char16_t c) {
    return c <= u'\r' && (c == u'\r' || c == u'\n');
}

void TLogStore::AppendBroken(QStringView text) {
    const char16_t* chars = text.utf16();
    const qsizetype count = text.size();
    if (count == 0)
        return;
    qsizetype i = 0;
    if (pendingCR_ && chars[0] == u'\n')
        i = 1;
    pendingCR_ = false;
    qsizetype runStart = i;
    for (; i < count; ++i) {
        if (!IsBreak(chars[i]))
            continue;
        Write(chars + runStart, i - runStart);
        if (chars[i] == u'\r') {
            if (i + 1 < count && chars[i + 1] == u'\n')
                ++i;
            else if (i + 1 == count)
                pendingCR_ = true;
        }
        StartLine();
        runStart = i + 1;
    }
    Write(chars + runStart, count - runStart);
}

void TLogStore::Write(const char16_t* chars, qsizetype count) {
    while (count > 0) {
        if ((qint64(blocks_.size()) << kBlockShift) == length_)
            blocks_.push_back(NewBlock());
        const qsizetype inBlock = qsizetype(length_ & (kBlockChars - 1));
        const qsizetype take = std::min(count, kBlockChars - inBlock);
        std::memcpy(blocks_.back().get() + inBlock, chars, size_t(take) * sizeof(char16_t));
        length_ += take;
        chars += take;
        count -= take;
    }
}

qsizetype TLogStore::LineLength(qsizetype line) const {
    const qint64 next = line + 1 < LineCount() ? starts_.At(line + 1) : length_;
    return qsizetype(next - starts_.At(line));
}

QString TLogStore::Line(qsizetype line) const {
    if (line < 0 || line >= LineCount())
        return {};
    return Mid(LineStart(line), LineLength(line));
}

TLogPos TLogStore::End() const {
    if (LineCount() == 0)
        return {};
    return {LineCount() - 1, LineLength(LineCount() - 1)};
}

QString TLogStore::Text() const {
    return Text({}, End());
}

QString TLogStore::Text(TLogPos from, TLogPos to) const {
    if (LineCount() == 0)
        return {};
    auto clamp = [this](TLogPos pos) {
        pos.line = std::clamp<qsizetype>(pos.line, 0, LineCount() - 1);
        pos.column = std::clamp<qsizetype>(pos.column, 0, LineLength(pos.line));
        return pos;
    };
    from = clamp(from);
    to = clamp(to);
    if (to < from)
        std::swap(from, to);
    const qint64 chars = LineStart(to.line) + to.column - LineStart(from.line) - from.column;
    QString text(qsizetype(chars + (to.line - from.line)), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype line = from.line; line <= to.line; ++line) {
        const qsizetype begin = line == from.line ? from.column : 0;
        const qsizetype end = line == to.line ? to.column : LineLength(line);
        Copy(LineStart(line) + begin, end - begin, out);
        out += end - begin;
        if (line < to.line)
            *out++ = u'\n';
    }
    return text;
}

char16_t TLogStore::At(qint64 offset) const {
    return blocks_[size_t(offset >> kBlockShift)][size_t(offset & (kBlockChars - 1))];
}

void TLogStore::Copy(qint64 offset, qsizetype count, char16_t* out) const {
    while (count > 0) {
        const qsizetype inBlock = qsizetype(offset & (kBlockChars - 1));
        const qsizetype take = std::min(count, kBlockChars - inBlock);
        std::memcpy(out, blocks_[size_t(offset >> kBlockShift)].get() + inBlock,
                    size_t(take) * sizeof(char16_t));
        offset += take;
        out += take;
        count -= take;
    }
}

QString TLogStore::Mid(qint64 offset, qsizetype count) const {
    count = std::max<qsizetype>(0, std::min<qint64>(count, length_ - offset));
    QString text(count, Qt::Uninitialized);
    Copy(offset, count, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

size_t TLogStore::MemoryUsed() const {
    return blocks_.size() * kBlockBytes + blocks_.capacity() * sizeof(blocks_[0]) +
           starts_.MemoryUsed();
}

// ---- TLogRows ----

TLogRows::TLogRows(const TLogStore& store) : store_(store) {}

qsizetype TLogRows::RowsFor(qsizetype length) const {
    return length <= columns_ ? 1 : (length + columns_ - 1) / columns_;
}

void TLogRows::Reset() {
    std::vector<TGroup>().swap(groups_);
    lines_ = 0;
    lastLength_ = 0;
}

void TLogRows::Sync() {
    const qsizetype count = store_.LineCount();
    if (count < lines_)
        Reset();
    if (lines_ > 0) {
        const qsizetype length = store_.LineLength(lines_ - 1);
        TGroup& group = groups_.back();
        group.rows += RowsFor(length) - RowsFor(lastLength_);
        group.longest = std::max(group.longest, length);
    }
    for (qsizetype line = lines_; line < count; ++line)
        AccountLine(line, store_.LineLength(line));
    lines_ = count;
    lastLength_ = count > 0 ? store_.LineLength(count - 1) : 0;
}

void TLogRows::AccountLine(qsizetype line, qsizetype length) {
    if (size_t(line >> TLineStarts::kGroupShift) == groups_.size()) {
        const qint64 firstRow = groups_.empty() ? 0 : groups_.back().firstRow + groups_.back().rows;
        groups_.push_back({firstRow, 0, 0});
    }
    TGroup& group = groups_.back();
    group.rows += RowsFor(length);
    group.longest = std::max(group.longest, length);
}

void TLogRows::SetColumns(qsizetype columns) {
    columns = std::max<qsizetype>(1, columns);
    if (columns == columns_)
        return;
    columns_ = columns;
    for (size_t group = 0; group < groups_.size(); ++group)
        RecountGroup(qsizetype(group));
}

// Lines no longer than a row take one row each, so most groups recount without looking at
// their lines.
void TLogRows::RecountGroup(qsizetype index) {
    TGroup& group = groups_[size_t(index)];
    group.firstRow =
        index == 0 ? 0 : groups_[size_t(index - 1)].firstRow + groups_[size_t(index - 1)].rows;
    const qsizetype first = index << TLineStarts::kGroupShift;
    const qsizetype end = std::min(lines_, first + TLineStarts::kGroupLines);
    if (group.longest <= columns_) {
        group.rows = end - first;
        return;
    }
    group.rows = 0;
    for (qsizetype line = first; line < end; ++line)
        group.rows += RowsOf(line);
}

qint64 TLogRows::Count() const {
    return groups_.empty() ? 0 : groups_.back().firstRow + groups_.back().rows;
}

qint64 TLogRows::FirstRowOf(qsizetype line) const {
    if (line >= lines_)
        return Count();
    const TGroup& group = groups_[size_t(line >> TLineStarts::kGroupShift)];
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
    index = std::clamp<qint64>(index, 0, Count() - 1);
    const qsizetype groupIndex = GroupOf(index);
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

// ---- Visible text ----

static bool ShownAsDot(char16_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

void MakeLogTextVisible(char16_t* chars, qsizetype count) {
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = chars[i];
        if (ShownAsDot(c))
            chars[i] = u'\u00B7';
        else if (c >= 0xD800 && c <= 0xDFFF)
            chars[i] = u'\uFFFD';
    }
}

QString LogVisibleText(QStringView text) {
    QString visible = text.toString();
    MakeLogTextVisible(reinterpret_cast<char16_t*>(visible.data()), visible.size());
    return visible;
}
