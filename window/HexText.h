// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hex text (pairs of hexadecimal digits, blanks anywhere) and the terminal's XOR checksum.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The byte of the first two characters: "0".."9", "A".."F"; any other character, or a
// missing one, counts as 0. "5" gives 0x50, "ff" gives 0.
quint8 HexPairToByte(QStringView pair);

// The bytes of a hex text: blanks removed, pairs taken from the front; an odd last digit
// is dropped unless it is the only one ("1" gives 0x10).
QByteArray HexTextToBytes(QStringView text);

// Bytes as the terminal writes them: two upper-case digits and a blank per byte.
QString BytesToHexText(QByteArrayView bytes);
// The same, appended to out (for the receive log's hot path).
void AppendHexText(QString& out, QByteArrayView bytes);

// Checksum options as the window's controls hold them.
struct TCsumOptions {
    QString Offset = QStringLiteral("2"); // hex text of the start value (Edit2)
    int Sira = 0;                         // RadioGroup1: 0 from the first byte, else the second
    int Durum = 0;                        // RadioGroup2: 0 joined ("4F"), else apart ("34 3F")
};

// The checksum byte of a hex text.
quint8 CsumValue(QStringView hexText, const TCsumOptions& options);
// The checksum as text in the chosen form.
QString Csum(QStringView hexText, const TCsumOptions& options);

// The conversion tool: text to hex text (low 8 bits of each code), and hex text to text
// (each byte as the character of the same code).
QString TextToHexText(QStringView text);
QString HexTextToText(QStringView hexText);
