// SPDX-License-Identifier: GPL-3.0-or-later
// Text to number. Any text converts exactly when a plain reading of the rules accepts it:
// blanks in front, a sign, "$" or "0x" for hexadecimal, digits only, a 32-bit result (a
// hexadecimal text may spell the whole 32-bit pattern). Every int comes back from the
// texts it is written as.

#include "FuzzSupport.h"
#include "platform/Convert.h"
#include "platform/Exceptions.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

std::optional<int> ReferenceStrToInt(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    std::string rest;
    for (; i < text.size(); ++i) {
        if (text[i].unicode() >= 0x80)
            return std::nullopt;
        rest += char(text[i].unicode());
    }
    bool negative = false;
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
        negative = rest[0] == '-';
        rest.erase(0, 1);
    }
    int base = 10;
    if (rest.starts_with('$')) {
        base = 16;
        rest.erase(0, 1);
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        rest.erase(0, 2);
    }
    // from_chars takes neither a sign nor a prefix here, so only bare digits get through.
    if (rest.empty() || rest[0] == '-' || rest[0] == '+')
        return std::nullopt;
    uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, base);
    if (end != rest.data() + rest.size())
        return std::nullopt;
    const uint64_t limit = base == 16 ? 0xFFFFFFFFu : 0x80000000u;
    if (error == std::errc::result_out_of_range || magnitude > limit)
        return std::nullopt;
    int64_t value = int64_t(magnitude);
    if (base == 16)
        value = int64_t(int32_t(uint32_t(magnitude)));
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

void CheckAgainstReference(const QString& text) {
    const std::optional<int> expected = ReferenceStrToInt(text);
    const std::optional<int> actual = TryStrToInt(text);
    if (actual != expected) {
        std::fprintf(stderr, "text %s: got %s, expected %s\n", Shown(text).constData(),
                     actual ? QByteArray::number(*actual).constData() : "none",
                     expected ? QByteArray::number(*expected).constData() : "none");
        FuzzFail("TryStrToInt agrees with the reference", __FILE__, __LINE__);
    }
    FUZZ_CHECK(StrToIntDef(text, 12345) == expected.value_or(12345));
    bool threw = false;
    try {
        FUZZ_CHECK(StrToInt(text) == *expected);
    } catch (const EConvertError&) {
        threw = true;
    }
    FUZZ_CHECK(threw == !expected.has_value());
}

void CheckWrittenForms(int n, int blanks) {
    const QString front(blanks, u' ');
    const QString hex = QString::number(uint32_t(n), 16);
    for (const QString& text : {QString::number(n), u'$' + hex, QStringLiteral("0x") + hex,
                                QStringLiteral("0X") + hex.toUpper()})
        FUZZ_CHECK(TryStrToInt(front + text) == n);
    if (n >= 0) {
        FUZZ_CHECK(TryStrToInt(front + u'+' + QString::number(n)) == n);
        FUZZ_CHECK(TryStrToInt(front + u'-' + QString::number(n)) == -n);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const int n = data.ConsumeIntegral<int>();
    const int blanks = data.ConsumeIntegralInRange(0, 3);
    CheckWrittenForms(n, blanks);
    CheckAgainstReference(ConsumeText(data, 64));
    return 0;
}
