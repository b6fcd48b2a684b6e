// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receive log's content: what was received, kept as the bytes themselves, and the
// log's own lines as text.
//
// The store keeps one run of bytes (TLogArena, on disk). Each stretch of it carries the form it is
// shown in: received bytes as hex pairs ("41 0D "), received bytes as the characters of a
// table (the byte rule and code page they were read in), received bytes as lines of a hex
// dump (LogDump.h), or text of the program's own (UTF-16). A received byte thus costs one byte
// however it is shown; the characters of a row are made when the row is drawn, copied, saved or
// searched, by the same rules.
//
// Line model (that of a memo): AddLine puts text on a new line at the end; AppendText
// continues the last line (on an empty log it starts the first). In text, a CR LF, a lone
// LF or a lone CR breaks the line (a CR at the end of one append and an LF at the start of
// the next count as one break); hex pairs never break. A log whose text ends in a line
// break has an empty last line, and that line is where the next added line goes.
//
// The dump form keeps lines of its own: sixteen bytes of the received stream to a line, the
// lines aligned on the stream's offsets (counted since Clear over the dump's bytes and the
// received bytes shown in other forms, which the caller counts with CountReceived). Anything else
// put into the log ends its dump line; dump bytes that come after begin a new line at their own
// offset, which holds only up to the next multiple of sixteen, so that the lines after it are
// aligned again.
//
// Places in the log are lines and columns of the shown text (one column per character,
// line breaks not counted).
//
// Its size is bounded (SetLimit): an append that would pass the limit first drops the oldest
// part, whole lines where they are not too long, else the front of the first line kept; a
// disk that runs full does the same. Lines are then counted from the first one kept; what
// went is told once by TakeDrop, for the view to move its places and to say so.

#include "log/LineStarts.h"
#include "log/LogArena.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <compare>
#include <cstdint>
#include <vector>

// A place in the log between two characters: line index and column inside the line
// (0 to the line's length).
struct TLogPos {
    qsizetype line = 0;
    qsizetype column = 0;
    friend auto operator<=>(const TLogPos&, const TLogPos&) = default;
};

// The character each byte value is shown as in the text form.
using TLogCharTable = std::array<char16_t, 256>;

// The colour a stretch is drawn in: received data and the log's own lines, or data the
// program sent.
enum TLogTone : quint8 { ltPlain, ltSent };

// How received bytes are shown: hex pairs, the characters of a table, or a hex dump. Bytes
// 0D and 0A break the line in the text form. The dump is of received bytes only.
struct TLogByteForm {
    const TLogCharTable* Table = nullptr; // none: hex pairs
    TLogTone Tone = ltPlain;
    bool Dump = false;
    static TLogByteForm Hex(TLogTone tone = ltPlain) { return {nullptr, tone}; }
    static TLogByteForm Text(const TLogCharTable& table, TLogTone tone = ltPlain) {
        return {&table, tone};
    }
    static TLogByteForm HexDump() { return {nullptr, ltPlain, true}; }
};

// Columns [begin, end) of a line drawn in one tone.
struct TLogRun {
    qsizetype begin = 0;
    qsizetype end = 0;
    TLogTone tone = ltPlain;
};

// What went at the front of the log since it was last asked: whole lines, then columns of
// the line that is now the first.
struct TLogDrop {
    qsizetype lines = 0;
    qsizetype columns = 0;
    qint64 bytes = 0;
    bool diskFull = false;
    bool Any() const { return bytes > 0 || lines > 0 || columns > 0; }
};

class TLogStore {
public:
    TLogStore();
    ~TLogStore();
    TLogStore(const TLogStore&) = delete;
    TLogStore& operator=(const TLogStore&) = delete;

    void AddLine(QStringView text, TLogTone tone = ltPlain);
    // Empty text changes nothing.
    void AppendText(QStringView text, TLogTone tone = ltPlain);
    // Received bytes, on a new line or continuing the last one; an empty chunk still makes
    // its new line.
    void AddBytes(QByteArrayView bytes, TLogByteForm form);
    void AppendBytes(QByteArrayView bytes, TLogByteForm form);
    // Received bytes the log shows in another form (hex pairs, text, decoded text) still
    // take their places in the dump's offsets.
    void CountReceived(qint64 bytes);
    qint64 ReceivedBytes() const { return FReceived; }
    void Clear();

    // The most bytes kept (0: the smaller of half the free space of the disk that holds them
    // and kLargestAutoLimit); the least step dropped is a sixteenth of it.
    void SetLimit(qint64 bytes);
    qint64 Limit() const;
    static constexpr qint64 kLargestAutoLimit = qint64(64) << 30;
    // Drops at least the given number of the oldest bytes (see above); the lines dropped.
    qsizetype DropOldest(qint64 bytes, bool diskFull = false);
    TLogDrop TakeDrop();
    // What has been dropped since the last TakeDrop, left to be taken.
    const TLogDrop& PendingDrop() const { return FDrop; }
    // Gives back the memory of pages read or written; what they hold stays on disk.
    void ReleaseMemory();

    qsizetype LineCount() const { return FStarts.Count(); }
    // Lines dropped at the front since the last Clear.
    qint64 FirstLineNumber() const { return FStarts.FirstNumber(); }
    // Characters shown; line breaks are not counted.
    qint64 Length() const { return FChars - FDroppedChars; }
    qsizetype LineLength(qsizetype line) const;
    QString Line(qsizetype line) const;
    // Lines joined with "\n".
    QString Text() const;
    // The text between two places, lines joined with "\n".
    QString Text(TLogPos from, TLogPos to) const;
    TLogPos End() const;
    // The end of the text no later append changes: End(), but the start of a last dump line
    // that still grows (its blanks become hex pairs as bytes arrive).
    TLogPos SettledEnd() const;
    // The characters of columns [begin, end) of a line, written to out.
    void Render(qsizetype line, qsizetype begin, qsizetype end, char16_t* out) const;
    QString Mid(qsizetype line, qsizetype begin, qsizetype count) const;
    // The tones of columns [begin, end) of a line, in order.
    std::vector<TLogRun> Runs(qsizetype line, qsizetype begin, qsizetype end) const;

    // Bytes held for the log's content, received bytes and text of its own together.
    qint64 StoredBytes() const { return qint64(FArena.Size()); }
    // Bytes dropped at the front since the last Clear.
    qint64 DroppedBytes() const { return FArena.Begin(); }
    // What the log holds, on disk and in memory: its bytes, line starts and stretches.
    size_t MemoryUsed() const;

private:
    enum class TForm : quint8 { Hex, Text, Utf16, Dump };
    struct TStretch {
        qint64 byte = 0; // first byte in the arena
        qint64 unit = 0; // first unit: a shown character or a line break's character
        TForm form = TForm::Hex;
        quint8 table = 0; // of the text form
        TLogTone tone = ltPlain;
        qint64 stream = 0; // of the dump form: the first byte's offset among received bytes
    };
    struct TUnit {
        char16_t c = 0;
        int bytes = 0;
    };

    void BeginAddedLine();
    void StartLine(qint64 start, bool byBreak, qint64 charsBefore);
    void PrepareArenas();
    qint64 DropStep() const;
    void MakeRoom(qint64 bytes);
    void DropIfDiskFull();
    struct TCut {
        qsizetype line = 0;
        qint64 byte = 0;
    };
    TCut CutFor(qint64 target, qint64 bytes) const;
    qint64 AlignedInStretch(qint64 byte) const;
    qint64 CharsBefore(qsizetype line) const;
    void DropStretchesBefore(qint64 byte);
    void DropGroupChars();
    void NoteDrop(const TLogDrop& drop);
    void UseForm(TForm form, quint8 table, TLogTone tone);
    quint8 TableId(const TLogCharTable& table);
    void StoreUtf16(QStringView text, TLogTone tone);
    void StoreBytes(QByteArrayView bytes, TLogByteForm form);
    void TakeBreaks(const char16_t* units, qsizetype count, qint64 firstByte, int unitBytes);
    void TakeBreaks(const unsigned char* bytes, qsizetype count, qint64 firstByte);
    bool JoinsPendingCR(char16_t first);
    // The dump form (LogStoreDump in LogStore.cpp).
    void StoreDump(QByteArrayView bytes);
    bool ContinuesDump() const;
    void EndDumpLine();
    void StartDumpLines(qint64 firstByte, qint64 count, bool lineBegun);
    qint64 DumpUnitOf(size_t stretch, qint64 byte) const;
    char16_t* RenderDump(size_t stretch, qint64 from, qint64 to, char16_t* out) const;

    size_t StretchAt(qint64 byte) const;
    size_t StretchAtUnit(qint64 unit) const;
    qint64 UnitOf(qint64 byte) const;
    qint64 StretchEndUnit(size_t stretch) const;
    qint64 StretchEndByte(size_t stretch) const;
    TUnit UnitBefore(qint64 byte) const;
    qint64 BreakBefore(qint64 next, qint64 lineStart) const;
    // The content of a line as units: [first, end).
    qint64 LineFirstUnit(qsizetype line) const { return UnitOf(FStarts.At(line)); }
    qint64 LineEndUnit(qsizetype line) const;
    // The lengths of the lines that ended last, by absolute line number (kRecentLines of
    // them): the view asks for each new line's length, and reading it from the arena would
    // touch pages the kernel has not mapped for this process yet.
    static constexpr qint64 kRecentLines = qint64(1) << 16;
    void NoteLineEnded(qint64 charsBefore);
    bool RecentLength(qsizetype line, qsizetype& length) const;
    void RenderUnits(qint64 from, qint64 to, char16_t* out) const;

    TLogArena FArena;
    TLineStarts FStarts;
    TLogArenaArray<TStretch> FStretches;
    // Characters before the first line of each group of lines (by absolute line number),
    // from FFirstGroup on: what a drop takes is counted per group, not per line.
    std::vector<qint64> FGroupChars;
    qint64 FFirstGroup = 0;
    qint64 FDroppedChars = 0;
    qint64 FLimit = 0;
    bool FPrepared = false;
    TLogDrop FDrop;
    std::vector<TLogCharTable> FTables;
    const TLogCharTable* FLastTable = nullptr;
    quint8 FLastTableId = 0;
    qint64 FUnits = 0;
    // Characters ever stored (Length is what is kept of them).
    qint64 FChars = 0;
    std::vector<quint32> FRecentLengths;
    // The first line (absolute number) whose recorded length holds; the first kept line
    // after a drop may have lost its front.
    qint64 FRecentFirst = 0;
    // Characters before the start of the last line.
    qint64 FLastLineChars = 0;
    // Received bytes since Clear: the offset the next dump byte is shown at.
    qint64 FReceived = 0;
    // The last append ended with a CR: an LF opening the next one belongs to that break.
    bool FPendingCR = false;
    // The last line was begun by a line break, not added.
    bool FLastLineByBreak = false;
};

// What a row shows for the stored characters: controls other than line breaks (which are
// never stored) become a visible dot, so every character keeps exactly one cell.
void MakeLogTextVisible(char16_t* chars, qsizetype count);
QString LogVisibleText(QStringView text);
