// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the harnesses share: texts made from the fuzzer's bytes, and a check that stops the
// run naming the broken property (libFuzzer then keeps the input that broke it).

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <type_traits>

[[noreturn]] inline void FuzzFail(const char* property, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, property);
    std::abort();
}

#define FUZZ_CHECK(condition) ((condition) ? void(0) : FuzzFail(#condition, __FILE__, __LINE__))

inline QByteArray Shown(const QString& text) {
    return text.toUtf8().toHex(' ') + " \"" + text.toUtf8() + '"';
}
inline QByteArray Shown(const QByteArray& bytes) {
    return bytes.toHex(' ');
}
template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
QByteArray Shown(Number n) {
    return QByteArray::number(n);
}

// Equality with both sides printed when it fails.
template <typename T>
void FuzzCheckEqual(const T& actual, const T& expected, const char* what, const char* file,
                    int line) {
    if (actual == expected)
        return;
    std::fprintf(stderr, "actual:   %s\nexpected: %s\n", Shown(actual).constData(),
                 Shown(expected).constData());
    FuzzFail(what, file, line);
}

#define FUZZ_CHECK_EQUAL(actual, expected)                                                         \
    FuzzCheckEqual((actual), (expected), #actual " == " #expected, __FILE__, __LINE__)

inline QByteArray ConsumeBytes(FuzzedDataProvider& data, size_t maxBytes) {
    const std::string s = data.ConsumeRandomLengthString(maxBytes);
    return QByteArray(s.data(), qsizetype(s.size()));
}

// A text of at most maxChars characters. Mostly one character per byte (Latin-1), so that
// mutations of single bytes reach digits, signs and blanks; otherwise two bytes per UTF-16
// code unit, which reaches every character, lone surrogates included unless wholeCharacters
// asks for text that any encoding can hold (a lone surrogate then becomes U+FFFD).
inline QString ConsumeText(FuzzedDataProvider& data, size_t maxChars,
                           bool wholeCharacters = false) {
    if (!data.ConsumeBool()) {
        const std::string s = data.ConsumeRandomLengthString(maxChars);
        return QString::fromLatin1(s.data(), qsizetype(s.size()));
    }
    const std::string s = data.ConsumeRandomLengthString(2 * maxChars);
    QString text;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        text += QChar(char16_t(uint8_t(s[i]) | uint8_t(s[i + 1]) << 8));
    if (wholeCharacters) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                text[i] = QChar::ReplacementCharacter;
        }
    }
    return text;
}
