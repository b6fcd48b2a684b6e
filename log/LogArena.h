// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One contiguous, append-only run of bytes that can grow to a very large size without ever
// being copied: address space is reserved once and committed in steps as the log grows, so
// a pointer to any stored byte stays valid until Clear.

#include <cstddef>
#include <cstdint>

class TLogArena {
public:
    TLogArena();
    ~TLogArena();
    TLogArena(const TLogArena&) = delete;
    TLogArena& operator=(const TLogArena&) = delete;

    // Appends the bytes; throws std::bad_alloc when the system gives no more memory.
    void Append(const void* bytes, size_t count);
    // Room for count more bytes at the end, to be filled and then kept with Commit.
    unsigned char* Reserve(size_t count);
    void Commit(size_t count) { FSize += count; }
    void Clear();

    size_t Size() const { return FSize; }
    const unsigned char* Data() const { return FBase; }
    unsigned char operator[](size_t offset) const { return FBase[offset]; }
    // Memory the arena holds from the system now.
    size_t Committed() const { return FCommitted; }

private:
    void Grow(size_t needed);

    unsigned char* FBase = nullptr;
    size_t FReserved = 0;
    size_t FCommitted = 0;
    size_t FSize = 0;
};
