#pragma once
// The text of the receive log and the geometry the view needs over it.
//
// TLogStore keeps the characters (UTF-16, line breaks not stored) in fixed-size blocks, so
// that a log of hundreds of megabytes never needs one huge buffer copied while it grows,
// and the starts of the lines in a compact index. Appending costs what is appended.
//
// TLogRows wraps the lines of a store at a number of columns (one character per column,
// monospaced) and maps rows to lines and back. It keeps per group of lines the row count
// and the longest line, so a change of width costs per line at most, usually per group.

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <memory>
#include <vector>

// A place in the log between two characters: line index and column inside the line
// (0 to the line's length).
struct TLogPos {
    qsizetype line = 0;
    qsizetype column = 0;
    friend auto operator<=>(const TLogPos&, const TLogPos&) = default;
};

// One wrapped row: the line and which of its rows (0 = the first).
struct TLogRow {
    qsizetype line = 0;
    qsizetype sub = 0;
    friend bool operator==(const TLogRow&, const TLogRow&) = default;
};

// Starts of the lines, as character offsets into the store, in groups of a fixed number of
// lines. Inside a group the offsets are kept relative to the group's first line, as 16-bit
// numbers while they fit and wider ones only when they do not.
class TLineStarts {
public:
    static constexpr int kGroupShift = 12;
    static constexpr qsizetype kGroupLines = qsizetype(1) << kGroupShift;

    void Push(qint64 start);
    qint64 At(qsizetype line) const;
    qsizetype Count() const { return count_; }
    void Clear();
    size_t MemoryUsed() const;

private:
    struct TGroup {
        qint64 base = 0;
        int width = 2;
        std::vector<quint16> narrow;
        std::vector<quint32> wide;
        std::vector<qint64> full;
        qsizetype Size() const;
        void Widen(qint64 offset);
    };
    std::vector<TGroup> groups_;
    qsizetype count_ = 0;
};

class TLogStore {
public:
    TLogStore();
    ~TLogStore();
    TLogStore(const TLogStore&) = delete;
    TLogStore& operator=(const TLogStore&) = delete;

    // Puts the text on a new line at the end.
    void AddLine(QStringView text);
    // Continues the last line (on an empty store it starts the first); empty text changes
    // nothing.
    void AppendText(QStringView text);
    void Clear();

    qsizetype LineCount() const { return starts_.Count(); }
    // Characters stored; line breaks are not stored.
    qint64 Length() const { return length_; }
    qint64 LineStart(qsizetype line) const { return starts_.At(line); }
    qsizetype LineLength(qsizetype line) const;
    QString Line(qsizetype line) const;
    // Lines joined with "\n".
    QString Text() const;
    // The text between two places, lines joined with "\n".
    QString Text(TLogPos from, TLogPos to) const;
    TLogPos End() const;

    char16_t At(qint64 offset) const;
    void Copy(qint64 offset, qsizetype count, char16_t* out) const;
    QString Mid(qint64 offset, qsizetype count) const;

    size_t MemoryUsed() const;

    static constexpr int kBlockShift = 18;
    static constexpr qsizetype kBlockChars = qsizetype(1) << kBlockShift;

private:
    void AppendBroken(QStringView text);
    void StartLine();
    void Write(const char16_t* chars, qsizetype count);

    // Blocks are mapped from the system directly, so clearing a big log gives its memory back
    // at once instead of leaving it to the allocator's heap.
    struct TBlockRelease {
        void operator()(char16_t* block) const;
    };
    using TBlock = std::unique_ptr<char16_t[], TBlockRelease>;
    static TBlock NewBlock();

    std::vector<TBlock> blocks_;
    TLineStarts starts_;
    qint64 length_ = 0;
    // The last append ended with a CR: an LF opening the next one belongs to that break.
    bool pendingCR_ = false;
};

class TLogRows {
public:
    explicit TLogRows(const TLogStore& store);

    // Re-wraps every line at the given width (at least 1 column).
    void SetColumns(qsizetype columns);
    qsizetype Columns() const { return columns_; }
    // Takes in what was appended to the store since the last call.
    void Sync();
    // Forgets every line (after the store was cleared).
    void Reset();

    qint64 Count() const;
    qsizetype RowsOf(qsizetype line) const { return RowsFor(store_.LineLength(line)); }
    qsizetype RowsFor(qsizetype length) const;
    qint64 FirstRowOf(qsizetype line) const;
    qint64 IndexOf(TLogRow row) const { return FirstRowOf(row.line) + row.sub; }
    // The row at a global row number, clamped to the rows there are.
    TLogRow RowAt(qint64 index) const;
    // The row that shows a place; the end of a line belongs to its last row.
    TLogRow RowOf(TLogPos pos) const;
    // First column of a row and the column after its last character.
    qsizetype RowBegin(TLogRow row) const { return row.sub * columns_; }
    qsizetype RowEnd(TLogRow row) const;
    // The row after or before; false at either end of the log.
    bool Next(TLogRow& row) const;
    bool Previous(TLogRow& row) const;
    // Moves a row by a number of rows, clamped to the log.
    TLogRow Step(TLogRow row, qint64 delta) const;

private:
    struct TGroup {
        qint64 firstRow = 0;
        qint64 rows = 0;
        qsizetype longest = 0;
    };
    qsizetype GroupOf(qint64 rowIndex) const;
    void AccountLine(qsizetype line, qsizetype length);
    void RecountGroup(qsizetype group);

    const TLogStore& store_;
    std::vector<TGroup> groups_;
    qsizetype columns_ = 80;
    qsizetype lines_ = 0;
    qsizetype lastLength_ = 0;
};

// What a row shows for the stored characters: controls other than line breaks (which are
// never stored) become a visible dot, so every character keeps exactly one cell.
void MakeLogTextVisible(char16_t* chars, qsizetype count);
QString LogVisibleText(QStringView text);
