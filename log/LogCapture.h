// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A capture file: the bytes handed over, exactly and in order (received bytes as they
// arrived, or the log's text as UTF-8).
//
// Bytes are taken on the user-interface thread and only copied there; a writer thread of
// its own puts them on disk in large blocks, so a slow disk never stalls the window and a
// flood of tens of megabytes a second is kept whole. The first failed write (disk full, a
// removed medium) ends the capture: nothing more is taken, and Error() says why so the
// window can tell the user.
//
// Parts: with a part size set, a file that has reached it is closed and the capture goes on
// in the next one. The first part is the file chosen; the next ones add -001, -002... before
// the extension ("kayit.log", "kayit-001.log"), three digits at least so that a listing
// sorts them in order. Raw bytes are split exactly at the size. Text ends its part at a line
// end instead: a line begun in a part that cannot hold it moves whole to the next part (if
// it is no longer than kMaxMovedLine; a longer one is split at the size), so no line is cut
// in two and no byte is lost or doubled at the boundary.

#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TCaptureOptions {
    // Existing files are continued rather than emptied.
    bool Append = false;
    // The size at which a part ends; 0: one file of any size.
    qint64 PartBytes = 0;
    // Parts end at a line end ("\n") where one allows.
    bool PartsEndAtLines = false;
};

class TLogCapture {
public:
    TLogCapture() = default;
    ~TLogCapture();
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    // Creates the file (an existing one is emptied unless appending) and starts the writer;
    // false with the reason in Error() when the file cannot be made.
    bool Start(const QString& path, TCaptureOptions options = {});
    // Queues bytes for the file; nothing when not running or after a failure.
    void Write(QByteArrayView bytes);
    // Writes out what waits, closes the file and ends the writer. False when a write failed
    // at any time during the capture.
    bool Stop();

    bool Running() const { return FRunning; }
    bool Failed() const { return FFailed; }
    QString Error() const;
    // The file chosen, and the part being written (the same file until the first part ends).
    QString FirstFileName() const { return FPath; }
    QString FileName() const { return PartPath(FPath, FPart); }
    // Parts begun so far, the first one included.
    int PartCount() const { return FPart + 1; }
    // The file name of the capture file with this number: the chosen file itself for 0, else
    // "-NNN" before its extension.
    static QString PartPath(const QString& path, int part);
    // Bytes taken so far (on disk or on their way there).
    qint64 BytesTaken() const { return FTaken; }
    qint64 BytesWritten() const { return FWritten; }

    // Above this much waiting for the disk the capture fails rather than eat the memory.
    static constexpr size_t kMaxPending = size_t(512) << 20;
    // The longest line's start that moves to the next part rather than be split.
    static constexpr qint64 kMaxMovedLine = qint64(64) << 10;

private:
    // Bytes wait in blocks of this size: appending never moves what is already waiting.
    static constexpr size_t kBlockSize = size_t(1) << 20;
    using TBlock = std::vector<char>;

    void Run();
    void Append(const char* bytes, size_t count);
    void Recycle(std::deque<TBlock>& written);
    bool OpenPart(int part);
    bool WriteBlock(const char* data, size_t size);
    bool WriteAll(const char* data, size_t size);
    bool NextPart();
    bool MoveLineToNextPart();
    size_t PartCut(const char* data, size_t size) const;
    void Fail(const QString& reason);

    QString FPath;
    TCaptureOptions FOptions;
    int FFd = -1;
    // Of the part being written, on the writer's side: its size, and the size up to its
    // last line end (the start of the line still open).
    qint64 FPartSize = 0;
    qint64 FPartLineStart = 0;
    std::atomic<int> FPart{0};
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
