// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogArena.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

// Address space only: nothing is committed or counted against the system until used.
constexpr size_t kLargestReservation = size_t(1) << 38; // 256 GiB
constexpr size_t kSmallestReservation = size_t(1) << 30;
// Committed in steps of this much; big enough that growing costs one call per few MB.
constexpr size_t kCommitStep = size_t(1) << 20;

} // namespace

TLogArena::TLogArena() = default;

TLogArena::~TLogArena() {
    if (FBase)
        munmap(FBase, FReserved);
}

void TLogArena::Append(const void* bytes, size_t count) {
    if (count == 0)
        return;
    std::memcpy(Reserve(count), bytes, count);
    Commit(count);
}

unsigned char* TLogArena::Reserve(size_t count) {
    if (FSize + count > FCommitted)
        Grow(FSize + count);
    return FBase + FSize;
}

void TLogArena::Grow(size_t needed) {
    if (!FBase) {
        for (size_t size = kLargestReservation; size >= kSmallestReservation; size /= 2) {
            void* memory =
                mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (memory != MAP_FAILED) {
                FBase = static_cast<unsigned char*>(memory);
                FReserved = size;
                break;
            }
        }
        if (!FBase)
            throw std::bad_alloc();
    }
    if (needed > FReserved)
        throw std::bad_alloc();
    const size_t target =
        std::min(FReserved, (needed + kCommitStep - 1) / kCommitStep * kCommitStep);
    unsigned char* from = FBase + FCommitted;
    const size_t length = target - FCommitted;
    if (mprotect(from, length, PROT_READ | PROT_WRITE) != 0)
        throw std::bad_alloc();
    // Large pages make the first write into fresh memory far cheaper; without them it
    // still works.
    madvise(from, length, MADV_HUGEPAGE);
    FCommitted = target;
}

// The memory goes back to the system at once; the address space stays reserved.
void TLogArena::Clear() {
    if (FBase && FCommitted > 0) {
        madvise(FBase, FCommitted, MADV_DONTNEED);
        mprotect(FBase, FCommitted, PROT_NONE);
    }
    FCommitted = 0;
    FSize = 0;
}
