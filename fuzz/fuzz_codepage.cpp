// SPDX-License-Identifier: GPL-3.0-or-later
// The 8-bit code pages the program accepts. On every page any bytes survive bytes -> text
// -> bytes; a text goes out as the byte of each character the page holds and "?" for each
// one it lacks (one "?" for a character beyond 16 bits), and what the page holds comes
// back unchanged.

#include "FuzzSupport.h"
#include "platform/CodePage.h"

#include <QSet>
#include <memory>
#include <vector>

namespace {

// The Windows single-byte ANSI pages.
constexpr int AcceptedPages[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

struct TPageUnderTest {
    std::unique_ptr<TCodePage> Page;
    QSet<char16_t> Characters; // what its 256 bytes stand for
};

std::vector<TPageUnderTest> BuildPages() {
    std::vector<TPageUnderTest> pages;
    for (int number : AcceptedPages) {
        TPageUnderTest p{std::make_unique<TCodePage>(number), {}};
        FUZZ_CHECK(p.Page->Number() == number);
        for (int b = 0; b < 256; ++b)
            p.Characters.insert(p.Page->ToChar(uchar(b)).unicode());
        pages.push_back(std::move(p));
    }
    return pages;
}

const std::vector<TPageUnderTest>& Pages() {
    static const std::vector<TPageUnderTest> pages = BuildPages();
    return pages;
}

void CheckBytesRoundTrip(const TPageUnderTest& p, const QByteArray& bytes) {
    const QString text = p.Page->ToUnicode(bytes);
    FUZZ_CHECK(text.size() == bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        FUZZ_CHECK(text[i] == p.Page->ToChar(uchar(bytes[i])));
    FUZZ_CHECK_EQUAL(p.Page->FromUnicode(text), bytes);
}

QByteArray ReferenceBytesOf(const TPageUnderTest& p, const QString& text) {
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += '?';
            ++i;
        } else if (p.Characters.contains(c.unicode())) {
            bytes += char(p.Page->ToByte(c));
        } else {
            bytes += '?';
        }
    }
    return bytes;
}

void CheckTextOut(const TPageUnderTest& p, const QString& text) {
    const QByteArray bytes = p.Page->FromUnicode(text);
    FUZZ_CHECK_EQUAL(bytes, ReferenceBytesOf(p, text));
    for (QChar c : text) {
        const bool held = p.Characters.contains(c.unicode());
        FUZZ_CHECK(p.Page->Contains(c) == held);
        FUZZ_CHECK(held ? p.Page->ToChar(p.Page->ToByte(c)) == c : p.Page->ToByte(c) == '?');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const auto& pages = Pages();
    const TPageUnderTest& page = pages[data.ConsumeIntegralInRange<size_t>(0, pages.size() - 1)];
    CheckTextOut(page, ConsumeText(data, 256));
    CheckBytesRoundTrip(page, ConsumeBytes(data, 512));
    return 0;
}
