// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LineStarts.h"

#include <limits>

// Moves the group's offsets to a wider type once one no longer fits; each group does this
// at most twice, and only groups spanning 64 KB need it at all.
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

// Writes the offset at index, which is either the next one or the last one there is.
void TLineStarts::TGroup::Put(size_t index, qint64 offset) {
    Widen(offset);
    auto put = [index, offset](auto& offsets) {
        using T = typename std::decay_t<decltype(offsets)>::value_type;
        if (index == offsets.size())
            offsets.push_back(T(offset));
        else
            offsets[index] = T(offset);
    };
    if (width == 2)
        put(narrow);
    else if (width == 4)
        put(wide);
    else
        put(full);
}

void TLineStarts::Push(qint64 start) {
    const size_t index = size_t(FCount & (kGroupLines - 1));
    if (index == 0) {
        TGroup& fresh = FGroups.emplace_back();
        fresh.base = start;
        fresh.narrow.reserve(kGroupLines);
    }
    TGroup& group = FGroups.back();
    group.Put(index, start - group.base);
    ++FCount;
}

void TLineStarts::SetLast(qint64 start) {
    const size_t index = size_t((FCount - 1) & (kGroupLines - 1));
    TGroup& group = FGroups.back();
    if (index == 0)
        group.base = start;
    group.Put(index, start - group.base);
}

qint64 TLineStarts::At(qsizetype line) const {
    const TGroup& group = FGroups[size_t(line >> kGroupShift)];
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
    std::vector<TGroup>().swap(FGroups);
    FCount = 0;
}

size_t TLineStarts::MemoryUsed() const {
    size_t bytes = FGroups.capacity() * sizeof(TGroup);
    for (const TGroup& group : FGroups)
        bytes += group.narrow.capacity() * sizeof(quint16) +
                 group.wide.capacity() * sizeof(quint32) + group.full.capacity() * sizeof(qint64);
    return bytes;
}
