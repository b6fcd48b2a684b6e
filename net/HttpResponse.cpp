// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/HttpResponse.h"

#include <algorithm>

namespace {

// A chunk-size line or a trailer line longer than this is no HTTP.
constexpr qsizetype kLineLimit = 8 * 1024;

// More hex digits than this would not fit the size's counter.
constexpr qsizetype kChunkSizeDigitsLimit = 15;

QByteArray Trimmed(QByteArrayView text) {
    return text.trimmed().toByteArray();
}

// At stays -1 while no blank line has been found.
struct THeadEnd {
    qsizetype At = -1;    // where the line break before the blank line begins
    qsizetype Length = 0; // that break and the blank line
};

// The head ends at its first empty line, whether the lines end in CR LF or in a bare LF:
// a body that holds the other form is the body's business.
THeadEnd FindHeadEnd(QByteArrayView head, qsizetype from) {
    // Each newline is checked for a second line break right after it; e.g. in "A\r\n\r\nB" the
    // newline at 2 is followed by "\r\n", giving At 2 and Length 3, so the head is "A\r" and the
    // body starts at 5.
    for (qsizetype at = head.indexOf('\n', from); at >= 0; at = head.indexOf('\n', at + 1)) {
        const QByteArrayView rest = head.sliced(at + 1);
        if (rest.startsWith('\n'))
            return {at, 2};
        if (rest.startsWith("\r\n"))
            return {at, 3};
    }
    return {};
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The size of a chunk-size line: hex digits, then blanks or an extension after ";" (which
// means nothing here); -1 for anything else, a sign or a "0x" among them.
qint64 ChunkSize(QByteArrayView line) {
    // E.g. "1a; ext" gives 26, while "0x1a" stops after one digit, leaving "x1a", which is not
    // blank, so -1.
    qsizetype digits = 0;
    while (digits < line.size() && IsHexDigit(line[digits]))
        ++digits;
    // Fifteen hex digits hold at most 60 bits, well inside qint64, so the conversion below cannot
    // overflow.
    if (digits == 0 || digits > kChunkSizeDigitsLimit)
        return -1;
    QByteArrayView rest = line.sliced(digits);
    const qsizetype semicolon = rest.indexOf(';');
    if (semicolon >= 0)
        rest = rest.first(semicolon);
    for (const char c : rest)
        if (c != ' ' && c != '\t')
            return -1;
    bool ok = false;
    const qint64 size = line.first(digits).toLongLong(&ok, 16);
    return ok ? size : -1;
}

} // namespace

void THttpResponseReader::Feed(QByteArrayView bytes, const TBodySink& onBody) {
    // Each step returns how many bytes it used, so one call can pass from head to body; the loop
    // stops at Done or Broken and leaves later bytes untouched.
    while (!bytes.isEmpty() && (FState == TState::Head || FState == TState::Body)) {
        const qsizetype used = FState == TState::Head ? TakeHead(bytes) : TakeBody(bytes, onBody);
        bytes = bytes.sliced(used);
    }
}

// A close completes only a body that runs until the close; a length or chunked body cut short
// stays in Body, so Whole stays false.
void THttpResponseReader::Closed() {
    if (FState == TState::Body && FFraming == TFraming::UntilClose)
        FState = TState::Done;
}

QByteArray THttpResponseReader::Header(QByteArrayView name) const {
    // Lines with no colon, or one at the very start, are skipped; names are compared after
    // trimming.
    for (const QByteArray& line : FHeaderLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 &&
            QByteArrayView(line).first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return Trimmed(QByteArrayView(line).sliced(colon + 1));
    }
    return {};
}

void THttpResponseReader::Break(const char* problem) {
    FState = TState::Broken;
    FProblem = problem;
}

qsizetype THttpResponseReader::TakeHead(QByteArrayView bytes) {
    // The blank line may begin in bytes that came earlier.
    const qsizetype before = FHead.size();
    FHead.append(bytes);
    // The search starts two bytes back because the first newline of "\n\r\n" may already be the
    // second-to-last byte held.
    const auto [end, endLength] = FindHeadEnd(FHead, std::max<qsizetype>(0, before - 2));
    if (end < 0) {
        // The whole piece is appended before this check, so the buffer may pass HeadLimit by up to
        // one read.
        if (FHead.size() > HeadLimit)
            Break("yanıtın başlığı çok uzun");
        return bytes.size();
    }
    const QByteArray head = FHead.left(end);
    FHead.clear();
    // Only the part of this piece up to the blank line counts as used; e.g. 10 bytes held before,
    // end 12, length 3 gives 5, and the rest goes to the body.
    const qsizetype used = end + endLength - before;
    if (ReadHead(head))
        StartBody();
    return used;
}

bool THttpResponseReader::ReadHead(const QByteArray& head) {
    // Either line ending is accepted here, to match FindHeadEnd.
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    // The status is the second field split at single spaces; "HTTP/1.1 200 OK" gives 200, while a
    // double space leaves an empty field and the response is refused.
    const QList<QByteArray> status = lines.value(0).split(' ');
    bool ok = false;
    FStatus = status.value(1).toInt(&ok);
    if (!status.value(0).startsWith("HTTP/1.") || !ok || FStatus < 100 || FStatus > 999) {
        Break("yanıt HTTP değil");
        return false;
    }
    FHeaderLines = lines.mid(1);
    return true;
}

void THttpResponseReader::StartBody() {
    // An interim answer (100 Continue and the like) is followed by the real one.
    if (FStatus < 200) {
        // The state stays Head and the status returns to 0, so the next head in the stream
        // replaces this one.
        FStatus = 0;
        FHeaderLines.clear();
        return;
    }
    FState = TState::Body;
    // A 204 or 304 answer has no body, whatever its headers announce.
    if (FStatus == 204 || FStatus == 304) {
        FState = TState::Done;
        return;
    }
    // Chunked framing wins over any Content-Length, which is then never read, so Announced stays
    // -1.
    if (Header("Transfer-Encoding").toLower().contains("chunked")) {
        FFraming = TFraming::Chunked;
        FChunkPart = TChunkPart::Size;
        return;
    }
    const QByteArray length = Header("Content-Length");
    if (!length.isEmpty()) {
        bool ok = false;
        const qint64 announced = length.toLongLong(&ok);
        // A value such as "-5" or "12abc" breaks the reader.
        if (!ok || announced < 0) {
            Break("yanıtın uzunluğu okunamadı");
            return;
        }
        FAnnounced = announced;
        FFraming = TFraming::Length;
        FLeft = FAnnounced;
        if (FLeft == 0)
            FState = TState::Done;
        return;
    }
    // With neither header, the body lasts until Closed is called.
    FFraming = TFraming::UntilClose;
}

qsizetype THttpResponseReader::TakeBody(QByteArrayView bytes, const TBodySink& onBody) {
    switch (FFraming) {
    case TFraming::UntilClose:
        onBody(bytes);
        return bytes.size();
    case TFraming::Length: {
        // The body never runs past the announced end: extra bytes are left to Feed's loop, which
        // then stops at Done.
        const qsizetype n = qsizetype(std::min<qint64>(FLeft, bytes.size()));
        onBody(bytes.first(n));
        FLeft -= n;
        if (FLeft == 0)
            FState = TState::Done;
        return n;
    }
    case TFraming::Chunked:
        return TakeChunked(bytes, onBody);
    }
    return bytes.size();
}

bool THttpResponseReader::TakeLine(QByteArrayView bytes, qsizetype& used, QByteArray& line) {
    // Part lines collect in FLine across calls, and the limit is checked only while no LF has
    // come.
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0) {
        FLine.append(bytes);
        used = bytes.size();
        if (FLine.size() > kLineLimit)
            Break("yanıtın parçaları okunamadı");
        return false;
    }
    FLine.append(bytes.first(end));
    used = end + 1;
    line = std::move(FLine);
    // Cleared after the move so that FLine starts empty for the next line.
    FLine.clear();
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

qsizetype THttpResponseReader::TakeChunked(QByteArrayView bytes, const TBodySink& onBody) {
    // Data bytes skip line handling, because a chunk may hold any byte, LF included.
    if (FChunkPart == TChunkPart::Data) {
        const qsizetype n = qsizetype(std::min<qint64>(FLeft, bytes.size()));
        onBody(bytes.first(n));
        FLeft -= n;
        if (FLeft == 0)
            FChunkPart = TChunkPart::DataEnd;
        return n;
    }
    qsizetype used = 0;
    QByteArray line;
    if (!TakeLine(bytes, used, line))
        return used;
    switch (FChunkPart) {
    case TChunkPart::Size:
        // E.g. "10" expects 16 data bytes, and "0" moves on to the trailer lines.
        FLeft = ChunkSize(line);
        if (FLeft < 0)
            Break("yanıtın parçaları okunamadı");
        else
            FChunkPart = FLeft == 0 ? TChunkPart::Trailer : TChunkPart::Data;
        break;
    case TChunkPart::DataEnd:
        // The line break that follows a chunk's data must stand alone on its line.
        if (!line.isEmpty())
            Break("yanıtın parçaları okunamadı");
        FChunkPart = TChunkPart::Size;
        break;
    case TChunkPart::Trailer:
        // Trailer fields are read and dropped until the empty line that ends the response.
        if (line.isEmpty())
            FState = TState::Done;
        break;
    case TChunkPart::Data:
        break;
    }
    return used;
}

void THttpBodyFront::Take(QByteArrayView piece) {
    FReceived += piece.size();
    // Every byte is counted, but only the room left is kept; e.g. limit 10, 8 kept and a 5-byte
    // piece keeps 2 more and counts all 5.
    const qint64 room = FKeepLimit - FKept.size();
    if (room > 0)
        FKept.append(piece.first(qsizetype(std::min<qint64>(room, piece.size()))));
}
