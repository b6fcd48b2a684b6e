// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/HexText.h"

#include <array>

namespace {

// Digit values of the characters below 256; everything else, lower-case letters
// included, counts as 0.
constexpr std::array<quint8, 256> MakeDigitTable() {
    std::array<quint8, 256> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[c] = static_cast<quint8>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        table[c] = static_cast<quint8>(c - 'A' + 10);
    return table;
}
constexpr std::array<quint8, 256> DigitTable = MakeDigitTable();

quint8 DigitValue(QChar c) {
    return c.unicode() < 256 ? DigitTable[c.unicode()] : 0;
}

constexpr char UpperDigits[] = "0123456789ABCDEF";

// Each byte as the three characters the terminal writes for it: two digits and a blank.
struct THexTriple {
    char16_t Chars[3];
};
constexpr std::array<THexTriple, 256> MakeTripleTable() {
    std::array<THexTriple, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = {{static_cast<char16_t>(UpperDigits[b >> 4]),
                     static_cast<char16_t>(UpperDigits[b & 0xF]), u' '}};
    return table;
}
constexpr std::array<THexTriple, 256> TripleTable = MakeTripleTable();

// The digits of a hex text: every character but the blank (code 32).
QString WithoutBlanks(QStringView text) {
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        if (c != u' ')
            digits += c;
    }
    return digits;
}

} // namespace

quint8 HexPairToByte(QStringView pair) {
    if (pair.isEmpty())
        return 0;
    const quint8 high = DigitValue(pair[0]);
    const quint8 low = pair.size() > 1 ? DigitValue(pair[1]) : 0;
    return static_cast<quint8>(high * 16 + low);
}

QByteArray HexTextToBytes(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size() / 2 + 1);
    int pendingHigh = -1;
    for (QChar c : text) {
        if (c == u' ')
            continue;
        if (pendingHigh < 0) {
            pendingHigh = DigitValue(c);
            continue;
        }
        bytes.append(static_cast<char>(pendingHigh * 16 + DigitValue(c)));
        pendingHigh = -1;
    }
    // A lone digit is a byte of its own only when it is the whole text.
    if (pendingHigh >= 0 && bytes.isEmpty())
        bytes.append(static_cast<char>(pendingHigh * 16));
    return bytes;
}

QString BytesToHexText(QByteArrayView bytes) {
    QString text;
    AppendHexText(text, bytes);
    return text;
}

void AppendHexText(QString& out, QByteArrayView bytes) {
    const qsizetype start = out.size();
    out.resize(start + 3 * bytes.size());
    char16_t* p = reinterpret_cast<char16_t*>(out.data()) + start;
    for (const char b : bytes) {
        const THexTriple& triple = TripleTable[static_cast<uchar>(b)];
        p[0] = triple.Chars[0];
        p[1] = triple.Chars[1];
        p[2] = triple.Chars[2];
        p += 3;
    }
}

quint8 CsumValue(QStringView hexText, const TCsumOptions& options) {
    const QString digits = WithoutBlanks(hexText);
    const qsizetype n = digits.size();
    // Positions count from 1 as the users know them: the first byte is at 1, the second at 3.
    qsizetype position = options.Sira == 0 ? 1 : 3;
    quint8 sum = HexPairToByte(options.Offset);
    do {
        const QStringView pair =
            position <= n ? QStringView(digits).mid(position - 1, 2) : QStringView();
        sum ^= HexPairToByte(pair);
        position += 2;
    } while (position < n);
    return sum;
}

QString Csum(QStringView hexText, const TCsumOptions& options) {
    const quint8 sum = CsumValue(hexText, options);
    const QChar high = QLatin1Char(UpperDigits[sum >> 4]);
    const QChar low = QLatin1Char(UpperDigits[sum & 0xF]);
    QString text;
    if (options.Durum == 0) {
        text += high;
        text += low;
        return text;
    }
    // Apart: each digit as the byte 3x, written as hex text.
    text += u'3';
    text += high;
    text += u" 3";
    text += low;
    return text;
}

QString TextToHexText(QStringView text) {
    QString hex;
    hex.reserve(3 * text.size());
    for (QChar c : text) {
        const THexTriple& triple = TripleTable[c.unicode() & 0xFF];
        hex += QStringView(triple.Chars, 3);
    }
    return hex;
}

QString HexTextToText(QStringView hexText) {
    return QString::fromLatin1(HexTextToBytes(hexText));
}
