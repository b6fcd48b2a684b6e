// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogArena.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Address space only: nothing is committed or counted against the system until mapped. So
// large that the window moves (MoveWindowDown) only after terabytes have passed through.
constexpr size_t kLargestReservation = size_t(1) << 40;
constexpr size_t kSmallestReservation = size_t(1) << 30;
// Appends of at least this much are written to the file rather than through the map: a
// page made writable through the map stays in this process's memory until its segment is
// full, and received data in pieces of a few kilobytes would bring the whole segment in.
constexpr size_t kWriteThrough = 256;
// Made writable at a time for small appends.
constexpr qint64 kPopulateAhead = qint64(256) << 10;
// The most a cleared arena keeps of its first segment.
constexpr qint64 kKeptOnClear = qint64(1) << 20;

void* Placeholder(void* at, size_t length) {
    return mmap(at, length, PROT_NONE,
                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | (at ? MAP_FIXED : 0), -1, 0);
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A file nobody can open by name: O_TMPFILE where the file system has it, else a name that
// is gone again before anything is written.
int OpenUnlinkedFile(const std::string& folder) {
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    std::string name = folder + "/telyolu-log-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        unlink(name.c_str());
    return fd;
}

} // namespace

TLogArena::TLogArena() = default;

TLogArena::~TLogArena() {
    ReleaseAll();
}

std::vector<std::string> TLogArena::CacheFolders() {
    std::vector<std::string> folders;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && cache[0] == '/')
        folders.emplace_back(cache);
    else if (home && home[0] == '/')
        folders.push_back(std::string(home) + "/.cache");
    folders.emplace_back("/var/tmp");
    return folders;
}

void TLogArena::MeasureFreeSpace() {
    struct statvfs disk {};
    if (fstatvfs(FFile, &disk) == 0)
        FFreeAtStart = (unsigned long long)disk.f_bavail * disk.f_frsize;
}

void TLogArena::SetSegmentSize(size_t bytes) {
    size_t size = kSmallestSegment;
    while (size < bytes && size < (size_t(1) << 32))
        size *= 2;
    if (size == FSegment)
        return;
    // A segment kept by Clear goes now; one with bytes in it stays.
    if (FEnd == 0 && FSegments.size() == 1)
        ReleaseSegments();
    if (FSegments.empty())
        FSegment = size;
}

void TLogArena::OpenFile() {
    FFileTried = true;
    for (const std::string& folder : CacheFolders()) {
        if (!IsDirectory(folder))
            mkdir(folder.c_str(), 0700);
        const int fd = OpenUnlinkedFile(folder);
        if (fd < 0)
            continue;
        FFile = fd;
        MeasureFreeSpace();
        return;
    }
}

void TLogArena::ReserveWindow() {
    for (size_t size = kLargestReservation; size >= kSmallestReservation; size /= 2) {
        void* memory = Placeholder(nullptr, size);
        if (memory != MAP_FAILED) {
            FBase = static_cast<unsigned char*>(memory);
            FReserved = size;
            return;
        }
    }
    throw std::bad_alloc();
}

// Large appends go to the file by write(): written through the map, each fresh page would
// first be read (as zeros) and then written over, which costs several times the copy.
void TLogArena::Append(const void* bytes, size_t count) {
    if (count == 0)
        return;
    unsigned char* to = Reserve(count);
    if (count >= kWriteThrough && WriteToFile(bytes, count)) {
        Commit(count);
        return;
    }
    if (FEnd + qint64(count) > FPopulatedEnd)
        PopulateAhead(FEnd + qint64(count));
    std::memcpy(to, bytes, count);
    Commit(count);
}

// Small appends (line starts, the log's own lines, slow data) are copied through the map:
// each fresh page of the file would fault on its first write, and a fault costs many times
// what the page holds. The pages ahead are made writable together instead.
void TLogArena::PopulateAhead(qint64 end) {
    const qint64 page = qint64(kSmallestSegment);
    const qint64 from = std::max(FPopulatedEnd, FEnd / page * page);
    const qint64 to =
        std::min(MappedEnd(), std::max(end, FEnd + kPopulateAhead) / page * page + page);
    if (to > from && madvise(At(from), size_t(to - from), MADV_POPULATE_WRITE) == 0)
        FPopulatedEnd = to;
    else
        FPopulatedEnd = std::max(FPopulatedEnd, end);
}

// Writes the bytes at the end into the segments' places in the file; false when any part
// of them lives in memory or the write fails, for the caller to copy them instead.
bool TLogArena::WriteToFile(const void* bytes, size_t count) {
    const auto* from = static_cast<const unsigned char*>(bytes);
    qint64 offset = FEnd;
    for (size_t left = count; left > 0;) {
        const qint64 segment = offset / qint64(FSegment);
        const qint64 inside = offset - segment * qint64(FSegment);
        const qint64 slot = FSegments[size_t(segment - FFirstSegment)].slot;
        const size_t piece = std::min(left, size_t(qint64(FSegment) - inside));
        if (slot < 0 ||
            pwrite(FFile, from, piece, slot * qint64(FSegment) + inside) != ssize_t(piece))
            return false;
        from += piece;
        offset += qint64(piece);
        left -= piece;
    }
    return true;
}

unsigned char* TLogArena::Reserve(size_t count) {
    if (FSegments.empty())
        FFirstSegment = FEnd / qint64(FSegment);
    while (FEnd + qint64(count) > MappedEnd())
        AddSegment();
    return At(FEnd);
}

unsigned char* TLogArena::SegmentAddress(size_t index) const {
    return FBase + ((FFirstSegment + qint64(index)) * qint64(FSegment) - FWindow);
}

void TLogArena::AddSegment() {
    if (!FBase)
        ReserveWindow();
    if (!FFileTried)
        OpenFile();
    const size_t index = FSegments.size();
    if (SegmentAddress(index) + FSegment > FBase + FReserved)
        MoveWindowDown();
    if (SegmentAddress(index) + FSegment > FBase + FReserved)
        throw std::bad_alloc();
    TSegment segment;
    if (FFile >= 0) {
        segment.slot = TakeSlot();
        // Blocks reserved now cannot run out later, when a write through the map would
        // have no way to fail but a signal.
        const int error = posix_fallocate(FFile, segment.slot * qint64(FSegment), qint64(FSegment));
        if (error != 0) {
            FFreeSlots.push_back(segment.slot);
            segment.slot = -1;
            FDiskFull = true;
        }
    }
    FSegments.push_back(segment);
    MapSegment(index, segment.slot >= 0);
    if (index > 0)
        FinishSegment(index - 1);
}

void TLogArena::MapSegment(size_t index, bool onDisk) {
    void* at = SegmentAddress(index);
    void* mapped = onDisk ? mmap(at, FSegment, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED,
                                 FFile, FSegments[index].slot * qint64(FSegment))
                          : mmap(at, FSegment, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    // A fault on a fresh page of the file would read ahead (and zero) many pages past it
    // that the log has not reached yet; the page faulted in is all it needs.
    if (onDisk)
        madvise(mapped, FSegment, MADV_RANDOM);
}

qint64 TLogArena::TakeSlot() {
    if (FFreeSlots.empty())
        return FSlots++;
    const qint64 slot = FFreeSlots.back();
    FFreeSlots.pop_back();
    return slot;
}

// A full segment is not written again: its pages leave this process's memory, and its
// writing back starts now rather than all at once when the kernel runs short. The one
// before it has mostly been written back by now: its pages leave the page cache too, so
// that a log of many gigabytes does not fill the memory with them and make every later
// append wait for the kernel to reclaim pages (pages still being written stay).
void TLogArena::FinishSegment(size_t index) {
    const TSegment& segment = FSegments[index];
    if (segment.slot < 0)
        return;
    madvise(SegmentAddress(index), FSegment, MADV_DONTNEED);
    // Read again only by a scroll, a find or a save, from its start on: read ahead then.
    madvise(SegmentAddress(index), FSegment, MADV_NORMAL);
    sync_file_range(FFile, segment.slot * qint64(FSegment), qint64(FSegment),
                    SYNC_FILE_RANGE_WRITE);
    if (index == 0 || FSegments[index - 1].slot < 0)
        return;
    posix_fadvise(FFile, FSegments[index - 1].slot * qint64(FSegment), qint64(FSegment),
                  POSIX_FADV_DONTNEED);
}

void TLogArena::ReleaseMemory() {
    for (size_t index = 0; index + 1 < FSegments.size(); ++index)
        if (FSegments[index].slot >= 0)
            madvise(SegmentAddress(index), FSegment, MADV_DONTNEED);
}

void TLogArena::FreeSegment(const TSegment& segment, unsigned char* at) {
    if (Placeholder(at, FSegment) == MAP_FAILED)
        throw std::bad_alloc();
    if (segment.slot < 0)
        return;
    fallocate(FFile, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, segment.slot * qint64(FSegment),
              qint64(FSegment));
    FFreeSlots.push_back(segment.slot);
}

void TLogArena::DropBefore(qint64 offset) {
    offset = std::clamp(offset, FBegin, FEnd);
    FBegin = offset;
    size_t gone = 0;
    while (gone < FSegments.size() &&
           (FFirstSegment + qint64(gone) + 1) * qint64(FSegment) <= offset) {
        FreeSegment(FSegments[gone], SegmentAddress(gone));
        ++gone;
    }
    FSegments.erase(FSegments.begin(), FSegments.begin() + std::ptrdiff_t(gone));
    FFirstSegment += qint64(gone);
}

// The window of address space has reached its end while its start holds only dropped
// segments: the kept ones move down to its start. File segments are simply mapped again;
// those in memory are moved with their pages.
void TLogArena::MoveWindowDown() {
    const qint64 window = FFirstSegment * qint64(FSegment);
    if (window == FWindow)
        return;
    const qint64 shift = window - FWindow;
    for (size_t index = 0; index < FSegments.size(); ++index) {
        unsigned char* from = SegmentAddress(index);
        unsigned char* to = from - shift;
        if (FSegments[index].slot >= 0) {
            FWindow = window;
            MapSegment(index, true);
            FWindow = window - shift;
        } else if (mremap(from, FSegment, FSegment, MREMAP_MAYMOVE | MREMAP_FIXED, to) ==
                   MAP_FAILED) {
            throw std::bad_alloc();
        }
        if (Placeholder(from, FSegment) == MAP_FAILED)
            throw std::bad_alloc();
    }
    FWindow = window;
}

bool TLogArena::TakeDiskFull() {
    const bool full = FDiskFull;
    FDiskFull = false;
    return full;
}

// The disk blocks and the memory go back to the system; the file and the reserved address
// space stay for what comes next, so a log cleared often (a user's "Temizle", or every
// input of a fuzzer) makes neither again. A log that never grew past the start of its first
// segment keeps that segment as it is: giving back a few pages would cost more system calls
// than the log's whole life did.
void TLogArena::Clear() {
    if (KeepsFirstSegmentOnClear()) {
        FWindow = FBegin = FEnd = 0;
        FFirstSegment = 0;
        FDiskFull = false;
        return;
    }
    ReleaseSegments();
}

bool TLogArena::KeepsFirstSegmentOnClear() const {
    return FSegments.size() == 1 && FFirstSegment * qint64(FSegment) == FWindow &&
           FSegments[0].slot == 0 && FSlots == 1 && FFreeSlots.empty() &&
           FEnd - FWindow <= kKeptOnClear;
}

void TLogArena::ReleaseSegments() {
    if (FBase && !FSegments.empty() &&
        Placeholder(SegmentAddress(0), FSegments.size() * FSegment) == MAP_FAILED)
        ReleaseAll();
    if (FFile >= 0 && ftruncate(FFile, 0) != 0)
        ReleaseAll();
    if (FFile >= 0)
        MeasureFreeSpace();
    FWindow = FBegin = FEnd = FPopulatedEnd = 0;
    FSegments.clear();
    FFirstSegment = 0;
    FFreeSlots.clear();
    FSlots = 0;
    FDiskFull = false;
}

void TLogArena::ReleaseAll() {
    if (FBase)
        munmap(FBase, FReserved);
    if (FFile >= 0)
        close(FFile);
    FBase = nullptr;
    FReserved = 0;
    FFile = -1;
    FFileTried = false;
}
