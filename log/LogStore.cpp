// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogStore.h"

#include "log/LogDump.h"

#include <algorithm>
#include <cstring>
#include <limits>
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
    MakeRoom(text.size() * qint64(sizeof(char16_t)));
    BeginAddedLine();
    StoreUtf16(text, tone);
    DropIfDiskFull();
}

void TLogStore::AppendText(QStringView text, TLogTone tone) {
    if (text.isEmpty())
        return;
    MakeRoom(text.size() * qint64(sizeof(char16_t)));
    EndDumpLine();
    if (LineCount() == 0)
        StartLine(FArena.End(), false, FChars);
    StoreUtf16(text, tone);
    DropIfDiskFull();
}

void TLogStore::AddBytes(QByteArrayView bytes, TLogByteForm form) {
    MakeRoom(bytes.size());
    BeginAddedLine();
    StoreBytes(bytes, form);
    DropIfDiskFull();
}

void TLogStore::AppendBytes(QByteArrayView bytes, TLogByteForm form) {
    if (bytes.isEmpty())
        return;
    MakeRoom(bytes.size());
    if (!form.Dump)
        EndDumpLine();
    if (LineCount() == 0)
        StartLine(FArena.End(), false, FChars);
    StoreBytes(bytes, form);
    DropIfDiskFull();
}

void TLogStore::Clear() {
    FArena.Clear();
    FStarts.Clear();
    FStretches.Clear();
    std::vector<TLogCharTable>().swap(FTables);
    std::vector<qint64>().swap(FGroupChars);
    FFirstGroup = 0;
    FDroppedChars = 0;
    FPrepared = false;
    FDrop = {};
    FLastTable = nullptr;
    FUnits = 0;
    FChars = 0;
    FReceived = 0;
    FPendingCR = false;
    FLastLineByBreak = false;
    std::vector<quint32>().swap(FRecentLengths);
    FRecentFirst = 0;
    FLastLineChars = 0;
}

// A memo's text that ends in a line break shows an empty last line with the caret on it:
// the added line is written there instead of below it.
void TLogStore::BeginAddedLine() {
    FPendingCR = false;
    const bool lastLineOpen = FLastLineByBreak && LineCount() > 0 && FStarts.Last() == FArena.End();
    if (lastLineOpen)
        FLastLineByBreak = false;
    else
        StartLine(FArena.End(), false, FChars);
}

void TLogStore::StartLine(qint64 start, bool byBreak, qint64 charsBefore) {
    NoteLineEnded(charsBefore);
    if (((FStarts.FirstNumber() + LineCount()) & (TLineStarts::kGroupLines - 1)) == 0)
        FGroupChars.push_back(charsBefore);
    FStarts.Push(start);
    FLastLineByBreak = byBreak;
}

void TLogStore::UseForm(TForm form, quint8 table, TLogTone tone) {
    if (!FStretches.Empty()) {
        const TStretch& last = FStretches.Back();
        if (last.form == form && last.table == table && last.tone == tone)
            return;
    }
    FStretches.Push({FArena.End(), FUnits, form, table, tone});
}

quint8 TLogStore::TableId(const TLogCharTable& table) {
    // The caller's table may have been refilled in place (a new code page) since: the same
    // address alone does not make the same table.
    if (&table == FLastTable && FTables[FLastTableId] == table)
        return FLastTableId;
    auto same = std::find(FTables.begin(), FTables.end(), table);
    if (same == FTables.end()) {
        // Tables are few (a byte rule and a code page each); should a run use more than a
        // byte can number, the last one is overwritten, which only changes how old text reads.
        if (FTables.size() == 256)
            FTables.back() = table;
        else
            FTables.push_back(table);
        same = FTables.end() - 1;
    }
    FLastTable = &table;
    FLastTableId = quint8(same - FTables.begin());
    return FLastTableId;
}

bool TLogStore::JoinsPendingCR(char16_t first) {
    const bool joins = FPendingCR && first == u'\n';
    FPendingCR = false;
    return joins;
}

void TLogStore::StoreUtf16(QStringView text, TLogTone tone) {
    if (text.isEmpty())
        return;
    UseForm(TForm::Utf16, 0, tone);
    const qint64 first = FArena.End();
    FArena.Append(text.utf16(), size_t(text.size()) * sizeof(char16_t));
    FUnits += text.size();
    TakeBreaks(text.utf16(), text.size(), first, 2);
}

void TLogStore::StoreBytes(QByteArrayView bytes, TLogByteForm form) {
    if (bytes.isEmpty())
        return;
    if (form.Dump) {
        StoreDump(bytes);
        return;
    }
    const qint64 first = FArena.End();
    if (!form.Table) {
        UseForm(TForm::Hex, 0, form.Tone);
        FArena.Append(bytes.data(), size_t(bytes.size()));
        FUnits += kHexUnits * bytes.size();
        FChars += kHexUnits * bytes.size();
        FPendingCR = false;
        return;
    }
    UseForm(TForm::Text, TableId(*form.Table), form.Tone);
    FArena.Append(bytes.data(), size_t(bytes.size()));
    FUnits += bytes.size();
    TakeBreaks(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), first);
}

// Lines begin after each break; the units that are not breaks are shown characters.
void TLogStore::TakeBreaks(const char16_t* units, qsizetype count, qint64 firstByte,
                           int unitBytes) {
    qsizetype i = 0;
    if (JoinsPendingCR(units[0])) {
        FStarts.SetLast(firstByte + unitBytes);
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
                FPendingCR = true;
            }
        }
        StartLine(firstByte + (i + 1) * unitBytes, true, FChars + (i + 1) - breaks);
    }
    FChars += count - breaks;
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
        FStarts.SetLast(firstByte + 1);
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
                FPendingCR = true;
            }
        }
        StartLine(firstByte + i + 1, true, FChars + (i + 1) - breaks);
    }
    FChars += count - breaks;
}

// ---- Finding the units of a line ----

// The last stretch that begins at or before a place, counted in one of its two measures.
// Appends land in the last stretch, so that one is tried before the search.
template <typename TItem>
static size_t LastBeginningBy(const TLogArenaArray<TItem>& stretches, qint64 TItem::*begin,
                              qint64 place) {
    if (stretches.Empty() || place >= stretches.Back().*begin)
        return stretches.Empty() ? 0 : stretches.Size() - 1;
    auto after = std::upper_bound(stretches.begin(), stretches.end(), place,
                                  [begin](qint64 p, const TItem& s) { return p < s.*begin; });
    return size_t(after - stretches.begin()) - 1;
}

size_t TLogStore::StretchAt(qint64 byte) const {
    return LastBeginningBy(FStretches, &TStretch::byte, byte);
}

size_t TLogStore::StretchAtUnit(qint64 unit) const {
    return LastBeginningBy(FStretches, &TStretch::unit, unit);
}

qint64 TLogStore::UnitOf(qint64 byte) const {
    if (FStretches.Empty())
        return 0;
    const size_t index = StretchAt(byte);
    const TStretch& s = FStretches[index];
    const qint64 bytes = byte - s.byte;
    switch (s.form) {
    case TForm::Hex:
        return s.unit + kHexUnits * bytes;
    case TForm::Text:
        return s.unit + bytes;
    case TForm::Dump:
        return DumpUnitOf(index, byte);
    case TForm::Utf16:
        break;
    }
    return s.unit + bytes / 2;
}

qint64 TLogStore::StretchEndUnit(size_t stretch) const {
    return stretch + 1 < FStretches.Size() ? FStretches[stretch + 1].unit : FUnits;
}

qint64 TLogStore::StretchEndByte(size_t stretch) const {
    return stretch + 1 < FStretches.Size() ? FStretches[stretch + 1].byte : FArena.End();
}

// The unit that ends just before a byte offset; a hex pair or a dump byte is never a line
// break, so it is reported as no character.
TLogStore::TUnit TLogStore::UnitBefore(qint64 byte) const {
    const TStretch& s = FStretches[StretchAt(byte - 1)];
    switch (s.form) {
    case TForm::Hex:
    case TForm::Dump:
        return {0, 1};
    case TForm::Text:
        return {char16_t(FArena[byte - 1]), 1};
    case TForm::Utf16:
        break;
    }
    char16_t c;
    std::memcpy(&c, FArena.At(byte - 2), sizeof c);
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
        return FUnits;
    const qint64 next = FStarts.At(line + 1);
    return UnitOf(next - BreakBefore(next, FStarts.At(line)));
}

// Lines longer than a quint32 counts are measured the long way. The record grows with the
// log up to kRecentLines, so that a short log (or a fuzzer's input) keeps it small; what it
// held before growing is measured the long way too.
void TLogStore::NoteLineEnded(qint64 charsBefore) {
    if (LineCount() > 0) {
        const qint64 line = FStarts.FirstNumber() + LineCount() - 1;
        const qint64 size = qint64(FRecentLengths.size());
        if (size == 0 || (line - FRecentFirst >= size && size < kRecentLines)) {
            FRecentLengths.assign(size_t(std::max<qint64>(size * 2, 256)), 0);
            // A first line that lost its front to a drop stays measured the long way.
            FRecentFirst = std::max(FRecentFirst, line);
        }
        const qint64 length = charsBefore - FLastLineChars;
        FRecentLengths[size_t(line & (qint64(FRecentLengths.size()) - 1))] =
            quint32(std::min<qint64>(length, std::numeric_limits<quint32>::max()));
    }
    FLastLineChars = charsBefore;
}

bool TLogStore::RecentLength(qsizetype line, qsizetype& length) const {
    const qint64 number = FStarts.FirstNumber() + line;
    const qint64 count = FStarts.FirstNumber() + LineCount();
    const qint64 size = qint64(FRecentLengths.size());
    if (line + 1 >= LineCount() || number < FRecentFirst || number < count - 1 - size)
        return false;
    const quint32 recorded = FRecentLengths[size_t(number & (size - 1))];
    if (recorded == std::numeric_limits<quint32>::max())
        return false;
    length = qsizetype(recorded);
    return true;
}

qsizetype TLogStore::LineLength(qsizetype line) const {
    if (line < 0 || line >= LineCount())
        return 0;
    qsizetype recent = 0;
    if (RecentLength(line, recent))
        return recent;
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
        const TStretch& s = FStretches[index];
        const qint64 end = std::min(to, StretchEndUnit(index));
        const unsigned char* data = FArena.At(s.byte);
        switch (s.form) {
        case TForm::Hex:
            out = RenderHex(data, from - s.unit, end - s.unit, out);
            break;
        case TForm::Text: {
            const TLogCharTable& table = FTables[s.table];
            for (qint64 unit = from - s.unit; unit < end - s.unit; ++unit)
                *out++ = table[data[unit]];
            break;
        }
        case TForm::Utf16:
            std::memcpy(out, data + 2 * (from - s.unit), size_t(end - from) * sizeof(char16_t));
            out += end - from;
            break;
        case TForm::Dump:
            out = RenderDump(index, from, end, out);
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
        const TLogTone tone = FStretches[index].tone;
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
    return FArena.Size() + FStarts.MemoryUsed() + FStretches.Size() * sizeof(TStretch) +
           FTables.capacity() * sizeof(TLogCharTable) + FGroupChars.capacity() * sizeof(qint64) +
           FRecentLengths.capacity() * sizeof(quint32);
}

// ---- The dump form ----
//
// A dump stretch begins a line of its own, and a new line begins at each multiple of 16 of
// the stream offset inside it; nothing else shares its lines. Each line counts its fixed
// frame once (at the byte that begins it) and one unit per byte, so a place in the stretch
// still maps to units by arithmetic alone.

void TLogStore::CountReceived(qint64 bytes) {
    FReceived += std::max<qint64>(bytes, 0);
}

// The last line is a dump line whose bytes run on to the received offset of now.
bool TLogStore::ContinuesDump() const {
    if (FStretches.Empty() || FStretches.Back().form != TForm::Dump)
        return false;
    const TStretch& s = FStretches.Back();
    const qint64 end = FArena.End();
    return FStarts.Last() != end && s.stream + (end - s.byte) == FReceived;
}

TLogPos TLogStore::SettledEnd() const {
    const TLogPos end = End();
    if (ContinuesDump() && end.column < DumpLineLength(kDumpLineBytes))
        return {end.line, 0};
    return end;
}

// Something other than dump bytes goes on its own line after a dump line.
void TLogStore::EndDumpLine() {
    if (!FStretches.Empty() && FStretches.Back().form == TForm::Dump &&
        FStarts.Last() != FArena.End())
        StartLine(FArena.End(), false, FChars);
}

void TLogStore::StoreDump(QByteArrayView bytes) {
    FPendingCR = false;
    const qint64 first = FArena.End();
    const bool begins = !ContinuesDump();
    if (begins) {
        // An empty last line (a new log, or one just added) takes the dump; else a new one.
        if (LineCount() == 0 || FStarts.Last() != first)
            StartLine(first, false, FChars);
        FLastLineByBreak = false;
        FStretches.Push({first, FUnits, TForm::Dump, 0, ltPlain, FReceived});
        FUnits += kDumpLineFrame;
        FChars += kDumpLineFrame;
    }
    FArena.Append(bytes.data(), size_t(bytes.size()));
    StartDumpLines(first, bytes.size(), begins);
    FUnits += bytes.size();
    FChars += bytes.size();
    FReceived += bytes.size();
}

// Lines at the multiples of 16 among the offsets of count bytes now stored from firstByte.
void TLogStore::StartDumpLines(qint64 firstByte, qint64 count, bool lineBegun) {
    qint64 next = (FReceived + kDumpLineBytes - 1) / kDumpLineBytes * kDumpLineBytes;
    if (lineBegun && next == FReceived)
        next += kDumpLineBytes;
    for (; next < FReceived + count; next += kDumpLineBytes) {
        StartLine(firstByte + (next - FReceived), false, FChars + (next - FReceived));
        FUnits += kDumpLineFrame;
        FChars += kDumpLineFrame;
    }
}

qint64 TLogStore::DumpUnitOf(size_t stretch, qint64 byte) const {
    if (byte >= StretchEndByte(stretch))
        return StretchEndUnit(stretch);
    const TStretch& s = FStretches[stretch];
    const qint64 at = byte - s.byte;
    const qint64 linesBefore = (s.stream + at) / kDumpLineBytes - s.stream / kDumpLineBytes;
    return s.unit + kDumpLineFrame * linesBefore + at;
}

// Units [from, to) of a dump stretch, a line at a time.
char16_t* TLogStore::RenderDump(size_t stretch, qint64 from, qint64 to, char16_t* out) const {
    const TStretch& s = FStretches[stretch];
    const qint64 bytes = StretchEndByte(stretch) - s.byte;
    const qint64 firstCount = std::min<qint64>(bytes, kDumpLineBytes - s.stream % kDumpLineBytes);
    const qint64 wholeLine = DumpLineLength(kDumpLineBytes);
    qint64 lineByte = 0;
    qint64 lineUnit = s.unit;
    if (from - s.unit >= DumpLineLength(firstCount)) {
        const qint64 later = (from - s.unit - DumpLineLength(firstCount)) / wholeLine;
        lineByte = firstCount + later * kDumpLineBytes;
        lineUnit += DumpLineLength(firstCount) + later * wholeLine;
    }
    const unsigned char* data = FArena.At(s.byte);
    while (from < to) {
        const qint64 offset = s.stream + lineByte;
        const int count =
            int(std::min<qint64>(kDumpLineBytes - offset % kDumpLineBytes, bytes - lineByte));
        const qint64 end = std::min(to, lineUnit + DumpLineLength(count));
        RenderDumpLine(quint64(offset), data + lineByte, count, from - lineUnit, end - lineUnit,
                       out);
        out += end - from;
        from = end;
        lineByte += count;
        lineUnit += DumpLineLength(count);
    }
    return out;
}

// ---- Visible text ----

static bool ShownAsDot(char16_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

static bool HighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

static bool LowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// A character beyond the first plane (an emoji, from UTF-8 text) is a pair of units and keeps
// both of its cells; a half without its other half, as a row's edge or a bad stream leaves
// it, has no glyph and shows as U+FFFD.
void MakeLogTextVisible(char16_t* chars, qsizetype count) {
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = chars[i];
        if (ShownAsDot(c)) {
            chars[i] = u'\u00B7';
        } else if (HighSurrogate(c) && i + 1 < count && LowSurrogate(chars[i + 1])) {
            ++i;
        } else if (HighSurrogate(c) || LowSurrogate(c)) {
            chars[i] = u'\uFFFD';
        }
    }
}

QString LogVisibleText(QStringView text) {
    QString visible = text.toString();
    MakeLogTextVisible(reinterpret_cast<char16_t*>(visible.data()), visible.size());
    return visible;
}
