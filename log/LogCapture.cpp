// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogCapture.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

TLogCapture::~TLogCapture() {
    Stop();
}

bool TLogCapture::Start(const QString& path) {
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
    FFd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (FFd < 0) {
        Fail(ErrnoText(errno));
        return false;
    }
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
    if (::close(FFd) != 0 && !FFailed)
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
            if (!FFailed && !WriteAll(block))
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

bool TLogCapture::WriteAll(const TBlock& block) {
    size_t done = 0;
    while (done < block.size()) {
        const ssize_t n = ::write(FFd, block.data() + done, block.size() - done);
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
    return true;
}

void TLogCapture::Fail(const QString& reason) {
    std::lock_guard lock(FMutex);
    if (FError.isEmpty())
        FError = reason;
    FFailed = true;
}
