// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/Escapes.h"

#include <optional>

namespace {

// Gives the value of one hex digit in either case, or -1 for any other character; EscapeAt reads
// -1 as "no escape here".
int HexDigit(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    return -1;
}

struct TEscape {
    char Byte;
    qsizetype Length; // characters of the escape, backslash included
};

// The escape that starts at text[at] (a backslash), if it is one.
std::optional<TEscape> EscapeAt(QStringView text, qsizetype at) {
    // A backslash as the last character has nothing after it, so it is no escape and goes through
    // encode with its run.
    if (at + 1 >= text.size())
        return std::nullopt;
    switch (text[at + 1].unicode()) {
    case 'r':
        return TEscape{'\r', 2};
    case 'n':
        return TEscape{'\n', 2};
    case 't':
        return TEscape{'\t', 2};
    case '0':
        return TEscape{'\0', 2};
    case '\\':
        return TEscape{'\\', 2};
    case 'x': {
        // \x needs two more characters inside the text, so "\x4" at the end is sent as typed.
        if (at + 3 >= text.size())
            return std::nullopt;
        const int high = HexDigit(text[at + 2]);
        const int low = HexDigit(text[at + 3]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For example "\x4F" gives 4 * 16 + 15 = 79 and consumes 4 characters.
        return TEscape{static_cast<char>(high * 16 + low), 4};
    }
    default:
        return std::nullopt;
    }
}

} // namespace

QByteArray EncodeWithEscapes(QStringView typed, const TTextEncoder& encode) {
    QByteArray bytes;
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < typed.size()) {
        const std::optional<TEscape> escape = typed[i] == u'\\' ? EscapeAt(typed, i) : std::nullopt;
        if (!escape) {
            ++i;
            continue;
        }
        // The typed run before the escape goes through encode; the escape's byte is appended raw,
        // bypassing the encoder.
        bytes += encode(typed.mid(runStart, i - runStart));
        bytes += escape->Byte;
        i += escape->Length;
        runStart = i;
    }
    // Each escape moves runStart past at least 2 characters, so it is still 0 only when none was
    // found, and the whole text then goes through encode in one call.
    if (runStart == 0)
        return encode(typed);
    bytes += encode(typed.mid(runStart));
    return bytes;
}
