// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Streams a file to a byte-stream target: read in 64 KiB steps, cut into pieces by the plan,
// written no faster than the target takes them (it never holds more than its bound), with
// the plan's pause after each line or block once the piece has left. Memory stays bounded
// whatever the file's size. It ends by itself when all has gone, when the target closes,
// or when reading or writing fails; Cancel ends it at once.

#include "window/ExtHost.h"
#include "window/FileChunker.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

class TFileSender : public QObject {
    Q_OBJECT
public:
    enum class TEnd { Complete, Cancelled, Closed, ReadFailed, WriteFailed };

    TFileSender(const QString& path, const TFileSendPlan& plan, TByteStreamTarget target,
                QObject* parent);

    // Opens the file and starts; false with the reason in Error() when it cannot be read.
    bool Start();
    void Cancel();

    QString Error() const { return FError; }
    QString Path() const { return FFile.fileName(); }
    const TByteStreamTarget& Target() const { return FTarget; }
    qint64 Total() const { return FTotal; }
    // Bytes the device or peer has taken (or, once ended, that will reach it).
    qint64 Sent() const { return FEnded ? FSentAtEnd : FWritten - FQueued; }
    qint64 ElapsedMs() const { return FClock.elapsed(); }

Q_SIGNALS:
    // Now and then while it runs, for a progress display.
    void Progressed();
    // Once; the sender may be deleted from here on.
    void Ended(TFileSender::TEnd end);

private:
    void Pump();
    void Step();
    // Writes as much of the pieces as the target's bound lets in; false once it ended.
    bool WritePieces();
    bool TakePiece();
    bool ReadMore();
    void Finish(TEnd end);

    QFile FFile;
    TFileChunker FChunker;
    TFileSendPlan FPlan;
    TByteStreamTarget FTarget;
    QTimer FTimer;
    QElapsedTimer FClock;
    QElapsedTimer FSinceProgress;
    QDeadlineTimer FPauseEnds;
    QByteArray FPiece;
    qsizetype FPieceDone = 0;
    bool FPauseAfterPiece = false;
    // A pause waits for its piece to leave the transport's queue before it starts.
    bool FDraining = false;
    qint64 FTotal = 0;
    qint64 FRead = 0;
    qint64 FWritten = 0;
    qint64 FQueued = 0;
    qint64 FSentAtEnd = 0;
    // A HID write runs the event loop: no step may start inside another, and a cancel
    // meanwhile takes effect when the write returns.
    bool FInStep = false;
    bool FCancelAsked = false;
    bool FEnded = false;
    QString FError;
};
