#include "log/LogStore.h"

#include <algorithm>
#include <cstring>
#include <new>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;

bool IsBreak(char16_t c) {
    return c <= u'\r' && (c == u'\r' || c == u'\n');
}

// Hex pairs take three units per byte ("41 "), text one unit per byte or per UTF-16 unit.
constexpr qint64 kHexUnits = 3;

const char16_t kHexDigits[] = u"0123456789ABCDEF";

} // namespace

TLogStore::TLogStore() = default;
TLogStore::~TLogStore() = default;

// ---- Appending ----

void TLogStore::AddLine(QStringView text, TLogTone tone) {
    BeginAddedLine();
    StoreUtf16(text, tone);
}

void TLogStore::AppendText(QStringView text, TLogTone tone) {
    if (text.isEmpty())
        return;
    if (LineCount() == 0)
        StartLine(0, false);
    StoreUtf16(text, tone);
}

void TLogStore::AddBytes(QByteArrayView bytes, TLogByteForm form) {
    BeginAddedLine();
    StoreBytes(bytes, form);
}

void TLogStore::AppendBytes(QByteArrayView bytes, TLogByteForm form) {
    if (bytes.isEmpty())
        return;
    if (LineCount() == 0)
        StartLine(0, false);
    StoreBytes(bytes, form);
}

void TLogStore::Clear() {
    arena_.Clear();
    starts_.Clear();
    std::vector<TStretch>().swap(stretches_);
    std::vector<TLogCharTable>().swap(tables_);
    lastTable_ = nullptr;
    units_ = 0;
    chars_ = 0;
    pendingCR_ = false;
    lastLineByBreak_ = false;
}

// A memo's text that ends in a line break shows an empty last line with the caret on it:
// the added line is written there instead of below it.
void TLogStore::BeginAddedLine() {
    pendingCR_ = false;
    const bool lastLineOpen =
        lastLineByBreak_ && LineCount() > 0 && starts_.Last() == qint64(arena_.Size());
    if (lastLineOpen)
        lastLineByBreak_ = false;
    else
        StartLine(qint64(arena_.Size()), false);
}

void TLogStore::StartLine(qint64 start, bool byBreak) {
    starts_.Push(start);
    lastLineByBreak_ = byBreak;
}

void TLogStore::UseForm(TForm form, quint8 table, TLogTone tone) {
    if (!stretches_.empty()) {
        const TStretch& last = stretches_.back();
        if (last.form == form && last.table == table && last.tone == tone)
            return;
    }
    stretches_.push_back({qint64(arena_.Size()), units_, form, table, tone});
}

quint8 TLogStore::TableId(const TLogCharTable& table) {
    // The caller's table may have been refilled in place (a new code page) since: the same
    // address alone does not make the same table.
    if (&table == lastTable_ && tables_[lastTableId_] == table)
        return lastTableId_;
    auto same = std::find(tables_.begin(), tables_.end(), table);
    if (same == tables_.end()) {
        // Tables are few (a byte rule and a code page each); should a run use more than a
        // byte can number, the last one is overwritten, which only changes how old text reads.
        if (tables_.size() == 256)
            tables_.back() = table;
        else
            tables_.push_back(table);
        same = tables_.end() - 1;
    }
    lastTable_ = &table;
    lastTableId_ = quint8(same - tables_.begin());
    return lastTableId_;
}

bool TLogStore::JoinsPendingCR(char16_t first) {
    const bool joins = pendingCR_ && first == u'\n';
    pendingCR_ = false;
    return joins;
}

void TLogStore::StoreUtf16(QStringView text, TLogTone tone) {
    if (text.isEmpty())
        return;
    UseForm(TForm::Utf16, 0, tone);
    const qint64 first = qint64(arena_.Size());
    arena_.Append(text.utf16(), size_t(text.size()) * sizeof(char16_t));
    units_ += text.size();
    TakeBreaks(text.utf16(), text.size(), first, 2);
}

void TLogStore::StoreBytes(QByteArrayView bytes, TLogByteForm form) {
    if (bytes.isEmpty())
        return;
    const qint64 first = qint64(arena_.Size());
    if (!form.Table) {
        UseForm(TForm::Hex, 0, form.Tone);
        arena_.Append(bytes.data(), size_t(bytes.size()));
        units_ += kHexUnits * bytes.size();
        chars_ += kHexUnits * bytes.size();
        pendingCR_ = false;
        return;
    }
    UseForm(TForm::Text, TableId(*form.Table), form.Tone);
    arena_.Append(bytes.data(), size_t(bytes.size()));
    units_ += bytes.size();
    TakeBreaks(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), first);
}

// Lines begin after each break; the units that are not breaks are shown characters.
void TLogStore::TakeBreaks(const char16_t* units, qsizetype count, qint64 firstByte,
                           int unitBytes) {
    qsizetype i = 0;
    if (JoinsPendingCR(units[0])) {
        starts_.SetLast(firstByte + unitBytes);
        i = 1;
    }
    qsizetype breaks = i;
    for (; i < count; ++i) {
        if (!IsBreak(units[i]))
            continue;
        ++breaks;
        if (units[i] == u'\r') {
            if (i + 1 < count && units[i + 1] == u'\n') {
                ++i;
                ++breaks;
            } else if (i + 1 == count) {
                pendingCR_ = true;
            }
        }
        StartLine(firstByte + (i + 1) * unitBytes, true);
    }
    chars_ += count - breaks;
}

// The next CR or LF at or after i, or count. Received data is mostly anything but line
// breaks, so it is looked at sixteen bytes at a time.
static qsizetype NextBreak(const unsigned char* bytes, qsizetype i, qsizetype count) {
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8(char(kCR));
    const __m128i lf = _mm_set1_epi8(char(kLF));
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const int found =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (found != 0)
            return i + __builtin_ctz(unsigned(found));
    }
#endif
    for (; i < count; ++i)
        if (bytes[i] == kCR || bytes[i] == kLF)
            return i;
    return count;
}

void TLogStore::TakeBreaks(const unsigned char* bytes, qsizetype count, qint64 firstByte) {
    qsizetype i = 0;
    if (JoinsPendingCR(bytes[0] == kLF ? u'\n' : u'\0')) {
        starts_.SetLast(firstByte + 1);
        i = 1;
    }
    qsizetype breaks = i;
    for (; (i = NextBreak(bytes, i, count)) < count; ++i) {
        const unsigned char b = bytes[i];
        ++breaks;
        if (b == kCR) {
            if (i + 1 < count && bytes[i + 1] == kLF) {
                ++i;
                ++breaks;
            } else if (i + 1 == count) {
                pendingCR_ = true;
            }
        }
        StartLine(firstByte + i + 1, true);
    }
    chars_ += count - breaks;
}

// ---- Finding the units of a line ----

// The last stretch that begins at or before a place, counted in one of its two measures.
// Appends land in the last stretch, so that one is tried before the search.
template <typename TItem>
static size_t LastBeginningBy(const std::vector<TItem>& stretches, qint64 TItem::*begin,
                              qint64 place) {
    if (stretches.empty() || place >= stretches.back().*begin)
        return stretches.empty() ? 0 : stretches.size() - 1;
    auto after = std::upper_bound(stretches.begin(), stretches.end(), place,
                                  [begin](qint64 p, const TItem& s) { return p < s.*begin; });
    return size_t(after - stretches.begin()) - 1;
}

size_t TLogStore::StretchAt(qint64 byte) const {
    return LastBeginningBy(stretches_, &TStretch::byte, byte);
}

size_t TLogStore::StretchAtUnit(qint64 unit) const {
    return LastBeginningBy(stretches_, &TStretch::unit, unit);
}

qint64 TLogStore::UnitOf(qint64 byte) const {
    if (stretches_.empty())
        return 0;
    const TStretch& s = stretches_[StretchAt(byte)];
    const qint64 bytes = byte - s.byte;
    switch (s.form) {
    case TForm::Hex:
        return s.unit + kHexUnits * bytes;
    case TForm::Text:
        return s.unit + bytes;
    case TForm::Utf16:
        break;
    }
    return s.unit + bytes / 2;
}

qint64 TLogStore::StretchEndUnit(size_t stretch) const {
    return stretch + 1 < stretches_.size() ? stretches_[stretch + 1].unit : units_;
}

// The unit that ends just before a byte offset; a hex pair is never a line break, so it is
// reported as no character.
TLogStore::TUnit TLogStore::UnitBefore(qint64 byte) const {
    const TStretch& s = stretches_[StretchAt(byte - 1)];
    switch (s.form) {
    case TForm::Hex:
        return {0, 1};
    case TForm::Text:
        return {char16_t(arena_[size_t(byte - 1)]), 1};
    case TForm::Utf16:
        break;
    }
    char16_t c;
    std::memcpy(&c, arena_.Data() + byte - 2, sizeof c);
    return {c, 2};
}

// Bytes of the line break that ends just before the next line's start (0 when the next line
// was added rather than broken off).
qint64 TLogStore::BreakBefore(qint64 next, qint64 lineStart) const {
    if (next <= lineStart)
        return 0;
    const TUnit last = UnitBefore(next);
    if (!IsBreak(last.c))
        return 0;
    if (last.c == u'\n' && next - last.bytes > lineStart) {
        const TUnit before = UnitBefore(next - last.bytes);
        if (before.c == u'\r')
            return last.bytes + before.bytes;
    }
    return last.bytes;
}

qint64 TLogStore::LineEndUnit(qsizetype line) const {
    if (line + 1 >= LineCount())
        return units_;
    const qint64 next = starts_.At(line + 1);
    return UnitOf(next - BreakBefore(next, starts_.At(line)));
}

qsizetype TLogStore::LineLength(qsizetype line) const {
    if (line < 0 || line >= LineCount())
        return 0;
    return qsizetype(LineEndUnit(line) - LineFirstUnit(line));
}

// ---- Making the shown characters ----

// Units [from, to) of hex pairs: whole pairs in the middle, parts of one at either end.
static char16_t* RenderHex(const unsigned char* data, qint64 from, qint64 to, char16_t* out) {
    auto unitOf = [data](qint64 unit) {
        const unsigned char b = data[unit / kHexUnits];
        const qint64 digit = unit % kHexUnits;
        return digit == 0 ? kHexDigits[b >> 4] : digit == 1 ? kHexDigits[b & 0xF] : u' ';
    };
    for (; from < to && from % kHexUnits != 0; ++from)
        *out++ = unitOf(from);
    const qint64 wholeEnd = from + (to - from) / kHexUnits * kHexUnits;
    for (const unsigned char* b = data + from / kHexUnits; from < wholeEnd; from += kHexUnits) {
        out[0] = kHexDigits[*b >> 4];
        out[1] = kHexDigits[*b & 0xF];
        out[2] = u' ';
        out += kHexUnits;
        ++b;
    }
    for (; from < to; ++from)
        *out++ = unitOf(from);
    return out;
}

void TLogStore::RenderUnits(qint64 from, qint64 to, char16_t* out) const {
    for (size_t index = StretchAtUnit(from); from < to; ++index) {
        const TStretch& s = stretches_[index];
        const qint64 end = std::min(to, StretchEndUnit(index));
        const unsigned char* data = arena_.Data() + s.byte;
        switch (s.form) {
        case TForm::Hex:
            out = RenderHex(data, from - s.unit, end - s.unit, out);
            break;
        case TForm::Text: {
            const TLogCharTable& table = tables_[s.table];
            for (qint64 unit = from - s.unit; unit < end - s.unit; ++unit)
                *out++ = table[data[unit]];
            break;
        }
        case TForm::Utf16:
            std::memcpy(out, data + 2 * (from - s.unit), size_t(end - from) * sizeof(char16_t));
            out += end - from;
            break;
        }
        from = end;
    }
}

void TLogStore::Render(qsizetype line, qsizetype begin, qsizetype end, char16_t* out) const {
    const qint64 first = LineFirstUnit(line);
    RenderUnits(first + begin, first + end, out);
}

QString TLogStore::Mid(qsizetype line, qsizetype begin, qsizetype count) const {
    if (line < 0 || line >= LineCount())
        return {};
    const qsizetype length = LineLength(line);
    begin = std::clamp<qsizetype>(begin, 0, length);
    count = std::clamp<qsizetype>(count, 0, length - begin);
    QString text(count, Qt::Uninitialized);
    Render(line, begin, begin + count, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

std::vector<TLogRun> TLogStore::Runs(qsizetype line, qsizetype begin, qsizetype end) const {
    std::vector<TLogRun> runs;
    const qint64 first = LineFirstUnit(line);
    qint64 from = first + begin;
    const qint64 to = first + end;
    for (size_t index = StretchAtUnit(from); from < to; ++index) {
        const qint64 runEnd = std::min(to, StretchEndUnit(index));
        const TLogTone tone = stretches_[index].tone;
        if (!runs.empty() && runs.back().tone == tone)
            runs.back().end = qsizetype(runEnd - first);
        else
            runs.push_back({qsizetype(from - first), qsizetype(runEnd - first), tone});
        from = runEnd;
    }
    return runs;
}

QString TLogStore::Line(qsizetype line) const {
    return Mid(line, 0, LineLength(line));
}

TLogPos TLogStore::End() const {
    if (LineCount() == 0)
        return {};
    return {LineCount() - 1, LineLength(LineCount() - 1)};
}

QString TLogStore::Text() const {
    return Text({}, End());
}

QString TLogStore::Text(TLogPos from, TLogPos to) const {
    if (LineCount() == 0)
        return {};
    auto clamp = [this](TLogPos pos) {
        pos.line = std::clamp<qsizetype>(pos.line, 0, LineCount() - 1);
        pos.column = std::clamp<qsizetype>(pos.column, 0, LineLength(pos.line));
        return pos;
    };
    from = clamp(from);
    to = clamp(to);
    if (to < from)
        std::swap(from, to);
    qint64 chars = to.line - from.line;
    for (qsizetype line = from.line; line <= to.line; ++line)
        chars += (line == to.line ? to.column : LineLength(line)) -
                 (line == from.line ? from.column : 0);
    QString text(qsizetype(chars), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype line = from.line; line <= to.line; ++line) {
        const qsizetype begin = line == from.line ? from.column : 0;
        const qsizetype end = line == to.line ? to.column : LineLength(line);
        Render(line, begin, end, out);
        out += end - begin;
        if (line < to.line)
            *out++ = u'\n';
    }
    return text;
}

size_t TLogStore::MemoryUsed() const {
    return arena_.Committed() + starts_.MemoryUsed() + stretches_.capacity() * sizeof(TStretch) +
           tables_.capacity() * sizeof(TLogCharTable);
}

// ---- Visible text ----

static bool ShownAsDot(char16_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

void MakeLogTextVisible(char16_t* chars, qsizetype count) {
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = chars[i];
        if (ShownAsDot(c))
            chars[i] = u'\u00B7';
        else if (c >= 0xD800 && c <= 0xDFFF)
            chars[i] = u'\uFFFD';
    }
}

QString LogVisibleText(QStringView text) {
    QString visible = text.toString();
    MakeLogTextVisible(reinterpret_cast<char16_t*>(visible.data()), visible.size());
    return visible;
}
