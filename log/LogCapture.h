// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A capture file: every received byte, exactly as it arrived, in arrival order.
//
// Bytes are taken on the user-interface thread and only copied there; a writer thread of
// its own puts them on disk in large blocks, so a slow disk never stalls the window and a
// flood of tens of megabytes a second is kept whole. The first failed write (disk full, a
// removed medium) ends the capture: nothing more is taken, and Error() says why so the
// window can tell the user.

#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TLogCapture {
public:
    TLogCapture() = default;
    ~TLogCapture();
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    // Creates the file (an existing one is emptied) and starts the writer; false with the
    // reason in Error() when the file cannot be made.
    bool Start(const QString& path);
    // Queues bytes for the file; nothing when not running or after a failure.
    void Write(QByteArrayView bytes);
    // Writes out what waits, closes the file and ends the writer. False when a write failed
    // at any time during the capture.
    bool Stop();

    bool Running() const { return FRunning; }
    bool Failed() const { return FFailed; }
    QString Error() const;
    QString FileName() const { return FPath; }
    // Bytes taken so far (on disk or on their way there).
    qint64 BytesTaken() const { return FTaken; }
    qint64 BytesWritten() const { return FWritten; }

    // Above this much waiting for the disk the capture fails rather than eat the memory.
    static constexpr size_t kMaxPending = size_t(512) << 20;

private:
    // Bytes wait in blocks of this size: appending never moves what is already waiting.
    static constexpr size_t kBlockSize = size_t(1) << 20;
    using TBlock = std::vector<char>;

    void Run();
    void Append(const char* bytes, size_t count);
    void Recycle(std::deque<TBlock>& written);
    bool WriteAll(const TBlock& block);
    void Fail(const QString& reason);

    QString FPath;
    int FFd = -1;
    std::thread FWriter;
    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<TBlock> FPending;
    size_t FPendingBytes = 0;
    std::vector<TBlock> FSpare;
    bool FStopping = false;
    QString FError;
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FFailed{false};
    std::atomic<qint64> FTaken{0};
    std::atomic<qint64> FWritten{0};
};
