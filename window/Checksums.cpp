// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/Checksums.h"

#include <array>

namespace {

// The menu order comes from this array, and CsumKindOfKey searches only these kinds, so a kind
// left out here cannot be chosen or read back from a key.
constexpr std::array<TCsumKind, 8> AllKinds{TCsumKind::Xor,         TCsumKind::Sum8,
                                            TCsumKind::Lrc,         TCsumKind::Crc8,
                                            TCsumKind::Crc16Modbus, TCsumKind::Crc16CcittFalse,
                                            TCsumKind::Crc16Xmodem, TCsumKind::Crc32};

struct TKindNames {
    const char* Key;
    const char* Caption;
};

TKindNames NamesOf(TCsumKind kind) {
    switch (kind) {
    case TCsumKind::Xor:
        return {"XOR", "XOR"};
    case TCsumKind::Sum8:
        return {"SUM8", "SUM8"};
    case TCsumKind::Lrc:
        return {"LRC", "LRC"};
    case TCsumKind::Crc8:
        return {"CRC8", "CRC-8"};
    case TCsumKind::Crc16Modbus:
        return {"CRC16_MODBUS", "CRC-16/MODBUS"};
    case TCsumKind::Crc16CcittFalse:
        return {"CRC16_CCITT_FALSE", "CRC-16/CCITT-FALSE"};
    case TCsumKind::Crc16Xmodem:
        return {"CRC16_XMODEM", "CRC-16/XMODEM"};
    case TCsumKind::Crc32:
        return {"CRC32", "CRC-32"};
    }
    // Reached only when kind holds a value outside the enumerators; such a value is named as XOR.
    return {"XOR", "XOR"};
}

constexpr char UpperDigits[] = "0123456789ABCDEF";

// Adds in eight bits, so the total wraps: 0xFF plus 0x02 gives 0x01.
quint8 Sum8(QByteArrayView bytes) {
    quint8 sum = 0;
    for (char b : bytes)
        sum = static_cast<quint8>(sum + static_cast<quint8>(b));
    return sum;
}

// Processes each byte most significant bit first, with polynomial 0x07 and start value zero, and
// applies no final inversion.
quint8 Crc8(QByteArrayView bytes) {
    quint8 crc = 0;
    for (char b : bytes) {
        crc ^= static_cast<quint8>(b);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<quint8>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// CRC-16 with the polynomial 0x1021, most significant bit first.
quint16 Crc16Msb(QByteArrayView bytes, quint16 init) {
    // The start value is the only difference between CRC-16/CCITT-FALSE (0xFFFF) and CRC-16/XMODEM
    // (0x0000); CsumResultBytes passes one or the other.
    quint16 crc = init;
    for (char b : bytes) {
        crc ^= static_cast<quint16>(static_cast<quint8>(b) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<quint16>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

quint16 Crc16Modbus(QByteArrayView bytes) {
    // Shifts right with 0xA001, the bit-reversed form of the Modbus polynomial, so each byte
    // enters at the low end.
    quint16 crc = 0xFFFF;
    for (char b : bytes) {
        crc ^= static_cast<quint8>(b);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<quint16>(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

quint32 Crc32(QByteArrayView bytes) {
    // Reflected like Modbus, starting from all ones; the result is inverted on return.
    quint32 crc = 0xFFFFFFFFu;
    for (char b : bytes) {
        crc ^= static_cast<quint8>(b);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// Writes the lowest size bytes of value, most significant first: 0x1234 with size 2 gives 0x12
// then 0x34, while LowFirst gives 0x34 then 0x12.
QByteArray HighFirst(quint32 value, int size) {
    QByteArray out;
    for (int i = size - 1; i >= 0; --i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

QByteArray LowFirst(quint32 value, int size) {
    QByteArray out;
    for (int i = 0; i < size; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// Apart form: each hex digit goes after a '3' and the two are separated by a blank, so 0x4B gives
// "34 3B".
void AppendDigits(QString& text, quint8 byte, bool apart) {
    const QChar digits[2] = {QLatin1Char(UpperDigits[byte >> 4]),
                             QLatin1Char(UpperDigits[byte & 0xF])};
    if (!apart) {
        text += digits[0];
        text += digits[1];
        return;
    }
    text += u'3';
    text += digits[0];
    text += u" 3";
    text += digits[1];
}

} // namespace

std::span<const TCsumKind> CsumKinds() {
    return AllKinds;
}

QString CsumKindKey(TCsumKind kind) {
    return QString::fromLatin1(NamesOf(kind).Key);
}

// The match ignores case, so "crc32" finds Crc32; an unknown key gives nullopt.
std::optional<TCsumKind> CsumKindOfKey(QStringView key) {
    for (TCsumKind kind : AllKinds) {
        if (key.compare(CsumKindKey(kind), Qt::CaseInsensitive) == 0)
            return kind;
    }
    return std::nullopt;
}

QString CsumKindCaption(TCsumKind kind) {
    return QString::fromLatin1(NamesOf(kind).Caption);
}

QByteArray CsumCoveredBytes(QStringView hexText, int sira) {
    QString digits = hexText.toString();
    digits.remove(u' ');
    const qsizetype n = digits.size();
    QByteArray bytes;
    // Positions count digits from one. For "01 02 03", sira 0 reads "01", "02" and "03", and any
    // other sira starts at the second pair. Empty text yields no bytes.
    qsizetype position = sira == 0 ? 1 : 3;
    // The designed walk: the first position always, the next ones while they start before
    // the last digit. A position past the end adds nothing (it XORs a zero).
    do {
        // A lone last digit is read only when position lands exactly on it: for "010" with sira 1,
        // the walk reads mid(2, 2), which is just "0".
        if (position <= n)
            bytes.append(
                static_cast<char>(HexPairToByte(QStringView(digits).mid(position - 1, 2))));
        position += 2;
    } while (position < n);
    return bytes;
}

QByteArray CsumResultBytes(TCsumKind kind, QByteArrayView bytes, quint8 offset) {
    switch (kind) {
    case TCsumKind::Xor: {
        // Only XOR folds in offset. CsumText passes zero for every other kind, which ignores it.
        quint8 sum = offset;
        for (char b : bytes)
            sum ^= static_cast<quint8>(b);
        return HighFirst(sum, 1);
    }
    case TCsumKind::Sum8:
        return HighFirst(Sum8(bytes), 1);
    case TCsumKind::Lrc:
        // LRC is the two's complement of the wrapped sum: a sum of 0x37 gives 0xC9, so the covered
        // bytes plus the LRC add up to zero.
        return HighFirst(static_cast<quint8>(-Sum8(bytes)), 1);
    case TCsumKind::Crc8:
        return HighFirst(Crc8(bytes), 1);
    case TCsumKind::Crc16Modbus:
        return LowFirst(Crc16Modbus(bytes), 2);
    case TCsumKind::Crc16CcittFalse:
        return HighFirst(Crc16Msb(bytes, 0xFFFF), 2);
    case TCsumKind::Crc16Xmodem:
        return HighFirst(Crc16Msb(bytes, 0x0000), 2);
    case TCsumKind::Crc32:
        return HighFirst(Crc32(bytes), 4);
    }
    return {};
}

QString CsumText(QStringView hexText, const TCsumOptions& options, TCsumKind kind) {
    if (kind == TCsumKind::Xor)
        return Csum(hexText, options);
    // The covered bytes are chosen as XOR chooses them, so Sıra means the same for every kind.
    const QByteArray result = CsumResultBytes(kind, CsumCoveredBytes(hexText, options.Sira), 0);
    QString text;
    for (char b : result) {
        // Result bytes are joined by single blanks; in the apart form each byte already holds an
        // inner blank.
        if (!text.isEmpty())
            text += u' ';
        AppendDigits(text, static_cast<quint8>(b), options.Durum != 0);
    }
    return text;
}
