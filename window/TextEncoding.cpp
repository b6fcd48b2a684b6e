// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TextEncoding.h"

#include <QStringDecoder>

namespace {

bool IsContinuation(uchar b) {
    return (b & 0xC0) == 0x80;
}

// Bytes of the sequence a lead byte opens; 0 for a byte no valid sequence begins with.
int SequenceLength(uchar lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether a second byte may follow the lead: the ranges that keep out overlong forms,
// surrogates and code points above U+10FFFF.
bool SecondFits(uchar lead, uchar second) {
    switch (lead) {
    case 0xE0:
        return second >= 0xA0 && second <= 0xBF;
    case 0xED:
        return second >= 0x80 && second <= 0x9F;
    case 0xF0:
        return second >= 0x90 && second <= 0xBF;
    case 0xF4:
        return second >= 0x80 && second <= 0x8F;
    default:
        return IsContinuation(second);
    }
}

// Bytes at the end that begin a valid sequence still missing bytes.
qsizetype UnfinishedTail(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const uchar lead = uchar(bytes[n - back]);
        if (IsContinuation(lead))
            continue;
        const int length = SequenceLength(lead);
        if (length <= back)
            return 0;
        if (back >= 2 && !SecondFits(lead, uchar(bytes[n - back + 1])))
            return 0;
        return back;
    }
    return 0;
}

// Qt's decoder keeps a broken sequence across calls and may lose the byte after it, so
// each piece is read whole, with the unfinished end kept back by the caller.
QString DecodeWhole(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

QString TUtf8Stream::Decode(QByteArrayView bytes) {
    QByteArray data = FPending + bytes.toByteArray();
    const qsizetype tail = UnfinishedTail(data);
    FPending = data.right(tail);
    data.chop(tail);
    return DecodeWhole(data);
}

void TUtf8Stream::Reset() {
    FPending.clear();
}

std::vector<TByteRuns::TPiece> TByteRuns::Split(QStringView text, const TOneByteChars& oneByte) {
    auto isOneByte = [&](qsizetype i) { return oneByte[text[i].unicode()]; };
    std::vector<TPiece> pieces;
    for (qsizetype at = 0; at < text.size();) {
        const bool bytes = isOneByte(at);
        qsizetype end = at + 1;
        while (end < text.size() && isOneByte(end) == bytes)
            ++end;
        const QStringView run = text.sliced(at, end - at);
        if (bytes) {
            Add(pieces, run, KeepAsBytes(run.size()));
        } else {
            FInBytes = false;
            FRunAsUtf16 = 0;
            Add(pieces, run, false);
        }
        at = end;
    }
    return pieces;
}

bool TByteRuns::KeepAsBytes(qsizetype runLength) {
    if (FInBytes)
        return true;
    if (runLength >= ChangeCost || FRunAsUtf16 + runLength >= SlowRunCost) {
        FInBytes = true;
        FRunAsUtf16 = 0;
        return true;
    }
    FRunAsUtf16 += runLength;
    return false;
}

// A run joins the piece before it when kept the same way.
void TByteRuns::Add(std::vector<TPiece>& pieces, QStringView text, bool bytes) {
    if (!pieces.empty() && pieces.back().Bytes == bytes) {
        const QStringView last = pieces.back().Text;
        pieces.back().Text = QStringView(last.data(), last.size() + text.size());
        return;
    }
    pieces.push_back({text, bytes});
}

QByteArray TextToUtf8(QStringView text) {
    return text.toUtf8();
}

QString Utf8ToText(QByteArrayView bytes) {
    return DecodeWhole(bytes);
}
