// SPDX-License-Identifier: GPL-3.0-or-later
// The log's size limit: what is dropped at its front when the limit is reached or the disk
// runs full, and how the store stays one piece after it.

#include "log/LogStore.h"

#include <algorithm>
#include <bit>
#include <unistd.h>

namespace {

// Segments are a sixteenth of the limit, within these bounds: large enough that growing
// costs one call per many megabytes, small enough that a small limit still drops in steps.
constexpr size_t kLargestSegment = size_t(64) << 20;
constexpr size_t kLargestIndexSegment = size_t(8) << 20;
constexpr qint64 kStepsInLimit = 16;
// A limit the address space of an arena holds with room to spare.
constexpr qint64 kLargestLimit = qint64(512) << 30;

qint64 MemoryLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize / 4 : qint64(1) << 30;
}

} // namespace

void TLogStore::SetLimit(qint64 bytes) {
    FLimit = std::clamp<qint64>(bytes, 0, kLargestLimit);
}

qint64 TLogStore::Limit() const {
    if (FLimit > 0)
        return FLimit;
    if (!FArena.OnDisk())
        return std::min(kLargestAutoLimit, MemoryLimit());
    return std::min<qint64>(kLargestAutoLimit, qint64(FArena.FreeSpaceAtStart() / 2));
}

qint64 TLogStore::DropStep() const {
    return std::max<qint64>(Limit() / kStepsInLimit, qint64(FArena.SegmentSize()));
}

// The file is made at the first append, when the limit (and with it the size of the
// segments) is known.
void TLogStore::PrepareArenas() {
    if (FPrepared)
        return;
    FPrepared = true;
    FArena.Open();
    const size_t wanted = size_t(std::max<qint64>(1, Limit() / kStepsInLimit));
    const size_t segment = std::min(kLargestSegment, std::bit_floor(wanted));
    FArena.SetSegmentSize(segment);
    FStarts.SetSegmentSize(std::min(segment, kLargestIndexSegment));
    FStretches.SetSegmentSize(std::min(segment, kLargestIndexSegment));
}

void TLogStore::MakeRoom(qint64 bytes) {
    PrepareArenas();
    const qint64 over = StoredBytes() + bytes - Limit();
    if (over > 0 && LineCount() > 0)
        DropOldest(std::max(over, DropStep()));
}

// A segment the disk could not hold was taken from memory: the oldest part goes, so that
// the next one finds room on the disk again.
void TLogStore::DropIfDiskFull() {
    const bool bytes = FArena.TakeDiskFull();
    const bool starts = FStarts.TakeDiskFull();
    const bool stretches = FStretches.TakeDiskFull();
    if (bytes || starts || stretches)
        DropOldest(DropStep(), true);
}

qsizetype TLogStore::DropOldest(qint64 bytes, bool diskFull) {
    if (LineCount() == 0 || bytes <= 0)
        return 0;
    const qint64 begin = FArena.Begin();
    const TCut cut = CutFor(std::min(begin + bytes, FArena.End()), bytes);
    const qsizetype columns = qsizetype(UnitOf(cut.byte) - LineFirstUnit(cut.line));
    FDroppedChars = CharsBefore(cut.line) + columns;
    DropStretchesBefore(cut.byte);
    FStarts.DropFront(cut.line, cut.byte);
    FRecentFirst = std::max(FRecentFirst, FStarts.FirstNumber() + 1);
    FArena.DropBefore(cut.byte);
    DropGroupChars();
    NoteDrop({cut.line, columns, cut.byte - begin, diskFull});
    return cut.line;
}

// Where the log will begin: at the first line that starts at or after the target, unless
// that is more than a step further, where the line holding the target loses its front.
TLogStore::TCut TLogStore::CutFor(qint64 target, qint64 bytes) const {
    const qsizetype line = FStarts.LineAt(target);
    const qint64 start = FStarts.At(line);
    if (start == target)
        return {line, start};
    if (line + 1 < LineCount()) {
        const qint64 next = FStarts.At(line + 1);
        if (next - target <= bytes || target >= next - BreakBefore(next, start))
            return {line + 1, next};
    }
    // A dump line is never cut inside: its offset and frame belong to its start.
    if (FStretches[StretchAt(target)].form == TForm::Dump)
        return {line, start};
    return {line, AlignedInStretch(target)};
}

// A byte offset on a unit's first byte: UTF-16 text is never cut inside a character unit.
qint64 TLogStore::AlignedInStretch(qint64 byte) const {
    const TStretch& s = FStretches[StretchAt(byte)];
    if (s.form == TForm::Utf16 && (byte - s.byte) % 2 != 0)
        return std::min(byte + 1, FArena.End());
    return byte;
}

// Characters stored before a line since the last Clear: from the record of its group, or
// from the first line kept when the group began before it.
qint64 TLogStore::CharsBefore(qsizetype line) const {
    const qint64 first = FStarts.FirstNumber();
    const qint64 group = (first + line) >> TLineStarts::kGroupShift;
    const qint64 groupStart = group << TLineStarts::kGroupShift;
    qint64 chars = FDroppedChars;
    qsizetype from = 0;
    if (groupStart > first) {
        chars = FGroupChars[size_t(group - FFirstGroup)];
        from = qsizetype(groupStart - first);
    }
    for (qsizetype before = from; before < line; ++before)
        chars += LineLength(before);
    return chars;
}

// The stretch that holds the cut begins there now.
void TLogStore::DropStretchesBefore(qint64 byte) {
    // A log of empty lines only has no stretch.
    if (FStretches.Empty())
        return;
    const size_t index = StretchAt(byte);
    const qint64 unit = UnitOf(byte);
    const qint64 into = byte - FStretches[index].byte;
    FStretches.DropFront(index);
    FStretches[0].byte = byte;
    FStretches[0].unit = unit;
    FStretches[0].stream += into;
}

void TLogStore::DropGroupChars() {
    const qint64 firstGroup = FStarts.FirstNumber() >> TLineStarts::kGroupShift;
    const qint64 gone = std::min<qint64>(firstGroup - FFirstGroup, qint64(FGroupChars.size()));
    FGroupChars.erase(FGroupChars.begin(), FGroupChars.begin() + std::ptrdiff_t(gone));
    FFirstGroup += gone;
}

// Two drops before anyone asked read as one: lines add up, and the columns are those of
// the line that is first now.
void TLogStore::NoteDrop(const TLogDrop& drop) {
    FDrop.columns = drop.lines > 0 ? drop.columns : FDrop.columns + drop.columns;
    FDrop.lines += drop.lines;
    FDrop.bytes += drop.bytes;
    FDrop.diskFull = FDrop.diskFull || drop.diskFull;
}

TLogDrop TLogStore::TakeDrop() {
    const TLogDrop drop = FDrop;
    FDrop = {};
    return drop;
}

void TLogStore::ReleaseMemory() {
    FArena.ReleaseMemory();
    FStarts.ReleaseMemory();
    FStretches.ReleaseMemory();
}
