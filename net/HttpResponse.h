// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An HTTP/1.x response read as it arrives: the status line and the header lines, then the
// body by its framing (an announced length, chunks, or everything up to the close). It knows
// when the answer is whole, so a connection that closes too early is told from one that ends
// the answer.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <functional>

class THttpResponseReader {
public:
    enum class TState { Head, Body, Done, Broken };
    using TBodySink = std::function<void(QByteArrayView)>;

    // Takes the bytes that came; the body's bytes, framing removed, go to onBody in order.
    // Bytes after a whole answer are ignored.
    void Feed(QByteArrayView bytes, const TBodySink& onBody);
    // The connection has closed: a body that runs up to the close is whole now.
    void Closed();

    TState State() const { return FState; }
    bool Whole() const { return FState == TState::Done; }
    // 0 until the status line has come.
    int Status() const { return FStatus; }
    // A header's value (the first of that name, any letter case); empty when absent.
    QByteArray Header(QByteArrayView name) const;
    // The body's length as announced; -1 when the head announced none.
    qint64 Announced() const { return FAnnounced; }
    // What made the response unreadable, when Broken.
    const QByteArray& Problem() const { return FProblem; }

    // A head longer than this is no answer we can read.
    static constexpr qsizetype HeadLimit = 64 * 1024;

private:
    enum class TFraming { Length, Chunked, UntilClose };
    enum class TChunkPart { Size, Data, DataEnd, Trailer };

    qsizetype TakeHead(QByteArrayView bytes);
    qsizetype TakeBody(QByteArrayView bytes, const TBodySink& onBody);
    qsizetype TakeChunked(QByteArrayView bytes, const TBodySink& onBody);
    bool ReadHead(const QByteArray& head);
    void StartBody();
    void Break(const char* problem);
    // A whole line from FLine and bytes; false while it has not come whole.
    bool TakeLine(QByteArrayView bytes, qsizetype& used, QByteArray& line);

    TState FState = TState::Head;
    TFraming FFraming = TFraming::UntilClose;
    TChunkPart FChunkPart = TChunkPart::Size;
    QByteArray FHead;
    QByteArray FLine;
    QList<QByteArray> FHeaderLines;
    int FStatus = 0;
    qint64 FAnnounced = -1;
    qint64 FLeft = 0; // of the announced body or of the current chunk
    QByteArray FProblem;
};

// The front of a body that may be far larger than memory allows: at most the keep limit of
// it is kept, the rest only counted.
class THttpBodyFront {
public:
    explicit THttpBodyFront(qint64 keepLimit) : FKeepLimit(keepLimit) {}

    void Take(QByteArrayView piece);
    const QByteArray& Kept() const { return FKept; }
    QByteArray TakeKept() { return std::move(FKept); }
    qint64 Received() const { return FReceived; }

private:
    qint64 FKeepLimit;
    QByteArray FKept;
    qint64 FReceived = 0;
};
