// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Output the device did not take at once, sent in order when it is writable again. The
// component's thread adds to it and the worker sends from it; the worker writes without
// holding the lock, so a long transfer never holds up the thread that adds more.

#include "serial/SerialDevice.h"

#include <deque>
#include <mutex>
#include <vector>

class TOutputQueue {
public:
    struct TWriteResult {
        size_t Written = 0;   // taken by the device at once
        bool Started = false; // the queue was empty and holds bytes now
        int Error = 0;        // errno of a failed write
    };

    // Writes straight to the device when nothing waits before these bytes; queues the rest.
    TWriteResult WriteOrQueue(TSerialDevice& device, const char* data, size_t count);
    // Writes queued bytes until the device takes no more; 0, or the errno of a failed write
    // (the queue is then dropped: it cannot go out).
    int Flush(TSerialDevice& device);
    bool HasData() const;
    // Bytes queued and not yet taken by the device.
    size_t Size() const;

private:
    void Append(const char* data, size_t count);

    // Blocks are never moved once queued, so the front one stays valid while the worker
    // writes from it without the lock; it is the only one not appended to.
    static constexpr size_t BlockSize = 64 * 1024;
    mutable std::mutex FMutex;
    std::deque<std::vector<char>> FBlocks;
    size_t FFrontOffset = 0;
    size_t FSize = 0;
};
