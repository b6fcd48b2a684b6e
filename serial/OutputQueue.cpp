// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/OutputQueue.h"

#include <algorithm>
#include <cerrno>

// Bytes go straight to the device only when nothing is queued; otherwise everything is appended,
// so the output never changes order. EAGAIN and EINTR count as nothing written, so all of it is
// queued. Example: 100 bytes on an empty queue, the device takes 40: Written is 40, Started is
// true, and 60 bytes are queued.
TOutputQueue::TWriteResult TOutputQueue::WriteOrQueue(TSerialDevice& device, const char* data,
                                                      size_t count) {
    TWriteResult result;
    std::lock_guard lock(FMutex);
    if (FBlocks.empty()) {
        ssize_t n = device.Write(data, count);
        if (n > 0)
            result.Written = size_t(n);
        else if (n < 0 && n != -EAGAIN && n != -EINTR) {
            result.Error = int(-n);
            return result;
        }
        result.Started = result.Written < count;
    }
    Append(data + result.Written, count - result.Written);
    return result;
}

void TOutputQueue::Append(const char* data, size_t count) {
    FSize += count;
    while (count > 0) {
        // A new block is started while fewer than two exist, so the front block that Flush writes
        // from is never grown. Example: 10 bytes make block A, a later 5 bytes start block B, and
        // a following 3 bytes also go into B.
        if (FBlocks.size() < 2 || FBlocks.back().size() >= BlockSize) {
            FBlocks.emplace_back();
            FBlocks.back().reserve(BlockSize);
        }
        std::vector<char>& block = FBlocks.back();
        // Room left in the back block. Example: 65000 bytes in it and 1000 to add: 536 fit, and
        // the remaining 464 start a new block.
        const size_t piece = std::min(count, BlockSize - std::min(block.size(), BlockSize));
        block.insert(block.end(), data, data + piece);
        data += piece;
        count -= piece;
    }
}

// The pointer and length are taken under the lock, but the write runs without it. The front block
// is never appended to, so both stay valid.
int TOutputQueue::Flush(TSerialDevice& device) {
    for (;;) {
        const char* data;
        size_t size;
        {
            std::lock_guard lock(FMutex);
            if (FBlocks.empty())
                return 0;
            data = FBlocks.front().data() + FFrontOffset;
            size = FBlocks.front().size() - FFrontOffset;
        }
        ssize_t n = device.Write(data, size);
        std::lock_guard lock(FMutex);
        if (n > 0) {
            FFrontOffset += size_t(n);
            FSize -= size_t(n);
            // A fully sent block is dropped, and the offset starts again in the next one.
            if (FFrontOffset == FBlocks.front().size()) {
                FBlocks.pop_front();
                FFrontOffset = 0;
            }
            continue;
        }
        if (n == -EINTR)
            continue;
        // Nothing taken now: the rest waits until the descriptor is writable again. Any other
        // error drops the whole queue and returns its errno.
        if (n == 0 || n == -EAGAIN)
            return 0;
        FBlocks.clear();
        FFrontOffset = 0;
        FSize = 0;
        return int(-n);
    }
}

bool TOutputQueue::HasData() const {
    std::lock_guard lock(FMutex);
    return !FBlocks.empty();
}

size_t TOutputQueue::Size() const {
    std::lock_guard lock(FMutex);
    return FSize;
}
