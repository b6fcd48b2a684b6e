// SPDX-License-Identifier: GPL-3.0-or-later
// The receive log's store and its wrapped rows against a plain model: one QString (and one
// tone per character) for each line, fed one shown character at a time. Every line, the text
// between any two places, the tones of a line and the row arithmetic must agree.
//
// The input is a script, one operation after another:
//   op byte: low three bits the operation, bit 3 the sent tone, the high four bits a form
//     (for text: odd = two bytes per UTF-16 unit; for bytes: 0 = hex pairs, 11 = hex dump,
//     else a table);
//   0 add a line, 1 append text, 2 add bytes, 3 append bytes: a length byte, then the
//     characters or bytes;
//   4 repeat the last of those: a count byte, below F0 the count itself, from F0 on 4096
//     times (byte - EF);
//   5 wrap at a number of columns: one byte; with bit 3, drop the oldest bytes instead, at
//     least eight times that byte (512 times in fuzz_logstore_long), as the size limit does;
//   6 clear;
//   7 fill the shared table in place with another table's characters: one byte.
// A log stops growing at 1024 shown characters; in fuzz_logstore_long at 65536, which is
// what crosses the groups of line starts and their 16-bit offsets.

#include "FuzzSupport.h"
#include "log/LogDump.h"
#include "log/LogRows.h"
#include "log/LogStore.h"
#include "platform/CodePage.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

// One unit of what a chunk shows: a character, or a line break.
struct TShown {
    char16_t c = 0;
    enum TBreak : quint8 { None, CR, LF } breaks = None;
};

// A dump line as the canonical dump writes it, upper case: offset, the two halves of hex
// pairs, the ASCII between bars.
QString ReferenceDumpLine(qint64 offset, const QByteArray& bytes) {
    const QByteArray offsetDigits =
        QByteArray::number(quint64(offset) & 0xFFFFFFFF, 16).rightJustified(8, '0');
    auto half = [&bytes](qsizetype from) {
        return bytes.mid(from, 8).toHex(' ').leftJustified(23, ' ');
    };
    QByteArray ascii = bytes;
    for (char& c : ascii)
        if (uchar(c) < 0x20 || uchar(c) >= 0x7F)
            c = '.';
    return QString::fromLatin1((offsetDigits + "  " + half(0) + "  " + half(8)).toUpper() + "  |" +
                               ascii + '|');
}

class TReferenceLog {
public:
    void AddLine(const std::vector<TShown>& units, TLogTone tone) {
        if (!(lastByBreak_ && lines_.last().isEmpty()))
            NewLine();
        lastByBreak_ = false;
        pendingCR_ = false;
        Feed(units, tone);
    }
    void Append(const std::vector<TShown>& units, TLogTone tone) {
        if (units.empty())
            return;
        if (lines_.isEmpty() || dumpLine_)
            NewLine();
        Feed(units, tone);
    }
    void AddDump(const QByteArray& bytes) {
        AddLine({}, ltPlain);
        AppendDump(bytes);
    }
    // A dump line goes on while nothing else came since and the offsets run on.
    void AppendDump(const QByteArray& bytes) {
        if (bytes.isEmpty())
            return;
        if (lines_.isEmpty())
            NewLine();
        if (!(dumpLine_ && dumpEnd_ == received_)) {
            if (!lines_.last().isEmpty())
                NewLine();
            dumpLine_ = true;
            dumpOffset_ = received_;
            dumpBytes_.clear();
        }
        for (char byte : bytes) {
            if (!dumpBytes_.isEmpty() && received_ % 16 == 0) {
                ShowDumpLine();
                NewLine();
                dumpLine_ = true;
                dumpOffset_ = received_;
            }
            dumpBytes_ += byte;
            ++received_;
        }
        ShowDumpLine();
        dumpEnd_ = received_;
        lastByBreak_ = false;
        pendingCR_ = false;
    }
    void CountReceived(qint64 bytes) { received_ += bytes; }
    void Clear() { *this = TReferenceLog(); }
    // What the store says it dropped: whole lines, then the front of the line now first.
    void DropFront(qsizetype lines, qsizetype columns) {
        for (qsizetype i = 0; i < lines; ++i)
            length_ -= lines_[i].size();
        lines_.remove(0, lines);
        tones_.remove(0, lines);
        length_ -= columns;
        lines_.first().remove(0, columns);
        tones_.first().remove(0, columns);
    }

    const QStringList& Lines() const { return lines_; }
    const QList<QByteArray>& Tones() const { return tones_; }
    qint64 Length() const { return length_; }
    qint64 Received() const { return received_; }

private:
    void ShowDumpLine() {
        length_ -= lines_.last().size();
        lines_.last() = ReferenceDumpLine(dumpOffset_, dumpBytes_);
        tones_.last() = QByteArray(lines_.last().size(), char(ltPlain));
        length_ += lines_.last().size();
    }
    void NewLine() {
        lines_.append(QString());
        tones_.append(QByteArray());
        dumpLine_ = false;
        dumpBytes_.clear();
    }
    void Feed(const std::vector<TShown>& units, TLogTone tone) {
        for (size_t i = 0; i < units.size(); ++i) {
            const TShown& u = units[i];
            if (i == 0 && pendingCR_ && u.breaks == TShown::LF)
                continue;
            if (u.breaks == TShown::None) {
                lines_.last() += QChar(u.c);
                tones_.last() += char(tone);
                ++length_;
                continue;
            }
            NewLine();
            lastByBreak_ = true;
            if (u.breaks == TShown::CR && i + 1 < units.size() && units[i + 1].breaks == TShown::LF)
                ++i;
        }
        if (!units.empty())
            pendingCR_ = units.back().breaks == TShown::CR;
    }

    QStringList lines_;
    QList<QByteArray> tones_;
    qint64 length_ = 0;
    bool pendingCR_ = false;
    bool lastByBreak_ = false;
    // Received bytes so far, and the last line's dump: its offset, bytes and where it ended.
    qint64 received_ = 0;
    bool dumpLine_ = false;
    qint64 dumpOffset_ = 0;
    QByteArray dumpBytes_;
    qint64 dumpEnd_ = -1;
};

// The tables received bytes are read by: each code page by the serial rule (same code, "?"
// where the page lacks it) and the ANSI rule (the page's character), and one odd table
// whose line-break bytes show as other characters and other bytes as CR, LF and surrogates.
std::vector<TLogCharTable> MakeTables() {
    std::vector<TLogCharTable> tables;
    for (int number : {1254, 1252, 1251, 1253}) {
        const TCodePage page(number);
        TLogCharTable serial{};
        TLogCharTable ansi{};
        for (int b = 0; b < 256; ++b) {
            const QChar same(b);
            serial[size_t(b)] = page.Contains(same) ? same.unicode() : u'?';
            ansi[size_t(b)] = page.ToChar(uchar(b)).unicode();
        }
        tables.push_back(serial);
        tables.push_back(ansi);
    }
    TLogCharTable odd{};
    for (int b = 0; b < 256; ++b)
        odd[size_t(b)] = char16_t(0xD780 + b * 3);
    odd[0x0D] = u'\u00B6';
    odd[0x0A] = u'\u21B5';
    odd[0x20] = u'\r';
    odd[0x21] = u'\n';
    odd[0x22] = 0;
    tables.push_back(odd);
    return tables;
}

const std::vector<TLogCharTable>& Tables() {
    static const std::vector<TLogCharTable> tables = MakeTables();
    return tables;
}

// A reader of the script that yields zeros once the input is used up.
class TScript {
public:
    TScript(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    bool AtEnd() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? bytes_[at_++] : 0; }
    QByteArray Bytes(size_t count) {
        count = std::min(count, size_ - at_);
        const QByteArray out(reinterpret_cast<const char*>(bytes_ + at_), qsizetype(count));
        at_ += count;
        return out;
    }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
};

// The places the checks look at come from the input too, so that a failure replays.
class TPicker {
public:
    explicit TPicker(const uint8_t* bytes, size_t size) {
        for (size_t i = 0; i < size; ++i)
            state_ = (state_ ^ bytes[i]) * 0x100000001B3ull;
    }
    qint64 Below(qint64 bound) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return bound <= 0 ? 0 : qint64(state_ % quint64(bound));
    }

private:
    quint64 state_ = 0xCBF29CE484222325ull;
};

struct TChunk {
    enum TKind : quint8 { AddText, AppendText, AddBytes, AppendBytes } kind = AddText;
    TLogTone tone = ltPlain;
    QString text;
    QByteArray bytes;
    const TLogCharTable* table = nullptr;
    bool dump = false;
    // What the model is fed, made once for the many repeats of a chunk.
    std::vector<TShown> shown;
};

std::vector<TShown> ShownText(const QString& text) {
    std::vector<TShown> units;
    for (QChar c : text)
        units.push_back({c.unicode(), c == u'\r'   ? TShown::CR
                                      : c == u'\n' ? TShown::LF
                                                   : TShown::None});
    return units;
}

std::vector<TShown> ShownBytes(const QByteArray& bytes, const TLogCharTable* table) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::vector<TShown> units;
    for (char c : bytes) {
        const uchar b = uchar(c);
        if (!table) {
            units.push_back({digits[b >> 4]});
            units.push_back({digits[b & 0xF]});
            units.push_back({u' '});
        } else {
            units.push_back({(*table)[b], b == 0x0D   ? TShown::CR
                                          : b == 0x0A ? TShown::LF
                                                      : TShown::None});
        }
    }
    return units;
}

// Made again when the shared table is refilled: the store reads a table when it shows a byte.
void MakeShown(TChunk& chunk) {
    const bool text = chunk.kind == TChunk::AddText || chunk.kind == TChunk::AppendText;
    chunk.shown = text ? ShownText(chunk.text) : ShownBytes(chunk.bytes, chunk.table);
}

void ApplyDump(const TChunk& chunk, TLogStore& store, TReferenceLog& reference) {
    if (chunk.kind == TChunk::AddBytes) {
        store.AddBytes(chunk.bytes, TLogByteForm::HexDump());
        reference.AddDump(chunk.bytes);
    } else {
        store.AppendBytes(chunk.bytes, TLogByteForm::HexDump());
        reference.AppendDump(chunk.bytes);
    }
}

void Apply(const TChunk& chunk, TLogStore& store, TReferenceLog& reference) {
    if (chunk.dump)
        return ApplyDump(chunk, store, reference);
    const TLogByteForm form{chunk.table, chunk.tone};
    // As the window does: received bytes shown in another form count in the dump's offsets.
    const bool received = chunk.tone == ltPlain && !chunk.bytes.isEmpty();
    if (received && (chunk.kind == TChunk::AddBytes || chunk.kind == TChunk::AppendBytes)) {
        store.CountReceived(chunk.bytes.size());
        reference.CountReceived(chunk.bytes.size());
    }
    switch (chunk.kind) {
    case TChunk::AddText:
        store.AddLine(chunk.text, chunk.tone);
        reference.AddLine(chunk.shown, chunk.tone);
        break;
    case TChunk::AppendText:
        store.AppendText(chunk.text, chunk.tone);
        reference.Append(chunk.shown, chunk.tone);
        break;
    case TChunk::AddBytes:
        store.AddBytes(chunk.bytes, form);
        reference.AddLine(chunk.shown, chunk.tone);
        break;
    case TChunk::AppendBytes:
        store.AppendBytes(chunk.bytes, form);
        reference.Append(chunk.shown, chunk.tone);
        break;
    }
}

TChunk ReadChunk(uint8_t op, TScript& script, const TLogCharTable& shared) {
    TChunk chunk;
    chunk.kind = TChunk::TKind(op & 7);
    chunk.tone = op & 8 ? ltSent : ltPlain;
    const unsigned form = op >> 4;
    const size_t length = script.Byte();
    if (chunk.kind == TChunk::AddText || chunk.kind == TChunk::AppendText) {
        if (form & 1) {
            const QByteArray units = script.Bytes(2 * length);
            for (qsizetype i = 0; i + 1 < units.size(); i += 2)
                chunk.text += QChar(char16_t(uchar(units[i]) | uchar(units[i + 1]) << 8));
        } else {
            chunk.text = QString::fromLatin1(script.Bytes(length));
        }
        MakeShown(chunk);
        return chunk;
    }
    chunk.bytes = script.Bytes(length);
    const size_t tables = Tables().size() + 1;
    const size_t choice = form % (tables + 2);
    chunk.dump = choice == tables + 1;
    if (chunk.dump)
        chunk.tone = ltPlain;
    else
        chunk.table = choice == 0 ? nullptr : choice == tables ? &shared : &Tables()[choice - 1];
    if (!chunk.dump)
        MakeShown(chunk);
    return chunk;
}

// What copying from one place to another gives: the clamped places in order, lines joined.
QString ReferenceText(const QStringList& lines, TLogPos from, TLogPos to) {
    if (lines.isEmpty())
        return {};
    auto clamp = [&](TLogPos pos) {
        pos.line = std::clamp<qsizetype>(pos.line, 0, lines.size() - 1);
        pos.column = std::clamp<qsizetype>(pos.column, 0, lines[pos.line].size());
        return pos;
    };
    from = clamp(from);
    to = clamp(to);
    if (to < from)
        std::swap(from, to);
    if (from.line == to.line)
        return lines[from.line].mid(from.column, to.column - from.column);
    QString text = lines[from.line].mid(from.column);
    for (qsizetype line = from.line + 1; line < to.line; ++line)
        text += u'\n' + lines[line];
    return text + u'\n' + lines[to.line].left(to.column);
}

std::vector<TLogRun> ReferenceRuns(const QByteArray& tones, qsizetype begin, qsizetype end) {
    std::vector<TLogRun> runs;
    for (qsizetype i = begin; i < end; ++i) {
        const TLogTone tone = TLogTone(tones[i]);
        if (!runs.empty() && runs.back().tone == tone)
            runs.back().end = i + 1;
        else
            runs.push_back({i, i + 1, tone});
    }
    return runs;
}

void CheckRuns(const TLogStore& store, const TReferenceLog& reference, qsizetype line,
               qsizetype begin, qsizetype end) {
    const std::vector<TLogRun> actual = store.Runs(line, begin, end);
    const std::vector<TLogRun> expected = ReferenceRuns(reference.Tones()[line], begin, end);
    FUZZ_CHECK_EQUAL(qsizetype(actual.size()), qsizetype(expected.size()));
    for (size_t i = 0; i < actual.size(); ++i) {
        FUZZ_CHECK_EQUAL(actual[i].begin, expected[i].begin);
        FUZZ_CHECK_EQUAL(actual[i].end, expected[i].end);
        FUZZ_CHECK_EQUAL(int(actual[i].tone), int(expected[i].tone));
    }
}

void CheckLine(const TLogStore& store, const TReferenceLog& reference, qsizetype i, TPicker& pick) {
    const QStringList& lines = reference.Lines();
    FUZZ_CHECK_EQUAL(store.Line(i), lines[i]);
    CheckRuns(store, reference, i, 0, lines[i].size());
    const qsizetype begin = pick.Below(lines[i].size() + 1);
    CheckRuns(store, reference, i, begin, begin + pick.Below(lines[i].size() - begin + 1));
}

// Every line's length, and the whole text below, cover each line of a long log; the ways of
// reading one line (Line, Runs) are tried on all lines of a short log and on the first, the
// last and some picked ones of a long one.
constexpr qsizetype kLinesReadWhole = 512;
constexpr qint64 kLongText = qint64(1) << 14;

void CheckLines(const TLogStore& store, const TReferenceLog& reference, TPicker& pick) {
    const QStringList& lines = reference.Lines();
    FUZZ_CHECK_EQUAL(store.LineCount(), lines.size());
    FUZZ_CHECK_EQUAL(store.Length(), reference.Length());
    for (qsizetype i = 0; i < lines.size(); ++i)
        FUZZ_CHECK_EQUAL(store.LineLength(i), lines[i].size());
    if (lines.size() <= kLinesReadWhole) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            CheckLine(store, reference, i, pick);
    } else {
        for (qsizetype i = 0; i < 64; ++i)
            CheckLine(store, reference, i < 32 ? i : pick.Below(lines.size()), pick);
        for (qsizetype i = lines.size() - 32; i < lines.size(); ++i)
            CheckLine(store, reference, i, pick);
    }
    FUZZ_CHECK_EQUAL(store.Text(), lines.join(u'\n'));
    const TLogPos end =
        lines.isEmpty() ? TLogPos{} : TLogPos{lines.size() - 1, lines.last().size()};
    FUZZ_CHECK(store.End() == end);
    for (qsizetype line : {qsizetype(-1), lines.size()}) {
        FUZZ_CHECK_EQUAL(store.LineLength(line), qsizetype(0));
        FUZZ_CHECK_EQUAL(store.Line(line), QString());
    }
}

// Places a little outside the log as well, which copy clamps.
TLogPos SomePlace(const QStringList& lines, TPicker& pick) {
    const qsizetype line = pick.Below(lines.size() + 2) - 1;
    const qsizetype length = line >= 0 && line < lines.size() ? lines[line].size() : 3;
    return {line, qsizetype(pick.Below(length + 3)) - 1};
}

void CheckCopies(const TLogStore& store, const TReferenceLog& reference, TPicker& pick) {
    const QStringList& lines = reference.Lines();
    // A copy costs a pass over the text between its places; long logs get a few.
    const int copies = reference.Length() > kLongText ? 3 : 16;
    for (int i = 0; i < copies; ++i) {
        const TLogPos from = SomePlace(lines, pick);
        const TLogPos to = SomePlace(lines, pick);
        FUZZ_CHECK_EQUAL(store.Text(from, to), ReferenceText(lines, from, to));
        if (from.line < 0 || from.line >= lines.size())
            continue;
        const qsizetype count = pick.Below(lines[from.line].size() + 3) - 1;
        const QString& text = lines[from.line];
        const qsizetype begin = std::clamp<qsizetype>(from.column, 0, text.size());
        FUZZ_CHECK_EQUAL(store.Mid(from.line, from.column, count),
                         text.mid(begin, std::clamp<qsizetype>(count, 0, text.size() - begin)));
    }
}

// The text told so far loses what the log dropped at its front: the lines with their breaks
// (counted on the model, as a shown character may be a line feed too), then the columns.
void DropFrontOfText(QString& text, const QStringList& lines, qsizetype dropped,
                     qsizetype columns) {
    qsizetype cut = columns;
    for (qsizetype i = 0; i < dropped; ++i)
        cut += lines[i].size() + 1;
    text.remove(0, cut);
}

// Rows: each line takes its length over the columns, rounded up, and at least one row.
void CheckRows(const TLogRows& rows, const TReferenceLog& reference, TPicker& pick) {
    const QStringList& lines = reference.Lines();
    const qsizetype columns = rows.Columns();
    std::vector<qint64> first(size_t(lines.size()) + 1, 0);
    for (qsizetype i = 0; i < lines.size(); ++i)
        first[size_t(i) + 1] =
            first[size_t(i)] + std::max<qsizetype>(1, (lines[i].size() + columns - 1) / columns);
    const qint64 count = first.back();
    FUZZ_CHECK_EQUAL(rows.Count(), count);
    if (lines.isEmpty())
        return;
    // Finding a row walks the lines of its group when one is wider than the columns: a long
    // log gets a few.
    const int picks = lines.size() > kLinesReadWhole ? 4 : 24;
    for (int i = 0; i < picks; ++i) {
        const qsizetype line = pick.Below(lines.size());
        FUZZ_CHECK_EQUAL(rows.FirstRowOf(line), first[size_t(line)]);
        const qint64 index = pick.Below(count + 4) - 2;
        const qint64 clamped = std::clamp<qint64>(index, 0, count - 1);
        const auto at = std::upper_bound(first.begin(), first.end(), clamped) - first.begin() - 1;
        const TLogRow row = rows.RowAt(index);
        FUZZ_CHECK_EQUAL(row.line, qsizetype(at));
        FUZZ_CHECK_EQUAL(row.sub, qsizetype(clamped - first[size_t(at)]));
        FUZZ_CHECK_EQUAL(rows.RowEnd(row),
                         std::min(lines[row.line].size(), (row.sub + 1) * columns));
        const qint64 delta = pick.Below(400) - 200;
        const TLogRow stepped = rows.Step(row, delta);
        FUZZ_CHECK_EQUAL(rows.IndexOf(stepped), std::clamp<qint64>(clamped + delta, 0, count - 1));
        const qsizetype column = pick.Below(lines[line].size() + 1);
        const TLogRow place = rows.RowOf({line, column});
        FUZZ_CHECK_EQUAL(place.line, line);
        const qsizetype lastSub = qsizetype(first[size_t(line) + 1] - first[size_t(line)]) - 1;
        FUZZ_CHECK_EQUAL(place.sub, std::min(column / columns, lastSub));
    }
}

void CheckAll(const TLogStore& store, const TLogRows& rows, const TReferenceLog& reference,
              TPicker& pick) {
    CheckLines(store, reference, pick);
    CheckCopies(store, reference, pick);
    CheckRows(rows, reference, pick);
}

// Long logs are fuzzed by a harness of their own (fuzz_logstore_long, this file built with
// TELYOLU_FUZZ_LONG_LOGS): each of its inputs costs as much as a hundred short ones, and
// mixed in here they kept this harness's rate at a few dozen inputs a second.
#ifdef TELYOLU_FUZZ_LONG_LOGS
// Enough to cross groups of line starts and their 16-bit offsets, not so much that a run
// takes long.
constexpr qint64 kUnitsAllowed = qint64(1) << 16;
constexpr int kDropShift = 9;
#else
// Enough for many lines, rows, forms and wraps in one log, and quick.
constexpr qint64 kUnitsAllowed = qint64(1) << 10;
constexpr int kDropShift = 3;
#endif
// What a chunk costs of that besides its characters: most checks go over every line, so a
// log of sixty thousand empty lines would take as long as a hundred inputs; this still
// leaves room for more lines than a group holds.
constexpr qint64 kUnitsPerChunk = 8;

int RepeatCount(uint8_t code) {
    return code < 0xF0 ? code : (code - 0xEF) * 4096;
}

// One store for the whole run, cleared before and after each input: a fresh one per input
// costs its arena's reservation and first pages every time, which outweighed the checks on
// small inputs. Clearing it is one of the operations checked anyway.
struct TSharedLog {
    TLogStore store;
    TLogRows rows{store};
    void Clear() {
        store.Clear();
        rows.Reset();
    }
};

TSharedLog& SharedLog() {
    static TSharedLog* log = [] {
        auto* made = new TSharedLog;
        made->store.SetLimit(qint64(1) << 20);
        return made;
    }();
    return *log;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    TSharedLog& log = SharedLog();
    log.Clear();
    TLogStore& store = log.store;
    TLogRows& rows = log.rows;
    TReferenceLog reference;
    TLogCharTable shared = Tables().front();
    TScript script(bytes, size);
    TPicker pick(bytes, size);
    TChunk last;
    bool haveLast = false;
    qint64 units = 0;
    const qint64 mostUnits = kUnitsAllowed;
    // Each received byte is kept as itself, each character of the log's own as UTF-16.
    qint64 stored = 0;
    // What a text capture is told, piece by piece.
    QString told;
    auto apply = [&](const TChunk& chunk) {
        const TLogPos settled = store.SettledEnd();
        Apply(chunk, store, reference);
        told += store.Text(settled, store.SettledEnd());
        rows.Sync();
        units += chunk.text.size() + 3 * chunk.bytes.size() + kUnitsPerChunk;
        stored += 2 * chunk.text.size() + chunk.bytes.size();
        FUZZ_CHECK_EQUAL(store.StoredBytes(), stored);
        FUZZ_CHECK_EQUAL(store.LineCount(), reference.Lines().size());
        FUZZ_CHECK_EQUAL(store.Length(), reference.Length());
        FUZZ_CHECK_EQUAL(store.ReceivedBytes(), reference.Received());
        if (!reference.Lines().isEmpty())
            FUZZ_CHECK_EQUAL(store.LineLength(store.LineCount() - 1),
                             reference.Lines().last().size());
    };
    // As the view follows a drop: the rows lose the lines, the capture what it was told.
    auto dropOldest = [&](qint64 bytes) {
        store.DropOldest(bytes);
        const TLogDrop drop = store.TakeDrop();
        FUZZ_CHECK_EQUAL(store.StoredBytes(), stored - drop.bytes);
        // At least what was asked, but for the last line's front and a dump line (never cut
        // inside, and sixteen bytes at most) when less than a line was asked.
        FUZZ_CHECK(drop.bytes >= std::min(bytes, stored) || store.LineCount() == 1 ||
                   bytes < kDumpLineBytes);
        FUZZ_CHECK(!drop.diskFull);
        stored -= drop.bytes;
        if (!drop.Any())
            return;
        DropFrontOfText(told, reference.Lines(), drop.lines, drop.columns);
        reference.DropFront(drop.lines, drop.columns);
        rows.DropFront(drop.lines);
        rows.Sync();
        FUZZ_CHECK_EQUAL(store.LineCount(), reference.Lines().size());
        FUZZ_CHECK_EQUAL(store.Length(), reference.Length());
    };
    while (!script.AtEnd() && units < mostUnits) {
        const uint8_t op = script.Byte();
        switch (op & 7) {
        case 4: {
            const int count = RepeatCount(script.Byte());
            for (int i = 0; haveLast && i < count && units < mostUnits; ++i)
                apply(last);
            break;
        }
        case 5:
            if (op & 8)
                dropOldest(qint64(script.Byte()) << kDropShift);
            else
                rows.SetColumns(script.Byte());
            break;
        case 6:
            CheckAll(store, rows, reference, pick);
            FUZZ_CHECK_EQUAL(told, store.Text({}, store.SettledEnd()));
            told.clear();
            store.Clear();
            rows.Reset();
            reference.Clear();
            stored = 0;
            break;
        case 7:
            shared = Tables()[script.Byte() % Tables().size()];
            if (haveLast)
                MakeShown(last);
            break;
        default:
            last = ReadChunk(op, script, shared);
            haveLast = true;
            apply(last);
            break;
        }
    }
    CheckAll(store, rows, reference, pick);
    FUZZ_CHECK_EQUAL(told, store.Text({}, store.SettledEnd()));
    // Nothing of this input stays behind for the next one (nor looks like a leak).
    log.Clear();
    return 0;
}
