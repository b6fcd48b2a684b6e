// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LineStarts.h"

#include <algorithm>

namespace {

// Eight bytes a line: 8 MiB segments hold a million lines each.
constexpr size_t kSegment = size_t(8) << 20;

} // namespace

TLineStarts::TLineStarts() {
    FStarts.SetSegmentSize(kSegment);
}

qsizetype TLineStarts::LineAt(qint64 byte) const {
    const auto after = std::upper_bound(FStarts.begin(), FStarts.end(), byte);
    return std::max<qsizetype>(0, qsizetype(after - FStarts.begin()) - 1);
}

void TLineStarts::DropFront(qsizetype lines, qint64 firstStart) {
    lines = std::min(lines, Count());
    FStarts.DropFront(size_t(lines));
    // Dropped lines still count toward absolute numbers, so groups keyed by them stay where they
    // were.
    FFirstNumber += lines;
    // The new first line may begin later than its stored start when the cut fell inside it.
    if (Count() > 0)
        FStarts[0] = firstStart;
}

void TLineStarts::Clear() {
    FStarts.Clear();
    FFirstNumber = 0;
}
