// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogDump.h"

#include <algorithm>
#include <cstring>

namespace {

// Hex digits indexed by nibble value, upper-case as the dump form requires.
const char16_t kDigits[] = u"0123456789ABCDEF";
// Eight offset digits and two blanks come first, so the first hex pair starts at column 10.
constexpr qsizetype kPairsColumn = 10;
// Sixteen pairs take 3 characters each from column 10, plus the extra blank after the eighth, so
// the last pair ends at 57; after two blanks the opening bar falls at 60.
constexpr qsizetype kBarColumn = 60;

char16_t AsciiOf(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7F ? char16_t(byte) : u'.';
}

// The whole line: rows are short and drawn seldom, so cutting a part out of it is cheaper
// than working out each column on its own.
qsizetype WriteLine(quint64 offset, const unsigned char* bytes, int count, char16_t* line) {
    // Digit 0 takes bits 28 to 31, so only the low 32 bits of the offset show; offset 0x10 gives
    // "00000010".
    for (int digit = 0; digit < 8; ++digit)
        line[digit] = kDigits[(offset >> (28 - 4 * digit)) & 0xF];
    // Blanking up to the bar pads the hex column when fewer than sixteen bytes are shown.
    std::fill(line + 8, line + kBarColumn, u' ');
    for (int i = 0; i < count; ++i) {
        // The ninth pair and later shift one column right for the middle gap; i = 8 lands at 10 +
        // 24 + 1 = 35.
        char16_t* pair = line + kPairsColumn + 3 * i + (i >= 8 ? 1 : 0);
        pair[0] = kDigits[bytes[i] >> 4];
        pair[1] = kDigits[bytes[i] & 0xF];
    }
    line[kBarColumn] = u'|';
    for (int i = 0; i < count; ++i)
        line[kBarColumn + 1 + i] = AsciiOf(bytes[i]);
    // The closing bar sits at 61 + count, so the line is 62 + count characters long, which is
    // DumpLineLength(count).
    line[kBarColumn + 1 + count] = u'|';
    return DumpLineLength(count);
}

} // namespace

void RenderDumpLine(quint64 offset, const unsigned char* bytes, int count, qsizetype begin,
                    qsizetype end, char16_t* out) {
    // Sized for a full sixteen-byte line, 78 characters; clamping count below keeps WriteLine
    // inside it.
    char16_t line[DumpLineLength(kDumpLineBytes)];
    count = std::clamp(count, 0, kDumpLineBytes);
    const qsizetype length = WriteLine(offset, bytes, count, line);
    // Both bounds are clamped into [0, length] with end no less than begin, so the copy is never
    // negative and never reads past the line; out needs room for end - begin characters.
    begin = std::clamp<qsizetype>(begin, 0, length);
    end = std::clamp<qsizetype>(end, begin, length);
    std::memcpy(out, line + begin, size_t(end - begin) * sizeof(char16_t));
}

QString DumpLine(quint64 offset, QByteArrayView bytes) {
    const int count = int(std::min<qsizetype>(bytes.size(), kDumpLineBytes));
    QString text(DumpLineLength(count), Qt::Uninitialized);
    RenderDumpLine(offset, reinterpret_cast<const unsigned char*>(bytes.data()), count, 0,
                   text.size(), reinterpret_cast<char16_t*>(text.data()));
    return text;
}
