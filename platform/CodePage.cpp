// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CodePage.h"

#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// The page used when the requested one cannot be built, and the one AnsiCodePage gives before any
// SetAnsiCodePage.
constexpr int DefaultPage = 1254;
// One reverse-table entry per UTF-16 code unit, so a QChar's unicode() value indexes the table
// directly.
constexpr int CharCount = 0x10000;

// What an iconv descriptor makes of one byte: its character, nothing (the page leaves the
// byte undefined), or the start of a longer sequence (a page of more than 8 bits).
struct TDecodedByte {
    std::optional<char16_t> Char;
    bool LeadByte = false;
};

// Some glibc pages (1255, 1258) hold a character back to combine it with what follows,
// hence the flush.
TDecodedByte DecodeByte(iconv_t cd, uchar byte) {
    char in = static_cast<char>(byte);
    char* inPtr = &in;
    size_t inLeft = 1;
    char out[8];
    char* outPtr = out;
    size_t outLeft = sizeof out;
    // Resets the descriptor's state, so nothing left over from the previous byte's conversion
    // affects this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // EINVAL means the byte is an incomplete sequence, which marks it as a lead byte; EILSEQ and
    // other errors leave the byte undefined.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return {std::nullopt, errno == EINVAL};
    // The flush releases any character held back. Anything but exactly two output bytes (one
    // UTF-16LE unit) counts as undefined, including a byte that yields nothing.
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
        outPtr - out != 2)
        return {};
    // Little-endian: output bytes 0x1E, 0x01 give 0x011E.
    return {static_cast<char16_t>(static_cast<uchar>(out[0]) | static_cast<uchar>(out[1]) << 8)};
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

// The order is the requested page, then 1254, then Latin-1. FNumber reads 1254 after any fallback,
// even the Latin-1 one.
TCodePage::TCodePage(int number) : FNumber(number) {
    if (BuildWithIconv(number))
        return;
    FNumber = DefaultPage;
    // When 1254 itself was requested and failed, trying it again is pointless.
    if (number != DefaultPage && BuildWithIconv(DefaultPage))
        return;
    BuildLatin1();
}

bool TCodePage::BuildWithIconv(int number) {
    const QByteArray name = "CP" + QByteArray::number(number);
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::array<bool, 256> defined{};
    bool eightBit = true;
    // The scan stops at the first lead byte. The partly filled FToUnicode is overwritten by the
    // next build.
    for (int b = 0; b < 256 && eightBit; ++b) {
        const TDecodedByte decoded = DecodeByte(cd, static_cast<uchar>(b));
        eightBit = !decoded.LeadByte;
        defined[b] = decoded.Char.has_value();
        // An undefined byte maps to U+00xx of its own value, so ToUnicode never fails.
        FToUnicode[b] = QChar(decoded.Char.value_or(static_cast<char16_t>(b)));
    }
    iconv_close(cd);
    // The descriptor is closed before a multi-byte page is rejected.
    if (!eightBit)
        return false;
    BuildReverseTable(defined);
    return true;
}

void TCodePage::BuildLatin1() {
    std::array<bool, 256> defined{};
    for (int b = 0; b < 256; ++b) {
        defined[b] = true;
        FToUnicode[b] = QChar(static_cast<char16_t>(b));
    }
    BuildReverseTable(defined);
}

// Defined bytes claim their characters first, so that an undefined byte standing in for
// U+00xx never takes a character the page really has.
void TCodePage::BuildReverseTable(const std::array<bool, 256>& defined) {
    // Every character starts as '?' with FHasByte 0; only bytes from the passes below change that.
    FFromUnicode = QByteArray(CharCount, '?');
    FHasByte = QByteArray(CharCount, 0);
    // Within a pass, the FHasByte check lets the lowest byte keep a character that two bytes
    // share.
    for (bool definedPass : {true, false}) {
        for (int b = 0; b < 256; ++b) {
            const char16_t c = FToUnicode[b].unicode();
            if (defined[b] != definedPass || FHasByte[c])
                continue;
            FFromUnicode[c] = static_cast<char>(b);
            FHasByte[c] = 1;
        }
    }
}

// One QChar per byte with no state between bytes, so the text has exactly as many characters as
// there are bytes.
QString TCodePage::ToUnicode(QByteArrayView bytes) const {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes)
        *out++ = FToUnicode[static_cast<uchar>(b)];
    return text;
}

// Each code unit gives at most one byte, so the buffer is sized to the text's length. A pair
// shrinks the output: "a", a surrogate pair and "b" (4 units) give "a?b".
QByteArray TCodePage::FromUnicode(QStringView text) const {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    const char* table = FFromUnicode.constData();
    const QChar* p = text.data();
    const QChar* end = p + text.size();
    while (p != end) {
        const char16_t c = (p++)->unicode();
        // A lone surrogate is not a pair and goes through the table like any other unit.
        if (IsHighSurrogate(c) && p != end && IsLowSurrogate(p->unicode())) {
            ++p;
            *out++ = '?';
            continue;
        }
        *out++ = table[c];
    }
    // Drops the tail left unused by surrogate pairs.
    bytes.truncate(out - bytes.constData());
    return bytes;
}

namespace {

// Null until first use. Being atomic, it can be read from any thread without the mutex.
std::atomic<const TCodePage*> CurrentPage{nullptr};

// Builds each page once, under the lock, so concurrent first requests share one object. Pages are
// never erased, so returned references stay valid.
const TCodePage& CachedPage(int number) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<TCodePage>> pages;
    std::lock_guard lock(mutex);
    auto& page = pages[number];
    if (!page)
        page = std::make_unique<TCodePage>(number);
    return *page;
}

} // namespace

const TCodePage& AnsiCodePage() {
    const TCodePage* page = CurrentPage.load(std::memory_order_acquire);
    if (page != nullptr)
        return *page;
    const TCodePage* fallback = &CachedPage(DefaultPage);
    // If another thread stored a page first, the exchange fails, loads that pointer into page, and
    // that page is returned instead.
    if (CurrentPage.compare_exchange_strong(page, fallback, std::memory_order_acq_rel))
        return *fallback;
    return *page;
}

bool IsAnsiCodePage(int number) {
    return number == 874 || (number >= 1250 && number <= 1258);
}

bool SetAnsiCodePage(int number) {
    const bool accepted = IsAnsiCodePage(number);
    // The page is stored even on rejection: SetAnsiCodePage(932) replaces an earlier choice with
    // 1254 and returns false.
    CurrentPage.store(&CachedPage(accepted ? number : DefaultPage), std::memory_order_release);
    return accepted;
}
