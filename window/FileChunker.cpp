// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/FileChunker.h"

#include <algorithm>

TFileChunker::TFileChunker(const TFileSendPlan& plan) : FPlan(plan) {
    FPlan.BlockSize = std::max<qsizetype>(1, FPlan.BlockSize);
    FBlockLeft = FPlan.BlockSize;
}

void TFileChunker::Feed(QByteArrayView bytes) {
    // What went out is dropped only once it is a piece's worth, so feeding stays linear.
    if (FStart >= MaxPiece) {
        FBytes.remove(0, FStart);
        FStart = 0;
    }
    FBytes.append(bytes);
}

std::optional<TFilePiece> TFileChunker::Next() {
    if (Held() == 0)
        return std::nullopt;
    switch (FPlan.Mode) {
    case TFileSendMode::Raw:
        return NextRaw();
    case TFileSendMode::Lines:
        return NextLine();
    case TFileSendMode::Blocks:
        return NextBlock();
    }
    return std::nullopt;
}

TFilePiece TFileChunker::Take(qsizetype count, bool pauseAfter) {
    TFilePiece piece{FBytes.mid(FStart, count), pauseAfter};
    FStart += count;
    return piece;
}

std::optional<TFilePiece> TFileChunker::NextRaw() {
    return Take(std::min(Held(), MaxPiece), false);
}

// A line ends after LF, after CR LF, or after a CR that no LF follows; telling the last two
// apart needs the byte after the CR.
std::optional<TFilePiece> TFileChunker::NextLine() {
    const qsizetype held = Held();
    const qsizetype span = std::min(held, MaxPiece);
    const char* begin = FBytes.constData() + FStart;
    const char* end =
        std::find_if(begin, begin + span, [](char c) { return c == '\n' || c == '\r'; });
    if (end != begin + span) {
        const qsizetype at = end - begin;
        if (*end == '\n')
            return Take(at + 1, true);
        if (at + 1 < held)
            return Take(begin[at + 1] == '\n' ? at + 2 : at + 1, true);
        if (FEnd)
            return Take(at + 1, true);
        return std::nullopt;
    }
    if (held >= MaxPiece)
        return Take(MaxPiece, false);
    if (FEnd)
        return Take(held, true);
    return std::nullopt;
}

std::optional<TFilePiece> TFileChunker::NextBlock() {
    const qsizetype want = std::min(FBlockLeft, MaxPiece);
    if (Held() < want && !FEnd)
        return std::nullopt;
    const qsizetype count = std::min(want, Held());
    FBlockLeft -= count;
    const bool blockEnds = FBlockLeft == 0 || (FEnd && Held() == count);
    if (FBlockLeft == 0)
        FBlockLeft = FPlan.BlockSize;
    return Take(count, blockEnds);
}
