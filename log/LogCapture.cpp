// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogCapture.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

TLogCapture::~TLogCapture() {
    Stop();
}

QString TLogCapture::PartPath(const QString& path, int part) {
    if (part == 0)
        return path;
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    qsizetype dot = path.lastIndexOf(u'.');
    // A leading dot names a hidden file; it begins no extension.
    if (dot <= nameStart)
        dot = path.size();
    const QString number = QString::number(part).rightJustified(3, u'0');
    return path.first(dot) + u'-' + number + path.sliced(dot);
}

bool TLogCapture::Start(const QString& path, TCaptureOptions options) {
    Stop();
    {
        std::lock_guard lock(FMutex);
        FError.clear();
        FPending.clear();
        FPendingBytes = 0;
        FStopping = false;
    }
    FFailed = false;
    FTaken = 0;
    FWritten = 0;
    FPath = path;
    FOptions = options;
    if (!OpenPart(0))
        return false;
    FRunning = true;
    FWriter = std::thread([this] { Run(); });
    return true;
}

void TLogCapture::Write(QByteArrayView bytes) {
    if (!FRunning || FFailed || bytes.isEmpty())
        return;
    bool tooMuch = false;
    {
        std::lock_guard lock(FMutex);
        tooMuch = FPendingBytes + size_t(bytes.size()) > kMaxPending;
        if (!tooMuch) {
            const bool wasEmpty = FPendingBytes == 0;
            Append(bytes.data(), size_t(bytes.size()));
            // The writer sleeps only while nothing waits, so only then does it need a call.
            if (wasEmpty)
                FWake.notify_one();
        }
    }
    if (tooMuch) {
        Fail(QStringLiteral("disk yetişemiyor"));
        return;
    }
    FTaken += bytes.size();
}

bool TLogCapture::Stop() {
    if (!FRunning)
        return !FFailed;
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
        FWake.notify_one();
    }
    FWriter.join();
    if (FFd >= 0 && ::close(FFd) != 0 && !FFailed)
        Fail(ErrnoText(errno));
    FFd = -1;
    FRunning = false;
    return !FFailed;
}

QString TLogCapture::Error() const {
    std::lock_guard lock(FMutex);
    return FError;
}

// Called with the lock held.
void TLogCapture::Append(const char* bytes, size_t count) {
    while (count > 0) {
        if (FPending.empty() || FPending.back().size() == kBlockSize) {
            if (!FSpare.empty()) {
                FPending.push_back(std::move(FSpare.back()));
                FSpare.pop_back();
            } else {
                FPending.emplace_back().reserve(kBlockSize);
            }
        }
        TBlock& last = FPending.back();
        const size_t n = std::min(count, kBlockSize - last.size());
        last.insert(last.end(), bytes, bytes + n);
        bytes += n;
        count -= n;
        FPendingBytes += n;
    }
}

void TLogCapture::Run() {
    std::deque<TBlock> blocks;
    for (;;) {
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FStopping || FPendingBytes > 0; });
            if (FPendingBytes == 0 && FStopping)
                return;
            blocks.swap(FPending);
            FPendingBytes = 0;
        }
        // A failed capture keeps draining so the window's copies do not pile up.
        for (const TBlock& block : blocks)
            if (!FFailed && !WriteBlock(block.data(), block.size()))
                Fail(ErrnoText(errno));
        Recycle(blocks);
    }
}

// A few written blocks are kept for reuse, so a steady flood does not allocate.
void TLogCapture::Recycle(std::deque<TBlock>& written) {
    std::lock_guard lock(FMutex);
    for (TBlock& block : written) {
        if (FSpare.size() >= 8)
            break;
        block.clear();
        FSpare.push_back(std::move(block));
    }
    written.clear();
}

// A line end may have to be read back from a part to move the open line on, hence read
// and write.
bool TLogCapture::OpenPart(int part) {
    const bool mayMoveLines = FOptions.PartBytes > 0 && FOptions.PartsEndAtLines;
    const int flags = (mayMoveLines ? O_RDWR : O_WRONLY) | O_CREAT | O_CLOEXEC |
                      (FOptions.Append ? O_APPEND : O_TRUNC);
    FPart = part;
    FFd = ::open(QFile::encodeName(PartPath(FPath, part)).constData(), flags, 0644);
    if (FFd < 0) {
        Fail(ErrnoText(errno));
        return false;
    }
    struct stat status {};
    FPartSize = ::fstat(FFd, &status) == 0 && S_ISREG(status.st_mode) ? status.st_size : 0;
    // What a continued file held is left where it is, whole.
    FPartLineStart = FPartSize;
    return true;
}

bool TLogCapture::NextPart() {
    const int fd = std::exchange(FFd, -1);
    if (::close(fd) != 0)
        return false;
    return OpenPart(FPart + 1);
}

// Writes bytes into the parts: as much as the part being written has room for, then on in
// the next one.
bool TLogCapture::WriteBlock(const char* data, size_t size) {
    while (size > 0) {
        if (FOptions.PartBytes <= 0)
            return WriteAll(data, size);
        const qint64 room = std::max<qint64>(0, FOptions.PartBytes - FPartSize);
        if (qint64(size) <= room)
            return WriteAll(data, size);
        size_t cut = size_t(room);
        if (FOptions.PartsEndAtLines) {
            if (const void* lineEnd = ::memrchr(data, '\n', cut))
                cut = size_t(static_cast<const char*>(lineEnd) - data) + 1;
            else if (FPartLineStart > 0 && FPartSize - FPartLineStart <= kMaxMovedLine) {
                if (!MoveLineToNextPart())
                    return false;
                continue;
            }
        }
        if (!WriteAll(data, cut) || !NextPart())
            return false;
        data += cut;
        size -= cut;
    }
    return true;
}

// The start of the line still open in a full part goes to the next part, so the full one
// ends at its last line end.
bool TLogCapture::MoveLineToNextPart() {
    std::vector<char> line(size_t(FPartSize - FPartLineStart));
    const ssize_t read = ::pread(FFd, line.data(), line.size(), FPartLineStart);
    if (read != ssize_t(line.size())) {
        if (read >= 0)
            errno = EIO;
        return false;
    }
    if (::ftruncate(FFd, FPartLineStart) != 0)
        return false;
    FWritten -= qint64(line.size());
    return NextPart() && WriteAll(line.data(), line.size());
}

bool TLogCapture::WriteAll(const char* data, size_t size) {
    if (size == 0)
        return true;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(FFd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += size_t(n);
        FWritten += n;
    }
    if (FOptions.PartsEndAtLines && FOptions.PartBytes > 0)
        if (const void* lineEnd = ::memrchr(data, '\n', size))
            FPartLineStart = FPartSize + (static_cast<const char*>(lineEnd) - data) + 1;
    FPartSize += qint64(size);
    return true;
}

void TLogCapture::Fail(const QString& reason) {
    std::lock_guard lock(FMutex);
    if (FError.isEmpty())
        FError = reason;
    FFailed = true;
}
