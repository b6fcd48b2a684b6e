// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/FileSender.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>

namespace {

constexpr qint64 ReadStep = 64 * 1024;
// The transports have no "taken" signal in common: the sender looks this often.
constexpr int TickMs = 2;
constexpr qint64 ProgressEveryMs = 100;

} // namespace

TFileSender::TFileSender(const QString& path, const TFileSendPlan& plan, TByteStreamTarget target,
                         QObject* parent)
    : QObject(parent), FFile(path), FChunker(plan), FPlan(plan), FTarget(std::move(target)) {
    FTimer.setInterval(TickMs);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TFileSender::Pump);
}

bool TFileSender::Start() {
    const QFileInfo info(FFile.fileName());
    if (!info.isFile()) {
        FError =
            info.exists() ? QStringLiteral("düz bir dosya değil") : QStringLiteral("dosya yok");
        return false;
    }
    if (!FFile.open(QIODevice::ReadOnly)) {
        FError = FFile.errorString();
        return false;
    }
    FTotal = FFile.size();
    FClock.start();
    FSinceProgress.start();
    // The first step comes from the event loop, once the caller has heard of the start.
    FTimer.start();
    return true;
}

void TFileSender::Cancel() {
    if (FInStep)
        FCancelAsked = true;
    else
        Finish(TEnd::Cancelled);
}

void TFileSender::Pump() {
    if (FInStep || FEnded)
        return;
    FInStep = true;
    Step();
    FInStep = false;
    if (FCancelAsked)
        Finish(TEnd::Cancelled);
}

void TFileSender::Step() {
    if (!FTarget.Open())
        return Finish(TEnd::Closed);
    FQueued = FTarget.Queued();
    if (FDraining) {
        if (FQueued > 0)
            return;
        FDraining = false;
        FPauseEnds.setRemainingTime(FPlan.PauseMs);
    }
    if (!FPauseEnds.hasExpired())
        return;
    if (!WritePieces())
        return;
    FQueued = FTarget.Queued();
    if (FPiece.isEmpty() && FChunker.Done() && FQueued == 0)
        return Finish(TEnd::Complete);
    if (FSinceProgress.elapsed() >= ProgressEveryMs) {
        FSinceProgress.restart();
        emit Progressed();
    }
}

bool TFileSender::WritePieces() {
    const qsizetype maxWrite = FTarget.MaxWrite > 0 ? FTarget.MaxWrite : TFileChunker::MaxPiece;
    qint64 room = FTarget.QueueBound - FQueued;
    while (room > 0 && !FCancelAsked) {
        if (FPiece.isEmpty() && !TakePiece())
            return !FEnded;
        const qsizetype count = std::min({FPiece.size() - FPieceDone, qsizetype(room), maxWrite});
        try {
            FTarget.Write(QByteArrayView(FPiece).sliced(FPieceDone, count));
        } catch (const std::exception& e) {
            FError = QString::fromUtf8(e.what());
            Finish(TEnd::WriteFailed);
            return false;
        }
        FWritten += count;
        FPieceDone += count;
        room -= count;
        if (FPieceDone < FPiece.size())
            continue;
        FPiece.clear();
        if (FPauseAfterPiece && FPlan.PauseMs > 0 && !FChunker.Done()) {
            FDraining = true;
            break;
        }
    }
    return true;
}

// The next piece, reading more of the file as the chunker asks; false when there is none
// (the file's end, or a read error that ended the send).
bool TFileSender::TakePiece() {
    for (;;) {
        if (std::optional<TFilePiece> piece = FChunker.Next()) {
            FPiece = std::move(piece->Bytes);
            FPieceDone = 0;
            FPauseAfterPiece = piece->PauseAfter;
            return true;
        }
        if (!FChunker.WantsBytes() || !ReadMore())
            return false;
    }
}

bool TFileSender::ReadMore() {
    const QByteArray bytes = FFile.read(ReadStep);
    if (bytes.isEmpty() && FFile.error() != QFileDevice::NoError) {
        FError = FFile.errorString();
        Finish(TEnd::ReadFailed);
        return false;
    }
    FRead += bytes.size();
    // A file that grows or shrinks while it is sent is sent as far as it reads.
    if (bytes.isEmpty()) {
        FChunker.EndOfFile();
        FTotal = FRead;
    } else {
        FChunker.Feed(bytes);
        FTotal = std::max(FTotal, FRead);
    }
    return true;
}

// A cancel leaves what the transport holds to go out; a closed transport drops it.
void TFileSender::Finish(TEnd end) {
    if (FEnded)
        return;
    FTimer.stop();
    FFile.close();
    FSentAtEnd = end == TEnd::Closed ? FWritten - FQueued : FWritten;
    FEnded = true;
    emit Ended(end);
}
