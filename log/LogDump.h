// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One line of the log's hex dump form, laid out as the common "canonical" dump is, with
// upper-case digits:
//   00000010  41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50  |ABCDEFGHIJKLMNOP|
// an eight-digit offset, two blanks, up to sixteen hex pairs (one more blank after the
// eighth, the column padded with blanks when fewer), and the bytes between bars, printable
// ASCII as itself and anything else as ".". The columns before the bars are fixed, so a line
// of n bytes is always kDumpLineFrame + n characters and grows by one as each byte arrives.
// Offsets past 4 GiB keep eight digits (the low 32 bits), so that width never changes.

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

constexpr int kDumpLineBytes = 16;
// Characters of a line besides its ASCII column: offset, blanks, pairs and the two bars.
constexpr qsizetype kDumpLineFrame = 62;

constexpr qsizetype DumpLineLength(qsizetype bytes) {
    return kDumpLineFrame + bytes;
}

// Columns [begin, end) of the line showing count (1 to 16) bytes that begin at offset.
void RenderDumpLine(quint64 offset, const unsigned char* bytes, int count, qsizetype begin,
                    qsizetype end, char16_t* out);
QString DumpLine(quint64 offset, QByteArrayView bytes);
