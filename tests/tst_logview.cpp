// SPDX-License-Identifier: GPL-3.0-or-later
// The receive log: its line model, the store behind it, wrapping, scrolling and selection.

#include "log/LogFindBar.h"
#include "log/LogRows.h"
#include "log/LogSearch.h"
#include "log/LogStore.h"
#include "log/LogView.h"
#include "tests/support/DialogsRecorder.h"
#include "tests/support/HexText.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// A deliberately naive log: one QString per line, fed character by character.
class TReferenceLog {
public:
    // A text that ends in a line break has an empty last line; an added line goes there.
    void AddLine(QStringView text) {
        // The added line reuses the last line only when a break opened it and nothing has been
        // written there yet; otherwise it opens a new one. For example, after "OK\r\n" the lines
        // are ["OK", ""], so AddLine("x") gives ["OK", "x"]. On an empty log the short-circuit
        // keeps lines_.last() from being called.
        if (!(lastByBreak_ && lines_.last().isEmpty()))
            lines_.append(QString());
        // Cleared so that a second added line after an empty added one opens its own line, as in
        // ["OK", "", "*"].
        lastByBreak_ = false;
        // A CR left pending by earlier text must not join with an LF at the start of the added
        // text, so that LF counts as a new break.
        pendingCR_ = false;
        Feed(text);
    }
    // An empty append returns before touching pendingCR_, so a CR, an empty append and then an LF
    // still make one break.
    void AppendText(QStringView text) {
        if (text.isEmpty())
            return;
        if (lines_.isEmpty())
            lines_.append(QString());
        Feed(text);
    }
    const QStringList& Lines() const { return lines_; }
    // Gives the offset of a position in the lines joined by '\n': each earlier line counts its
    // length plus one for the separator. With lines ["ab", "c"], position {1, 1} gives 2 + 1 + 1 =
    // 4.
    qsizetype Offset(TLogPos pos) const {
        qsizetype offset = 0;
        for (qsizetype line = 0; line < pos.line; ++line)
            offset += lines_[line].size() + 1;
        return offset + pos.column;
    }

private:
    // Splits text into lines: CR, LF and CR LF each end a line, and every other character goes
    // onto the last line unchanged.
    void Feed(QStringView text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // Only the first character of a chunk can complete a CR LF that was split across
            // appends. An LF later in the chunk after a CR is handled below, and an LF at the
            // start of a chunk not preceded by a CR is a break of its own.
            if (i == 0 && pendingCR_ && c == u'\n')
                continue;
            if (c == u'\r' || c == u'\n') {
                lines_.append(QString());
                lastByBreak_ = true;
                // Inside one chunk, CR followed by LF is a single break, while LF followed by CR
                // is two because only this order is joined.
                if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
            } else {
                lines_.last() += c;
            }
        }
        // The last character of the chunk decides whether the next chunk's leading LF is
        // swallowed.
        if (!text.isEmpty())
            pendingCR_ = text.endsWith(u'\r');
    }
    QStringList lines_;
    bool pendingCR_ = false;
    bool lastByBreak_ = false;
};

// Serial bytes as characters of the same code, and one the code page lacks as "?".
const TLogCharTable& SerialTable() {
    // Maps each byte to the character with the same code, except 0xFD, which shows as "?" in the
    // role of a byte the code page lacks. The table is built once, on first use.
    static const TLogCharTable table = [] {
        TLogCharTable t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = b == 0xFD ? u'?' : char16_t(b);
        return t;
    }();
    return table;
}

// Builds the text the text form should show for bytes; the uchar cast makes bytes from 0x80 up
// index entries 128 to 255 rather than negative ones.
QString TableText(const QByteArray& bytes, const TLogCharTable& table) {
    QString text;
    for (char b : bytes)
        text += QChar(table[uchar(b)]);
    return text;
}

// Runs a script of log operations: "L" adds a line of text, "A" appends text, "H"/"h" add or
// append received bytes in the hex form, "T"/"t" in the text form.
void RunScript(TLogStore& store, const QStringList& script) {
    // The first character of each entry picks the operation and the rest is its payload; any
    // letter not matched below appends bytes in text form, which is what "t" relies on.
    for (const QString& op : script) {
        const QStringView rest = QStringView(op).mid(1);
        // toLatin1 turns each payload character into the byte with the same code, so a QChar(0xE7)
        // in a script becomes byte 0xE7.
        const QByteArray bytes = rest.toLatin1();
        const TLogByteForm text = TLogByteForm::Text(SerialTable());
        switch (op[0].unicode()) {
        case u'L':
            store.AddLine(rest);
            break;
        case u'A':
            store.AppendText(rest);
            break;
        case u'H':
            store.AddBytes(bytes, TLogByteForm::Hex());
            break;
        case u'h':
            store.AppendBytes(bytes, TLogByteForm::Hex());
            break;
        case u'T':
            store.AddBytes(bytes, text);
            break;
        default:
            store.AppendBytes(bytes, text);
            break;
        }
    }
}

// Counts characters without line separators, which is what Length() is compared with in every test
// here.
qsizetype TotalLength(const QStringList& lines) {
    qsizetype length = 0;
    for (const QString& line : lines)
        length += line.size();
    return length;
}

// Returns null when the window never gets exposed, so each caller's QVERIFY(view) stops the test
// before any key or mouse events are sent.
std::unique_ptr<TLogView> ShownView(QSize size = {400, 200}) {
    auto view = std::make_unique<TLogView>();
    view->resize(size);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

// Adds each string as its own line through the view's AddLine.
void AddLines(TLogView& view, const QStringList& lines) {
    for (const QString& line : lines)
        view.AddLine(line);
}

} // namespace

// Lets TLogPos be a test data column, as the search rows need for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(TLogPos)

class TestLogView : public QObject {
    Q_OBJECT

private slots:
    void lineModel_data();
    void lineModel();
    void storeMatchesNaiveLogAcrossBlocksAndGroups();
    void mixedForms_data();
    void mixedForms();
    void tableRefilledInPlaceReadsLaterBytes();
    void selectionAndCopyAcrossForms();
    void searchFindsInShownText_data();
    void searchFindsInShownText();
    void findFieldSelectsMatchAndEscapeKeepsIt();
    void saveWritesShownTextAsUtf8();
    void clearEmptiesAndFreesMemory();
    void rowsWrapAtColumns_data();
    void rowsWrapAtColumns();
    void rowsMapBothWaysAfterAppendsAndRewraps();
    void controlCharactersShownAsDots_data();
    void controlCharactersShownAsDots();
    void viewWrapsAtItsWidth();
    void scrollToEndShowsLastLine();
    void holdsPlaceWhileScrolledUpAndFollowsAgain();
    void resizeKeepsTopLine();
    void ctrlAAndCtrlCCopyEverything();
    void mouseDragSelects();
    void keysMoveAndExtendSelection_data();
    void keysMoveAndExtendSelection();
    void contextMenuCopiesAndSelectsAll();
    void fontPointSize();
    void hugeSingleLine();
};

// Entries starting with "L" add a line and all others append text; each row gives the lines that
// must result under the break rules.
void TestLogView::lineModel_data() {
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty log") << QStringList{} << QStringList{};
    QTest::newRow("empty append leaves log empty") << QStringList{"A"} << QStringList{};
    QTest::newRow("append starts first line") << QStringList{"Aab"} << QStringList{"ab"};
    QTest::newRow("append continues added line")
        << QStringList{"Lab", "Acd"} << QStringList{"abcd"};
    QTest::newRow("add line twice") << QStringList{"Lab", "Lcd"} << QStringList{"ab", "cd"};
    QTest::newRow("empty added line") << QStringList{"La", "L"} << QStringList{"a", ""};
    QTest::newRow("CR LF, LF and CR break")
        << QStringList{"Aa\r\nb\nc\rd"} << QStringList{"a", "b", "c", "d"};
    QTest::newRow("break at end opens empty line") << QStringList{"Aa\r\n"} << QStringList{"a", ""};
    QTest::newRow("LF CR is two breaks") << QStringList{"Aa\n\rb"} << QStringList{"a", "", "b"};
    QTest::newRow("CR then LF across appends")
        << QStringList{"Aa\r", "A\nb"} << QStringList{"a", "b"};
    QTest::newRow("CR, empty append, LF")
        << QStringList{"Aa\r", "A", "A\nb"} << QStringList{"a", "b"};
    QTest::newRow("CR then CR across appends")
        << QStringList{"Aa\r", "A\rb"} << QStringList{"a", "", "b"};
    QTest::newRow("LF after CR only joins at start")
        << QStringList{"Aa\r", "Ab\n"} << QStringList{"a", "b", ""};
    QTest::newRow("added line does not join a CR")
        << QStringList{"Aa\r", "L\nb"} << QStringList{"a", "", "b"};
    QTest::newRow("prefix line then data on it")
        << QStringList{"L[12 msn] ", "AOK"} << QStringList{"[12 msn] OK"};
    QTest::newRow("controls stored exactly")
        << QStringList{QStringLiteral("A\x01\t\x1b") + QChar(0) + QChar(0x7f)}
        << QStringList{QStringLiteral("\x01\t\x1b") + QChar(0) + QChar(0x7f)};
}

void TestLogView::lineModel() {
    QFETCH(QStringList, operations);
    QFETCH(QStringList, lines);
    TLogView view;
    for (const QString& op : operations) {
        if (op.startsWith(u'L'))
            view.AddLine(QStringView(op).mid(1));
        else
            view.AppendText(QStringView(op).mid(1));
    }
    // Line count, each line, the '\n'-joined text and the total length must all agree with the
    // expected lines, whatever breaks produced them.
    QCOMPARE(view.LineCount(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(view.Line(i), lines[i]);
    QCOMPARE(view.Text(), lines.join(u'\n'));
    QCOMPARE(view.Length(), TotalLength(lines));
    // Asking for the line just past the last one must give an empty string.
    QCOMPARE(view.Line(lines.size()), QString());
}

// Random appends big and small of the log's own text and of received bytes in both forms,
// against the naive log fed the text each would show: committed memory is crossed inside
// a single append, groups of line starts outgrow their narrow offsets, and forms change
// anywhere in a line.
void TestLogView::storeMatchesNaiveLogAcrossBlocksAndGroups() {
    // A fixed seed makes any failing sequence repeat exactly.
    QRandomGenerator random(20240611);
    TLogStore store;
    TReferenceLog reference;
    // Holds both CR LF and LF CR, a control character and "ğ", which is outside Latin-1.
    const QString alphabet = QStringLiteral("ab \r\n\r\n\x01ğ");
    // The explicit size of 10 takes in the literal's terminating NUL as well, so byte 0 is among
    // the random bytes.
    const QByteArray byteAlphabet("ab \r\n\r\n\x01\xFD", 10);
    const TLogCharTable& table = SerialTable();
    for (int op = 0; op < 4000; ++op) {
        // About one operation in 40 is a long run of up to 199999 units of a single letter. The
        // rest are under 60, so most lines stay short while a few appends are large.
        const bool longRun = random.bounded(40) == 0;
        const int size = longRun ? random.bounded(1, 200000) : random.bounded(0, 60);
        // About a third of the operations start a new line; the rest continue the last one.
        const bool newLine = random.bounded(3) == 0;
        // Kind 0 is the log's own text, kind 1 is received bytes in hex form and kind 2 is
        // received bytes in text form through the serial table.
        const int kind = random.bounded(3);
        if (kind == 0) {
            QString text(size, Qt::Uninitialized);
            for (QChar& c : text)
                c = longRun ? QChar(u'x') : alphabet[random.bounded(int(alphabet.size()))];
            newLine ? store.AddLine(text) : store.AppendText(text);
            newLine ? reference.AddLine(text) : reference.AppendText(text);
            continue;
        }
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& b : bytes)
            b = longRun ? 'y' : byteAlphabet[random.bounded(int(byteAlphabet.size()))];
        const bool hex = kind == 1;
        const TLogByteForm form = hex ? TLogByteForm::Hex() : TLogByteForm::Text(table);
        // The reference is fed what each form shows, so it applies its own break rules to the
        // shown text. Hex pairs hold no CR or LF characters and so never break a line there.
        const QString shown = hex ? HexPairs(bytes) : TableText(bytes, table);
        newLine ? store.AddBytes(bytes, form) : store.AppendBytes(bytes, form);
        newLine ? reference.AddLine(shown) : reference.AppendText(shown);
    }
    const QStringList& lines = reference.Lines();
    // The stored size must end up above three steps of 4 MiB; only the long runs make this
    // reachable.
    QVERIFY(store.StoredBytes() > 3 * (qint64(4) << 20)); // across steps of committed memory
    // More than two groups of line starts must exist, so lines in later groups are read through
    // their group's base.
    QVERIFY(store.LineCount() > 2 * TLineStarts::kGroupLines);
    QCOMPARE(store.LineCount(), lines.size());
    QCOMPARE(store.Length(), TotalLength(lines));
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(store.Line(i), lines[i]);
    const QString all = lines.join(u'\n');
    QCOMPARE(store.Text(), all);
    // Fifty random ranges check Text(a, b) against the reference text, with the two ends given in
    // either order.
    for (int i = 0; i < 50; ++i) {
        auto place = [&] {
            const qsizetype line = random.bounded(int(lines.size()));
            // The column can equal the line's length, so line ends are among the chosen positions.
            return TLogPos{line, random.bounded(int(lines[line].size()) + 1)};
        };
        const TLogPos a = place();
        const TLogPos b = place();
        // std::min and std::max order the two positions, so the expected range is the same
        // whichever of a and b comes first.
        const qsizetype from = reference.Offset(std::min(a, b));
        const qsizetype to = reference.Offset(std::max(a, b));
        QCOMPARE(store.Text(a, b), all.mid(from, to - from));
    }
}

// Scripts mix the log's text with bytes in both forms, using the letters RunScript reads.
void TestLogView::mixedForms_data() {
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("lines");

    // "AB" in text form, then hex pairs "0D 0A " on the same line, then "C" in text form, a break
    // and "D" give the lines "AB0D 0A C" and "D".
    QTest::newRow("form change in the middle of a line")
        << QStringList{"tAB", "h\r\n", "tC\r\nD"} << QStringList{"AB0D 0A C", "D"};
    // The break after "OK" leaves an empty last line, and the hex byte 0x41 goes onto it as "41 ".
    QTest::newRow("byte line break in text ends the line")
        << QStringList{"tOK\r\n", "h\x41"} << QStringList{"OK", "41 "};
    QTest::newRow("CR in text, LF in hex: no join")
        << QStringList{"ta\r", "h\n"} << QStringList{"a", "0A "};
    QTest::newRow("CR and LF in two text chunks: one break")
        << QStringList{"ta\r", "t\nb"} << QStringList{"a", "b"};
    QTest::newRow("CR in the log's text, LF received: one break")
        << QStringList{"Ax\r", "t\ny"} << QStringList{"x", "y"};
    // AddBytes always starts a line, and hex pairs for CR and LF are shown, not acted on.
    QTest::newRow("hex pairs never break")
        << QStringList{"H\r\n", "H\r"} << QStringList{"0D 0A ", "0D "};
    // "x" in hex is "78 "; the empty hex and text chunks that follow each still open an empty
    // line.
    QTest::newRow("empty chunk makes its line")
        << QStringList{"Hx", "H", "T"} << QStringList{"78 ", "", ""};
    QTest::newRow("code page: a byte it lacks is ?")
        << QStringList{QStringLiteral("T") + QChar(0xE7) + QChar(0xFD)}
        << QStringList{QStringLiteral("ç?")};
    QTest::newRow("added line goes on the line a break left")
        << QStringList{"tOK\r\n", "L[0 msn] ", "tOK"} << QStringList{"OK", "[0 msn] OK"};
    QTest::newRow("an empty added line there, then the reply")
        << QStringList{"tOK\r\n", "L", "tx"} << QStringList{"OK", "x"};
    QTest::newRow("an added line after a line break that is no longer last")
        << QStringList{"tOK\r\n", "L", "L*"} << QStringList{"OK", "", "*"};
    // A character beyond the first plane takes two UTF-16 units; both must stay on the added line,
    // and later text bytes continue that line.
    QTest::newRow("wide characters outside the code page in a log line")
        << QStringList{"tab", QStringLiteral("LBağlandı ✓ \U0001D11E"), "tc"}
        << QStringList{"ab", QStringLiteral("Bağlandı ✓ \U0001D11Ec")};
}

void TestLogView::mixedForms() {
    QFETCH(QStringList, script);
    QFETCH(QStringList, lines);
    TLogStore store;
    RunScript(store, script);
    QCOMPARE(store.LineCount(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(store.Line(i), lines[i]);
    QCOMPARE(store.Text(), lines.join(u'\n'));
    QCOMPARE(store.Length(), TotalLength(lines));
}

// The window's table of a byte rule is rebuilt in place when the code page changes: bytes
// received before keep the old characters, bytes after take the new ones.
void TestLogView::tableRefilledInPlaceReadsLaterBytes() {
    // The table is changed in the same variable between the two appends. The byte 0x80 received
    // first must still show U+0080, and the one after must show the euro sign.
    TLogCharTable table = SerialTable();
    TLogStore store;
    store.AppendBytes("\x80", TLogByteForm::Text(table));
    table[0x80] = u'\u20AC';
    store.AppendBytes("\x80", TLogByteForm::Text(table));
    QCOMPARE(store.Line(0), QStringLiteral("\u0080\u20AC"));
}

// What is painted, selected and copied comes from the same rows: a selection that starts in
// the log's text and ends inside a hex pair copies exactly those characters.
void TestLogView::selectionAndCopyAcrossForms() {
    auto view = ShownView({600, 200});
    QVERIFY(view);
    view->AddLine(u"[5 msn] ");
    view->AppendBytes("OK\r\n", TLogByteForm::Text(SerialTable()));
    view->AppendBytes("\x01\xFF", TLogByteForm::Hex());
    view->AppendText(u"*");
    const QString shown = QStringLiteral("[5 msn] OK\n01 FF *");
    QCOMPARE(view->Text(), shown);

    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(view.get(), Qt::Key_Right);
    QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(view->SelectedText(), QStringLiteral("sn] OK\n01 F"));

    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), shown);
}

// Where the search stops, for a text sought from a place; a line of more than one window
// holds a match across the windows' border, and hex pairs are searched as shown.
void TestLogView::searchFindsInShownText_data() {
    // The found column is where the match begins. A TLogPos with line -1 in the last column means
    // the search must end as not found.
    QTest::addColumn<QString>("text");
    QTest::addColumn<TLogPos>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<Qt::CaseSensitivity>("sensitivity");
    QTest::addColumn<TLogPos>("found"); // line -1: not found

    const auto ci = Qt::CaseInsensitive;
    QTest::newRow("first from the start") << "ok" << TLogPos{0, 0} << true << ci << TLogPos{1, 3};
    QTest::newRow("next after a match") << "ok" << TLogPos{1, 5} << true << ci << TLogPos{3, 0};
    QTest::newRow("wraps to the start") << "ok" << TLogPos{3, 1} << true << ci << TLogPos{1, 3};
    QTest::newRow("previous") << "ok" << TLogPos{3, 0} << false << ci << TLogPos{1, 3};
    QTest::newRow("previous wraps to the end")
        << "ok" << TLogPos{1, 3} << false << ci << TLogPos{3, 0};
    QTest::newRow("case counts when asked")
        << "OK" << TLogPos{0, 0} << true << Qt::CaseSensitive << TLogPos{3, 0};
    QTest::newRow("hex pairs as shown") << "0d 0a" << TLogPos{0, 0} << true << ci << TLogPos{2, 3};
    // The needle starts three characters before the end of the first window, so three of its
    // characters fall on each side of the border.
    QTest::newRow("across the border of two windows")
        << "needle" << TLogPos{0, 0} << true << ci << TLogPos{4, TLogSearch::kWindow - 3};
    QTest::newRow("across the border, backwards")
        << "needle" << TLogPos{5, 0} << false << ci << TLogPos{4, TLogSearch::kWindow - 3};
    QTest::newRow("nowhere") << "absent" << TLogPos{2, 2} << true << ci << TLogPos{-1, 0};
}

void TestLogView::searchFindsInShownText() {
    QFETCH(QString, text);
    QFETCH(TLogPos, from);
    QFETCH(bool, forward);
    QFETCH(Qt::CaseSensitivity, sensitivity);
    QFETCH(TLogPos, found);
    TLogStore store;
    store.AddLine(u"first");
    store.AddBytes("ab ok\r\n", TLogByteForm::Text(SerialTable()));
    store.AppendBytes("A\r\n", TLogByteForm::Hex());
    store.AddLine(u"OK then");
    store.AddLine(QString(TLogSearch::kWindow - 3, u'x') + QStringLiteral("needle") +
                  QString(100, u'y'));
    store.AddLine(u"last");
    TLogSearch search(store);
    search.Start(text, from, forward, sensitivity);
    // The search runs in slices until it leaves the Searching state; 1000 is the budget given to
    // each slice.
    while (search.State() == TLogSearch::Searching)
        search.Continue(1000);
    if (found.line < 0) {
        QCOMPARE(search.State(), TLogSearch::NotFound);
        return;
    }
    QCOMPARE(search.State(), TLogSearch::Found);
    QCOMPARE(search.Match().begin, found);
    // Every expected match lies within one line, so its end is on the same line, the text's length
    // further on.
    QCOMPARE(search.Match().end, (TLogPos{found.line, found.column + text.size()}));
}

// Ctrl+F, a text, Enter: the match is selected; Escape gives the focus back with the match
// still selected, so Ctrl+C copies it. Nothing found says so.
void TestLogView::findFieldSelectsMatchAndEscapeKeepsIt() {
    auto view = ShownView();
    QVERIFY(view);
    view->activateWindow();
    view->setFocus();
    for (int i = 0; i < 300; ++i)
        view->AddLine(QStringLiteral("line %1").arg(i));
    view->AddLine(u"the Reply is here");
    view->ScrollToEnd();
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);

    QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
    TLogFindBar* bar = view->FindBar();
    QVERIFY(bar && bar->isVisible());
    QTRY_VERIFY(bar->Field()->hasFocus());
    QTest::keyClicks(bar->Field(), QStringLiteral("reply"));
    // The spy is made before Enter so that it cannot miss the first FindFinished.
    QSignalSpy finished(view.get(), &TLogView::FindFinished);
    QTest::keyClick(bar->Field(), Qt::Key_Return);
    QTRY_COMPARE(finished.size(), 1);
    // The first argument of FindFinished tells whether a match was found.
    QCOMPARE(finished.front().front().toBool(), true);
    QCOMPARE(view->SelectedText(), QStringLiteral("Reply"));
    QCOMPARE(view->LastVisibleLine(), 300);

    // Escape hides the bar and returns focus to the log; the match stays selected, so Ctrl+C
    // copies it.
    QTest::keyClick(bar->Field(), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QTRY_VERIFY(view->hasFocus());
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Reply"));

    QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
    // Ctrl+A selects the field's old text so the typed text replaces it.
    QTest::keyClick(bar->Field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(bar->Field(), QStringLiteral("line 1"));
    QTest::keyClick(bar->Field(), Qt::Key_Return, Qt::ShiftModifier); // the one before
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(view->SelectedText(), QStringLiteral("line 1"));
    QCOMPARE(view->FirstVisibleLine() <= 199 && view->LastVisibleLine() >= 199, true);

    QTest::keyClick(bar->Field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(bar->Field(), QStringLiteral("absent"));
    // F3 also starts a search; when it finds nothing, the bar's status says so and the previous
    // selection stays.
    QTest::keyClick(bar->Field(), Qt::Key_F3);
    QTRY_COMPARE(finished.size(), 3);
    QCOMPARE(finished.last().front().toBool(), false);
    QCOMPARE(bar->Status(), QStringLiteral("bulunamadı"));
    QCOMPARE(view->SelectedText(), QStringLiteral("line 1"));
}

// "Kaydet…" and Ctrl+S write what the log shows, byte for byte as UTF-8; a file that cannot
// be written is said in a message box and leaves nothing behind.
void TestLogView::saveWritesShownTextAsUtf8() {
    QTemporaryDir dir;
    TDialogsRecorder dialogs;
    auto view = ShownView();
    QVERIFY(view);
    view->AddLine(QStringLiteral("Bağlandı ✓"));
    view->AppendBytes("OK\r\n\xE7", TLogByteForm::Text(SerialTable()));
    // The 400000 bytes show as three characters each, so the saved text is much longer than one
    // piece.
    view->AppendBytes(QByteArray(400000, '\x5A'), TLogByteForm::Hex()); // over a piece
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    // The lambda stands in for the file dialog and gives the path to save to.
    view->AskSaveFile = [&] { return path; };
    QSignalSpy finished(view.get(), &TLogView::SaveFinished);

    QTest::keyClick(view.get(), Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.front().front().toBool(), true);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The file must hold the UTF-8 of exactly the shown text, including the multi-byte "ğ", "✓"
    // and "ç".
    QCOMPARE(saved.readAll(), view->Text().toUtf8());
    QVERIFY(dialogs.Messages.isEmpty());

    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/log.txt"));
    view->AskSaveFile = [&] { return nowhere; };
    // The last action of the context menu is "Kaydet…", as the context menu test checks.
    std::unique_ptr<QMenu> menu(view->CreateContextMenu(nullptr));
    menu->actions().last()->trigger();
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(dialogs.Messages.size(), 1);
    // The message names the path that failed, after "Kaydedilemedi: ".
    QVERIFY(dialogs.Messages.front().startsWith(QStringLiteral("Kaydedilemedi: ") + nowhere));
    QVERIFY(!QFile::exists(nowhere));

    // An empty path counts as cancelled: no save runs and no new message appears.
    view->AskSaveFile = [] { return QString(); }; // cancelled: nothing happens
    view->SaveAs();
    QCOMPARE(dialogs.Messages.size(), 1);

    // A save under way when the log is cleared stops, says so, and leaves no file.
    view->AppendBytes(QByteArray(8'000'000, '\x33'), TLogByteForm::Hex());
    const QString big = dir.filePath(QStringLiteral("big.txt"));
    view->AskSaveFile = [&] { return big; };
    view->SaveAs();
    // If the save has already finished, Clear has nothing to interrupt and the rest of the test
    // cannot run.
    if (finished.size() == 3)
        QSKIP("the save ended within its first slice");
    // Clearing stops the save at once: FindFinished's counterpart, SaveFinished, reports failure,
    // a second message is shown and the partly written file is removed.
    view->Clear();
    QCOMPARE(finished.size(), 3);
    QCOMPARE(finished.last().front().toBool(), false);
    QCOMPARE(dialogs.Messages.size(), 2);
    QVERIFY(!QFile::exists(big));
}

void TestLogView::clearEmptiesAndFreesMemory() {
    TLogView view;
    for (int i = 0; i < 10000; ++i)
        view.AddLine(QString(100, u'x'));
    // The selection is made first so that Clear has to drop it too.
    view.SelectAll();
    // 10000 lines of 100 characters must take more than 2 MB before Clear.
    QVERIFY(view.Store().MemoryUsed() > 2'000'000);
    view.Clear();
    QCOMPARE(view.LineCount(), 0);
    QCOMPARE(view.Length(), 0);
    QCOMPARE(view.Text(), QString());
    QCOMPARE(view.SelectedText(), QString());
    QCOMPARE(view.RowCount(), 0);
    // After Clear the store holds no memory at all.
    QCOMPARE(view.Store().MemoryUsed(), size_t(0));
    // A CR and then an LF in the next append still make one break after Clear, giving two lines
    // and two rows.
    view.AppendText(u"again\r");
    view.AppendText(u"\nnext");
    QCOMPARE(view.Text(), QStringLiteral("again\nnext"));
    QCOMPARE(view.RowCount(), 2);
}

void TestLogView::rowsWrapAtColumns_data() {
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<int>("columns");
    QTest::addColumn<qint64>("rows");

    // A line takes max(1, ceil(length / columns)) rows: an empty line takes one row, 5 characters
    // at 5 columns take one row and 6 take two.
    QTest::newRow("empty line takes a row") << QList<int>{0} << 5 << qint64(1);
    QTest::newRow("exactly one row") << QList<int>{5} << 5 << qint64(1);
    QTest::newRow("one more character wraps") << QList<int>{6} << 5 << qint64(2);
    // Lines of 10, 0 and 11 characters at 5 columns take 2 + 1 + 3 = 6 rows.
    QTest::newRow("mixed lines") << QList<int>{10, 0, 11} << 5 << qint64(6);
    QTest::newRow("one column") << QList<int>{3, 0} << 1 << qint64(4);
}

void TestLogView::rowsWrapAtColumns() {
    QFETCH(QList<int>, lengths);
    QFETCH(int, columns);
    QFETCH(qint64, rows);
    TLogStore store;
    TLogRows wrap(store);
    wrap.SetColumns(columns);
    for (int length : lengths)
        store.AddLine(QString(length, u'x'));
    // Rows are counted only at Sync, after all the lines are in.
    wrap.Sync();
    QCOMPARE(wrap.Count(), rows);
    // The last row must belong to the last line and end at that line's length.
    const TLogRow last = wrap.RowAt(rows - 1);
    QCOMPARE(last.line, lengths.size() - 1);
    QCOMPARE(wrap.RowEnd(last), lengths.last());
}

// Rows kept up to date append by append must agree with rows counted afresh, and row
// numbers must map to rows and back, across groups of lines and after re-wrapping.
void TestLogView::rowsMapBothWaysAfterAppendsAndRewraps() {
    // A fixed seed keeps the random appends the same on every run.
    QRandomGenerator random(7);
    TLogStore store;
    TLogRows wrap(store);
    wrap.SetColumns(40);
    // The loop runs over three groups of lines. About a quarter of the steps append up to 89
    // characters to the last line, and Sync after each step makes the rows update piece by piece.
    for (int i = 0; i < 3 * int(TLineStarts::kGroupLines); ++i) {
        if (random.bounded(4) == 0)
            store.AppendText(QString(random.bounded(0, 90), u'y'));
        else
            store.AddLine(QString(random.bounded(0, 30), u'x'));
        wrap.Sync();
    }
    // One long append makes the last line span many rows at most widths.
    store.AppendText(QString(1000, u'z'));
    wrap.Sync();
    for (int columns : {40, 1, 7, 29, 1000}) {
        wrap.SetColumns(columns);
        // Rows counted afresh from the store serve as the reference for the rows kept up to date
        // and then re-wrapped.
        TLogRows fresh(store);
        fresh.SetColumns(columns);
        fresh.Sync();
        QCOMPARE(wrap.Count(), fresh.Count());
        qint64 expected = 0;
        for (qsizetype line = 0; line < store.LineCount(); ++line) {
            QCOMPARE(wrap.FirstRowOf(line), expected);
            // Each line starts where the rows of all earlier lines end, each taking max(1,
            // ceil(length / columns)) rows.
            expected += std::max<qint64>(1, (store.LineLength(line) + columns - 1) / columns);
        }
        QCOMPARE(wrap.Count(), expected);
        for (int i = 0; i < 300; ++i) {
            // Random row indices check that RowAt and IndexOf invert each other and that RowOf
            // finds a row from its first position.
            const qint64 index = random.bounded(wrap.Count());
            const TLogRow row = wrap.RowAt(index);
            QCOMPARE(wrap.IndexOf(row), index);
            QCOMPARE(wrap.RowOf({row.line, wrap.RowBegin(row)}), row);
            // Stepping 3 rows back or 500 forward must land on the row RowAt gives for the shifted
            // index, for every index drawn, near either end of the row range too.
            QCOMPARE(wrap.Step(row, -3), wrap.RowAt(index - 3));
            QCOMPARE(wrap.Step(row, 500), wrap.RowAt(index + 500));
        }
    }
}

void TestLogView::controlCharactersShownAsDots_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    // U+00B7, the middle dot, is what a control character is shown as.
    const QString dot(QChar(0x00B7));
    // The literal is split so that "A" is not read as part of the hex escape \x01.
    QTest::newRow("C0 and DEL") << QStringLiteral("\x01"
                                                  "A\x7f")
                                << dot + u'A' + dot;
    QTest::newRow("tab and NUL") << QString(QChar(u'\t')) + QChar(0) << dot + dot;
    QTest::newRow("C1 control") << QString(QChar(0x85)) << dot;
    QTest::newRow("Turkish letters kept")
        << QStringLiteral("ÇĞİŞÖÜçğışöü") << QStringLiteral("ÇĞİŞÖÜçğışöü");
    QTest::newRow("hex text kept") << QStringLiteral("41 0D 0A ") << QStringLiteral("41 0D 0A ");
    // A character beyond the first plane keeps both units; a lone half has no glyph.
    QTest::newRow("emoji kept") << QStringLiteral("a😀b") << QStringLiteral("a😀b");
    // The units are a high half, "x", a low half and a high half. No two of them form a pair in
    // order, so each half shows as U+FFFD.
    QTest::newRow("lone halves") << QString(QChar(0xD83D)) + u'x' + QChar(0xDE00) + QChar(0xD83D)
                                 << QStringLiteral("\uFFFDx\uFFFD\uFFFD");
}

void TestLogView::controlCharactersShownAsDots() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(LogVisibleText(stored), shown);
}

void TestLogView::viewWrapsAtItsWidth() {
    auto view = ShownView({400, 200});
    QVERIFY(view);
    const qsizetype wide = view->Columns();
    QVERIFY(wide > 10);
    // A line of 3 × columns + 1 characters takes 4 rows and "short" takes 1, so 5 in all.
    view->AddLine(QString(3 * wide + 1, u'7'));
    view->AddLine(u"short");
    QCOMPARE(view->RowCount(), 5);
    view->resize(200, 200);
    // The new width is applied after the resize is processed, so the test waits for the column
    // count to fall.
    QTRY_VERIFY(view->Columns() < wide);
    const qsizetype narrow = view->Columns();
    // The long line takes ceil((3 × wide + 1) / narrow) rows at the new width, plus one row for
    // "short".
    QCOMPARE(view->RowCount(), (3 * wide + 1 + narrow - 1) / narrow + 1);
}

void TestLogView::scrollToEndShowsLastLine() {
    auto view = ShownView();
    QVERIFY(view);
    for (int i = 0; i < 1000; ++i) {
        view->AddLine(QStringLiteral("line %1").arg(i));
        view->ScrollToEnd();
    }
    // The scroll may be applied after the last line is added, so the check waits for it.
    QTRY_COMPARE(view->LastVisibleLine(), 999);
    QVERIFY(view->FirstVisibleLine() > 900);
    QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());

    view->AppendText(QString(5000, u'w'));
    view->ScrollToEnd();
    QTRY_COMPARE(view->FirstVisibleLine(), 999);
    QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
}

// Scrolled up, the view keeps its place while data comes, with a mark that more is below;
// back at the end, by End or by the bar, it follows again.
void TestLogView::holdsPlaceWhileScrolledUpAndFollowsAgain() {
    auto view = ShownView();
    QVERIFY(view);
    auto addLines = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            view->AddLine(QStringLiteral("line %1").arg(i));
            view->ScrollToEnd();
        }
    };
    addLines(0, 200);
    QTRY_COMPARE(view->LastVisibleLine(), 199);
    QVERIFY(view->IsFollowing());

    QScrollBar* bar = view->verticalScrollBar();
    // Moving the bar up by 50 leaves follow mode.
    bar->setValue(bar->value() - 50);
    QVERIFY(!view->IsFollowing());
    const qsizetype top = view->FirstVisibleLine();
    addLines(200, 300);
    // While not following, new lines raise the mark that more is below, and the bar's range grows.
    QTRY_VERIFY(view->HasNewBelow());
    QTRY_VERIFY(bar->maximum() > 250);
    // ScrollToEnd after each line does not move a view that is not following, so the top line
    // stays.
    QCOMPARE(view->FirstVisibleLine(), top);
    QCOMPARE(view->LineCount(), 300);

    // End jumps to the last line, resumes following and clears the mark.
    QTest::keyClick(view.get(), Qt::Key_End);
    QVERIFY(view->IsFollowing());
    QVERIFY(!view->HasNewBelow());
    QCOMPARE(view->LastVisibleLine(), 299);
    addLines(300, 310);
    QTRY_COMPARE(view->LastVisibleLine(), 309);

    bar->setValue(bar->value() - 5);
    QVERIFY(!view->IsFollowing());
    // Dragging the bar back to its maximum resumes following just as End does.
    bar->setValue(bar->maximum());
    QVERIFY(view->IsFollowing());
    addLines(310, 320);
    QTRY_COMPARE(view->LastVisibleLine(), 319);
}

void TestLogView::resizeKeepsTopLine() {
    auto view = ShownView({400, 200});
    QVERIFY(view);
    // 150-character lines wrap differently at each width, so the row at the top changes as the
    // view is resized.
    for (int i = 0; i < 1000; ++i)
        view->AddLine(QString(150, QChar(u'a' + i % 26)));
    QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    const qsizetype top = view->FirstVisibleLine();
    QVERIFY(top > 100);
    for (QSize size : {QSize(250, 200), QSize(700, 300), QSize(400, 150)}) {
        view->resize(size);
        // The check waits until the layout has settled to the new width: viewport, scroll bar and
        // both frame edges add up to it.
        QTRY_COMPARE(view->viewport()->width() + view->verticalScrollBar()->width() +
                         2 * view->frameWidth(),
                     size.width());
        // The first visible line stays the same across every width.
        QCOMPARE(view->FirstVisibleLine(), top);
    }
}

void TestLogView::ctrlAAndCtrlCCopyEverything() {
    auto view = ShownView();
    QVERIFY(view);
    AddLines(*view, {"first", "", "third line"});
    // The control character goes onto "third line" and must be copied raw, not as the dot it is
    // shown as.
    view->AppendText(u"\x01 tail");
    QApplication::clipboard()->clear();
    // With nothing selected, Ctrl+C leaves the cleared clipboard empty.
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString());
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view->SelectedText(), view->Text());
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first\n\nthird line\x01 tail"));
}

void TestLogView::mouseDragSelects() {
    auto view = ShownView();
    QVERIFY(view);
    AddLines(*view, {"hello world", "second", "third"});
    QWidget* area = view->viewport();
    const QPoint start(1, 1);
    // The end point lies beyond the text of the three lines, so the drag selects up to the end of
    // the text.
    const QPoint beyondEnd(area->width() - 2, area->height() - 2);
    QTest::mousePress(area, Qt::LeftButton, {}, start);
    QTest::mouseMove(area, beyondEnd);
    QTest::mouseRelease(area, Qt::LeftButton, {}, beyondEnd);
    QCOMPARE(view->SelectedText(), QStringLiteral("hello world\nsecond\nthird"));

    // A plain click drops the selection; a Shift-click then extends from the click place at the
    // end back to the start.
    QTest::mouseClick(area, Qt::LeftButton, {}, beyondEnd);
    QCOMPARE(view->SelectedText(), QString());
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, start);
    QCOMPARE(view->SelectedText(), view->Text());

    // A double click selects the word under the pointer.
    QTest::mouseDClick(area, Qt::LeftButton, {}, start);
    QCOMPARE(view->SelectedText(), QStringLiteral("hello"));
}

void TestLogView::keysMoveAndExtendSelection_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("selected");

    // The rows act on the lines "abcdef", "ghij" and "kl", with the cursor starting at the
    // beginning.
    QTest::newRow("shift right twice")
        << QKeySequence(Qt::SHIFT | Qt::Key_Right, Qt::SHIFT | Qt::Key_Right) << "ab";
    QTest::newRow("right, shift left")
        << QKeySequence(QKeyCombination(Qt::Key_Right), Qt::SHIFT | Qt::Key_Left) << "a";
    QTest::newRow("shift end") << QKeySequence(Qt::SHIFT | Qt::Key_End) << "abcdef";
    QTest::newRow("shift right past line end")
        << QKeySequence(QKeyCombination(Qt::Key_End), Qt::SHIFT | Qt::Key_Right,
                        Qt::SHIFT | Qt::Key_Right)
        << "\ng";
    QTest::newRow("shift down keeps column")
        << QKeySequence(QKeyCombination(Qt::Key_End), Qt::SHIFT | Qt::Key_Down) << "\nghij";
    QTest::newRow("shift down then home")
        << QKeySequence(QKeyCombination(Qt::Key_Down), QKeyCombination(Qt::Key_Right),
                        Qt::SHIFT | Qt::Key_Home)
        << "g";
    // Page Down reaches the last row at column 0, so the selection ends just after the second
    // break.
    QTest::newRow("shift page down to last row")
        << QKeySequence(Qt::SHIFT | Qt::Key_PageDown) << "abcdef\nghij\n";
    QTest::newRow("shift ctrl end")
        << QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_End) << "abcdef\nghij\nkl";
    // Shift+Page Up from column 2 of the last line reaches the first row at column 2, so "ab" is
    // left out.
    QTest::newRow("ctrl end, shift page up")
        << QKeySequence(Qt::CTRL | Qt::Key_End, Qt::SHIFT | Qt::Key_PageUp) << "cdef\nghij\nkl";
    // A move without Shift drops the selection.
    QTest::newRow("move drops selection")
        << QKeySequence(Qt::SHIFT | Qt::Key_Right, QKeyCombination(Qt::Key_Right)) << "";
}

void TestLogView::keysMoveAndExtendSelection() {
    QFETCH(QKeySequence, keys);
    QFETCH(QString, selected);
    auto view = ShownView();
    QVERIFY(view);
    AddLines(*view, {"abcdef", "ghij", "kl"});
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keySequence(view.get(), keys);
    QCOMPARE(view->SelectedText(), selected);
}

void TestLogView::contextMenuCopiesAndSelectsAll() {
    TLogView view;
    AddLines(view, {"one", "two"});
    std::unique_ptr<QMenu> menu(view.CreateContextMenu(nullptr));
    QList<QAction*> actions = menu->actions();
    // The menu has five entries; "Kopyala" is disabled while nothing is selected.
    QCOMPARE(actions.size(), 5);
    QCOMPARE(actions[0]->text(), QStringLiteral("Kopyala"));
    QCOMPARE(actions[2]->text(), QStringLiteral("Tümünü Seç"));
    QCOMPARE(actions[4]->text(), QStringLiteral("Kaydet…"));
    QVERIFY(!actions[0]->isEnabled());
    actions[2]->trigger();
    QCOMPARE(view.SelectedText(), QStringLiteral("one\ntwo"));

    // The menu is built anew so that it reflects the selection made by "Tümünü Seç".
    menu.reset(view.CreateContextMenu(nullptr));
    QVERIFY(menu->actions()[0]->isEnabled());
    QApplication::clipboard()->clear();
    menu->actions()[0]->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
}

void TestLogView::fontPointSize() {
    auto view = ShownView();
    QVERIFY(view);
    // The font starts at 8 points. A larger font gives fewer columns, and zero or negative sizes
    // are ignored, leaving 16.
    QCOMPARE(view->FontPointSize(), 8);
    const qsizetype columns = view->Columns();
    view->SetFontPointSize(16);
    QCOMPARE(view->FontPointSize(), 16);
    QVERIFY(view->Columns() < columns);
    view->SetFontPointSize(0);
    view->SetFontPointSize(-3);
    QCOMPARE(view->FontPointSize(), 16);
}

// The hex form with lines appended: the whole log is one growing line of 20 M characters.
void TestLogView::hugeSingleLine() {
    auto view = ShownView();
    QVERIFY(view);
    QString chunk;
    // The chunk holds 4096 hex pairs, "00 " to "FF " sixteen times over, so it is 12288 characters
    // and ends with "FE FF ".
    for (int i = 0; i < 4096; ++i)
        chunk += QStringLiteral("%1 ").arg(i % 256, 2, 16, QLatin1Char('0')).toUpper();
    // 20000000 / 12288 is 1627, so 1628 chunks make 20004864 characters on one line.
    const qsizetype chunks = 20'000'000 / chunk.size() + 1;
    for (qsizetype i = 0; i < chunks; ++i) {
        view->AppendText(chunk);
        view->ScrollToEnd();
        // Events are processed every 64 chunks so that painting and scrolling keep up during the
        // long append.
        if (i % 64 == 0)
            QCoreApplication::processEvents();
    }
    QCOMPARE(view->LineCount(), 1);
    QCOMPARE(view->Length(), chunks * chunk.size());
    QVERIFY(view->Line(0).endsWith(QStringLiteral("FE FF ")));
    // One line of this length wraps into ceil(length / columns) rows.
    QCOMPARE(view->RowCount(), (view->Length() + view->Columns() - 1) / view->Columns());
    const QScrollBar* bar = view->verticalScrollBar();
    // The bar's range must cover nearly all rows and sit at its maximum, because the view follows
    // the end.
    QTRY_VERIFY(bar->maximum() > view->RowCount() - 100 && bar->value() == bar->maximum());

    // From the very end, three Shift+Left presses select the last pair, "FF ".
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(view->SelectedText(), QStringLiteral("FF "));
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(view->FirstVisibleLine(), 0);
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text().size(), view->Length());
}

// QTEST_MAIN provides the QApplication that the widgets and the clipboard in these tests need.
QTEST_MAIN(TestLogView)
#include "tst_logview.moc"
