// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An append-only run of bytes kept in a file, mapped so that the kernel pages it in and out:
// the memory a log holds stays flat however long it grows, and what it keeps on disk is
// bounded by dropping its oldest part.
//
// Places are absolute offsets that keep growing for the life of the arena (a drop does not
// renumber them). The bytes live in fixed-size segments, each mapped at its place in one
// reserved range of address space, so the kept bytes read as one contiguous block; a
// segment's disk blocks are reserved before anything is written into it, so a full disk is
// an error return, never a signal. The file is created already unlinked in the cache folder
// ($XDG_CACHE_HOME, ~/.cache, else /var/tmp): nothing of it outlives the program, however
// it ends. A segment the disk cannot hold is taken from memory instead and the arena says
// so (DiskFull), for its owner to drop the oldest part; without a usable folder at all it
// works in memory only.

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class TLogArena {
public:
    static constexpr size_t kDefaultSegment = size_t(64) << 20;
    static constexpr size_t kSmallestSegment = size_t(64) << 10;

    TLogArena();
    ~TLogArena();
    TLogArena(const TLogArena&) = delete;
    TLogArena& operator=(const TLogArena&) = delete;

    // Segments made from now on (until Clear) have this size: a power of two, at least
    // kSmallestSegment. Only an empty arena takes a new size.
    void SetSegmentSize(size_t bytes);
    size_t SegmentSize() const { return FSegment; }

    void Append(const void* bytes, size_t count);
    // The same for a few bytes of a known size (an index entry): copied in place while the
    // mapped segments have room, without a call.
    template <size_t Count> void AppendSmall(const void* bytes) {
        if (FEnd + qint64(Count) > FPopulatedEnd)
            return Append(bytes, Count);
        std::memcpy(At(FEnd), bytes, Count);
        FEnd += qint64(Count);
    }
    // Room for count more bytes at the end, to be filled and then kept with Commit.
    unsigned char* Reserve(size_t count);
    void Commit(size_t count) { FEnd += qint64(count); }
    // Forgets every byte and gives their disk blocks and memory back; an arena that held at
    // most a megabyte keeps its one segment for what comes next.
    void Clear();

    // Kept bytes are [Begin, End).
    qint64 Begin() const { return FBegin; }
    qint64 End() const { return FEnd; }
    size_t Size() const { return size_t(FEnd - FBegin); }
    const unsigned char* At(qint64 offset) const { return FBase + (offset - FWindow); }
    unsigned char* At(qint64 offset) { return FBase + (offset - FWindow); }
    unsigned char operator[](qint64 offset) const { return *At(offset); }

    // Forgets the bytes before offset; whole segments below it go back to the disk.
    void DropBefore(qint64 offset);
    // Gives back the memory of pages that were read or written, but for the segment being
    // filled; what they hold stays on disk.
    void ReleaseMemory();

    // Bytes held on disk and in memory for the kept segments.
    size_t Committed() const { return FSegments.size() * FSegment; }
    // A segment had to be taken from memory because the disk was full; cleared by reading.
    bool TakeDiskFull();
    // Whether the bytes are on disk, and the free space of its file system when the file
    // was made (0 without a file).
    bool OnDisk() const { return FFile >= 0; }
    // Makes the file now (it is made at the first append otherwise), to learn its free space.
    void Open() {
        if (!FFileTried)
            OpenFile();
    }
    unsigned long long FreeSpaceAtStart() const { return FFreeAtStart; }
    // The folder the file goes to: $XDG_CACHE_HOME, else ~/.cache, else /var/tmp.
    static std::vector<std::string> CacheFolders();

private:
    struct TSegment {
        qint64 slot = -1; // place in the file; -1: in memory
    };
    void OpenFile();
    void MeasureFreeSpace();
    void ReleaseAll();
    void ReleaseSegments();
    bool KeepsFirstSegmentOnClear() const;
    bool WriteToFile(const void* bytes, size_t count);
    void ReserveWindow();
    void AddSegment();
    void MapSegment(size_t index, bool onDisk);
    void FreeSegment(const TSegment& segment, unsigned char* at);
    void MoveWindowDown();
    void FinishSegment(size_t index);
    unsigned char* SegmentAddress(size_t index) const;
    qint64 MappedEnd() const {
        return (FFirstSegment + qint64(FSegments.size())) * qint64(FSegment);
    }
    qint64 TakeSlot();
    void PopulateAhead(qint64 end);

    unsigned char* FBase = nullptr;
    size_t FReserved = 0;
    size_t FSegment = kDefaultSegment;
    // Absolute offset of the byte at FBase; a multiple of the segment size.
    qint64 FWindow = 0;
    qint64 FBegin = 0;
    qint64 FEnd = 0;
    // Pages up to here are mapped writable already: small appends are copied there directly.
    qint64 FPopulatedEnd = 0;
    // Segments from the one holding FBegin onwards.
    std::vector<TSegment> FSegments;
    qint64 FFirstSegment = 0;
    std::vector<qint64> FFreeSlots;
    qint64 FSlots = 0;
    int FFile = -1;
    bool FFileTried = false;
    bool FDiskFull = false;
    unsigned long long FFreeAtStart = 0;
};

// A growing array of plain values on a TLogArena: appended at the end, dropped at the front,
// indexed from the first kept one.
template <typename T> class TLogArenaArray {
public:
    void SetSegmentSize(size_t bytes) { FArena.SetSegmentSize(bytes); }
    void Push(const T& value) { FArena.AppendSmall<sizeof(T)>(&value); }
    size_t Size() const { return FArena.Size() / sizeof(T); }
    bool Empty() const { return FArena.Size() == 0; }
    const T* Data() const { return reinterpret_cast<const T*>(FArena.At(FArena.Begin())); }
    T* Data() { return reinterpret_cast<T*>(FArena.At(FArena.Begin())); }
    const T& operator[](size_t index) const { return Data()[index]; }
    T& operator[](size_t index) { return Data()[index]; }
    const T& Back() const { return Data()[Size() - 1]; }
    T& Back() { return Data()[Size() - 1]; }
    const T* begin() const { return Data(); }
    const T* end() const { return Data() + Size(); }
    void DropFront(size_t count) { FArena.DropBefore(FArena.Begin() + qint64(count * sizeof(T))); }
    void Clear() { FArena.Clear(); }
    size_t Committed() const { return FArena.Committed(); }
    void ReleaseMemory() { FArena.ReleaseMemory(); }
    bool TakeDiskFull() { return FArena.TakeDiskFull(); }

private:
    TLogArena FArena;
};
