// SPDX-License-Identifier: GPL-3.0-or-later
// Hex text and checksum. Any bytes survive the terminal's own hex form; any text is read,
// and any checksum computed, as a plain reading of the rules does it: blanks (code 32) are
// dropped, upper-case digits count and every other character counts as 0, pairs are taken
// from the front with the first always taken and a later half pair dropped.

#include "FuzzSupport.h"
#include "window/HexText.h"

namespace {

int ReferenceDigit(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return 0;
}

QString Digits(QStringView text) {
    QString digits = text.toString();
    digits.remove(u' ');
    return digits;
}

// The pair at index i of the digit string: a missing second character counts as 0.
uint8_t ReferencePair(const QString& digits, qsizetype i) {
    const int high = i < digits.size() ? ReferenceDigit(digits[i]) : 0;
    const int low = i + 1 < digits.size() ? ReferenceDigit(digits[i + 1]) : 0;
    return uint8_t(high * 16 + low);
}

QByteArray ReferenceBytes(QStringView text) {
    const QString digits = Digits(text);
    QByteArray bytes;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        if (i > 0 && i + 1 >= digits.size())
            break;
        bytes += char(ReferencePair(digits, i));
    }
    return bytes;
}

uint8_t ReferenceCsum(QStringView text, const TCsumOptions& options) {
    const QString digits = Digits(text);
    uint8_t sum = ReferencePair(options.Offset, 0);
    qsizetype i = options.Sira == 0 ? 0 : 2;
    do {
        sum ^= ReferencePair(digits, i);
        i += 2;
    } while (i + 1 < digits.size());
    return sum;
}

QString TwoDigits(uint8_t byte) {
    return QString::fromLatin1(QByteArray(1, char(byte)).toHex().toUpper());
}

QString ReferenceHexText(const QByteArray& bytes) {
    QString text;
    for (char b : bytes) {
        text += TwoDigits(uint8_t(b));
        text += u' ';
    }
    return text;
}

void CheckTextReading(const QString& text) {
    const QByteArray expected = ReferenceBytes(text);
    FUZZ_CHECK_EQUAL(HexTextToBytes(text), expected);
    FUZZ_CHECK_EQUAL(HexTextToText(text), QString::fromLatin1(expected));
    FUZZ_CHECK(HexPairToByte(text) == ReferencePair(text, 0));
}

void CheckBytesRoundTrip(const QByteArray& bytes, const QString& before) {
    const QString hex = BytesToHexText(bytes);
    FUZZ_CHECK_EQUAL(hex, ReferenceHexText(bytes));
    FUZZ_CHECK_EQUAL(HexTextToBytes(hex), bytes);
    QString appended = before;
    AppendHexText(appended, bytes);
    FUZZ_CHECK_EQUAL(appended, before + hex);
}

void CheckConversionTool(const QString& text) {
    QByteArray low8;
    for (QChar c : text)
        low8 += char(c.unicode() & 0xFF);
    const QString hex = TextToHexText(text);
    FUZZ_CHECK_EQUAL(hex, ReferenceHexText(low8));
    FUZZ_CHECK_EQUAL(HexTextToText(hex), QString::fromLatin1(low8));
}

void CheckCsum(const QString& text, const TCsumOptions& options) {
    const uint8_t expected = ReferenceCsum(text, options);
    FUZZ_CHECK(CsumValue(text, options) == expected);
    const QString written = Csum(text, options);
    if (options.Durum == 0) {
        FUZZ_CHECK_EQUAL(written, TwoDigits(expected));
        return;
    }
    // Apart: each digit travels as the byte 30 hexadecimal plus its value.
    FUZZ_CHECK_EQUAL(written.size(), qsizetype(5));
    QByteArray apart;
    apart += char(0x30 + (expected >> 4));
    apart += char(0x30 + (expected & 0xF));
    FUZZ_CHECK_EQUAL(HexTextToBytes(written), apart);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    TCsumOptions options;
    options.Sira = data.ConsumeIntegralInRange(-1, 1);
    options.Durum = data.ConsumeIntegralInRange(-1, 1);
    options.Offset = ConsumeText(data, 4);
    const QString text = ConsumeText(data, 512);
    CheckTextReading(text);
    CheckConversionTool(text);
    CheckCsum(text, options);
    CheckBytesRoundTrip(ConsumeBytes(data, 512), text);
    return 0;
}
