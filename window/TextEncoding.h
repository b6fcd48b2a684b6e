// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text as UTF-8 on the wire: the received stream read across its chunks, and text sends
// written as UTF-8. Hex forms never pass through here, so they stay byte for byte.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <bitset>
#include <vector>

// The characters of a stream of UTF-8 bytes that arrives in chunks: a sequence split between
// two chunks comes out whole with the second one; an invalid byte becomes U+FFFD and the
// bytes around it are read on their own. An initial byte order mark stays in the text.
class TUtf8Stream {
public:
    QString Decode(QByteArrayView bytes);
    // Forgets a sequence begun in the last chunk (the reader changed).
    void Reset();

private:
    // The start of a sequence that the next chunk may complete.
    QByteArray FPending;
};

// How decoded text is kept by the log at about one byte per received byte: runs of
// characters that have a byte of their own in the code page (ASCII, and in the Turkish page
// also ç ğ ı ö ş ü, °, € and the like) as those bytes, the rest (emoji, U+FFFD, letters of
// other scripts) as UTF-16. Each change between the two costs the log a record of a few
// dozen bytes, so only long runs change: a run of ChangeCost in one piece of text, or a run
// that has gone on over several pieces for SlowRunCost (received in small chunks, the run's
// length is not known ahead). Text with a character beyond the page every few words thus
// stays UTF-16 and costs what it cost before.
class TByteRuns {
public:
    // The characters kept as one byte each.
    using TOneByteChars = std::bitset<0x10000>;
    struct TPiece {
        QStringView Text;
        bool Bytes = false;
    };
    static constexpr qsizetype ChangeCost = 64;
    static constexpr qsizetype SlowRunCost = 4 * ChangeCost;

    // The pieces of the next text of the stream, in order; they point into text.
    std::vector<TPiece> Split(QStringView text, const TOneByteChars& oneByte);

private:
    bool KeepAsBytes(qsizetype runLength);
    static void Add(std::vector<TPiece>& pieces, QStringView text, bool bytes);

    bool FInBytes = false;
    // One-byte characters of the current run kept as UTF-16 so far.
    qsizetype FRunAsUtf16 = 0;
};

// The whole-text forms, for sends and replies that come as one piece.
QByteArray TextToUtf8(QStringView text);
QString Utf8ToText(QByteArrayView bytes);

// The value of [Ekler] KodSayfasi that chooses UTF-8; empty keeps the designed code page.
inline QString Utf8KeyValue() {
    return QStringLiteral("UTF-8");
}
