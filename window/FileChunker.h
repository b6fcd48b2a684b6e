// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a file send cuts the file's bytes into the pieces it writes: as they come, line by
// line, or in blocks of a fixed size; a pause follows each line or block. The file is fed in
// as it is read, so no piece waits for more than a little of it, and memory stays bounded
// by a few pieces whatever the file's size.

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

enum class TFileSendMode { Raw, Lines, Blocks };

struct TFileSendPlan {
    TFileSendMode Mode = TFileSendMode::Raw;
    // After each line or block, in milliseconds.
    int PauseMs = 0;
    qsizetype BlockSize = 64;
};

struct TFilePiece {
    QByteArray Bytes;
    // The piece ends a line or a block: the pause comes after it.
    bool PauseAfter = false;
};

class TFileChunker {
public:
    // A line or block longer than this goes out in parts of it, with its pause only after
    // the last part.
    static constexpr qsizetype MaxPiece = 64 * 1024;

    explicit TFileChunker(const TFileSendPlan& plan);

    void Feed(QByteArrayView bytes);
    // The file has no more bytes: what is held makes the last pieces.
    void EndOfFile() { FEnd = true; }
    // The next piece cannot be told without more of the file.
    bool WantsBytes() const { return !FEnd && Held() <= MaxPiece; }
    // The next piece, or nothing until more is fed (or at the end).
    std::optional<TFilePiece> Next();
    // Every byte fed has gone out in a piece and the file has ended.
    bool Done() const { return FEnd && Held() == 0; }

private:
    qsizetype Held() const { return FBytes.size() - FStart; }
    std::optional<TFilePiece> NextRaw();
    std::optional<TFilePiece> NextLine();
    std::optional<TFilePiece> NextBlock();
    TFilePiece Take(qsizetype count, bool pauseAfter);

    TFileSendPlan FPlan;
    QByteArray FBytes;
    qsizetype FStart = 0;
    // What the block being sent still lacks.
    qsizetype FBlockLeft = 0;
    bool FEnd = false;
};
