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
    if (base_)
        munmap(base_, reserved_);
}

void TLogArena::Append(const void* bytes, size_t count) {
    if (count == 0)
        return;
    std::memcpy(Reserve(count), bytes, count);
    Commit(count);
}

unsigned char* TLogArena::Reserve(size_t count) {
    if (size_ + count > committed_)
        Grow(size_ + count);
    return base_ + size_;
}

void TLogArena::Grow(size_t needed) {
    if (!base_) {
        for (size_t size = kLargestReservation; size >= kSmallestReservation; size /= 2) {
            void* memory =
                mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (memory != MAP_FAILED) {
                base_ = static_cast<unsigned char*>(memory);
                reserved_ = size;
                break;
            }
        }
        if (!base_)
            throw std::bad_alloc();
    }
    if (needed > reserved_)
        throw std::bad_alloc();
    const size_t target =
        std::min(reserved_, (needed + kCommitStep - 1) / kCommitStep * kCommitStep);
    unsigned char* from = base_ + committed_;
    const size_t length = target - committed_;
    if (mprotect(from, length, PROT_READ | PROT_WRITE) != 0)
        throw std::bad_alloc();
    // Large pages make the first write into fresh memory far cheaper; without them it
    // still works.
    madvise(from, length, MADV_HUGEPAGE);
    committed_ = target;
}

// The memory goes back to the system at once; the address space stays reserved.
void TLogArena::Clear() {
    if (base_ && committed_ > 0) {
        madvise(base_, committed_, MADV_DONTNEED);
        mprotect(base_, committed_, PROT_NONE);
    }
    committed_ = 0;
    size_ = 0;
}
