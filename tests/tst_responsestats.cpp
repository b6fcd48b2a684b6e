// SPDX-License-Identifier: GPL-3.0-or-later
// Response-time statistics: the figures of known samples, unanswered sends, rows and reset,
// and the "Süreler" window's table, copy, CSV file and reset.

#include "stats/ResponseStats.h"
#include "stats/ResponseTimesWindow.h"
#include "tests/support/DialogsRecorder.h"
#include "tests/support/FakePort.h"
#include "tests/support/RawHttpPeer.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using T = TResponseTarget;

namespace {

// The figures of one line as the table shows them, keyed by the line's name.
QMap<QString, QStringList> Table(const TResponseStats& stats) {
    // Each value drops the first cell, the line's name, so it starts with the count; since
    // QMap::insert replaces, two lines of one name would leave only the last in the map.
    QMap<QString, QStringList> table;
    for (const TResponseLine& line : stats.Lines())
        table.insert(line.Name, TResponseStats::Cells(line).mid(1));
    return table;
}

// A serial send answered after ms.
void Answered(TResponseStats& stats, qint64 ms, const QString& row = {}) {
    // SendStarted comes first because, after a Reset, a reply counts only once a new send has
    // started; on fresh stats a bare Answered is counted too, as the unanswered and CSV tests
    // show.
    stats.SendStarted();
    stats.Answered(T::Serial, row, ms);
}

// Fields of RFC 4180 CSV text, read independently of the writer.
QList<QStringList> ReadCsv(const QString& text) {
    // A small state machine: inside quotes a doubled quote is one literal quote, and commas and
    // line ends are plain text; outside, a comma ends a field and CR LF ends a line. For example
    // "a""b",c followed by CR LF reads as one line of two fields, a"b and c.
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The second quote of the pair is consumed here so that it cannot close the field.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field, field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            fields << field, field.clear();
            lines << fields, fields.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A last line with no closing CR LF is dropped, so the expected line count holds only when the
    // writer ends every line with CR LF.
    return lines;
}

// The "Süreler" window's cells of the line named name, figures only; empty when it has none.
QStringList ShownCells(QTableWidget* table, const QString& name) {
    // Matches on the first column and returns the columns after it, so index 0 is the count, 1 the
    // last time and 7 the unanswered sends; with no such row the list is empty and value() gives
    // empty strings.
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, 0)->text() != name)
            continue;
        QStringList cells;
        for (int c = 1; c < table->columnCount(); ++c)
            cells << table->item(r, c)->text();
        return cells;
    }
    return {};
}

// The times of the log's "[N msn]" prefixes, in order.
QStringList PrefixTimes(const TWindowFixture& w) {
    QStringList times;
    // Static so that the expression is built once; a line such as "[12 msn] pong" gives "12", and
    // lines without the prefix add nothing.
    static const QRegularExpression prefix(QStringLiteral("^\\[(\\d+) msn\\] "));
    for (const QString& line : w.LogLines())
        if (const auto m = prefix.match(line); m.hasMatch())
            times << m.captured(1);
    return times;
}

// Brings up the log's context menu and picks the entry of that text.
void PickLogMenuEntry(const TWindowFixture& w, const QString& text) {
    QAction* entry = w.ContextMenuEntry(QStringLiteral("Memo1"), text);
    // On a missing entry the failure is recorded and only this helper returns, before the trigger.
    QVERIFY2(entry, "no such entry in the log's menu");
    entry->trigger();
}

// Empty when the file cannot be opened, so contains checks on it come out false.
QByteArray SettingsIni(const TWindowFixture& w) {
    QFile file(QDir(w.Dir.path()).filePath(QStringLiteral("Settings.ini")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Q_OBJECT in a .cpp file is why the generated moc file is included at the end; QTEST_MAIN runs
// each private slot as a test function.
class TestResponseStats : public QObject {
    Q_OBJECT

private slots:
    void figuresOfKnownSamples_data();
    void figuresOfKnownSamples();
    void histogramBuckets();
    void unansweredSendsCountApart();
    void resetForgetsFiguresAndLateReplies();
    void rowsGetTheirOwnLinesInPanelOrder();
    void tabTextIsHeaderThenLines();

    void windowShowsCopiesAndResets();
    void csvFileReadsBack();
    void failedCsvSaveSaysSo();

    void windowGathersWhatThePrefixShows();
    void exchangesAndSendsThatRestartTheWatch();
    void placeAndOpenStateKeptInEkler();
};

void TestResponseStats::figuresOfKnownSamples_data() {
    QTest::addColumn<QList<qint64>>("samples");
    // count, last, min, median, %95, max, mean, no replies
    QTest::addColumn<QStringList>("cells");
    QList<qint64> oneToTwenty;
    for (qint64 i = 1; i <= 20; ++i)
        oneToTwenty << i;
    QTest::newRow("one sample is every figure")
        << QList<qint64>{7} << QStringList{"1", "7", "7", "7", "7", "7", "7.0", "0"};
    // Nearest rank takes the sorted sample at rank ceil(p·n): for 20 samples the median is rank 10
    // and %95 rank 19, and the mean (1+20)/2 is 10.5.
    QTest::newRow("1..20: nearest rank gives 10 and 19")
        << oneToTwenty << QStringList{"20", "20", "1", "10", "19", "20", "10.5", "0"};
    // The samples sort to 10, 20, 30, 40: median rank 2 gives 20, %95 rank ceil(3.8) = 4 gives 40,
    // and the last cell is the last sample sent, 20, not the largest.
    QTest::newRow("even count: the lower middle is the median")
        << QList<qint64>{40, 10, 30, 20}
        << QStringList{"4", "20", "10", "20", "40", "40", "25.0", "0"};
    // %95 is rank 19 of 20, still a fast reply, so 5; the mean is (19·5 + 905) / 20 = 50.0.
    QTest::newRow("one slow reply in twenty is the 95th")
        << (QList<qint64>(19, 5) << 905)
        << QStringList{"20", "905", "5", "5", "5", "905", "50.0", "0"};
    // With ten samples %95 is rank ceil(9.5) = 10, the slow one; the mean is (9·5 + 900) / 10 =
    // 94.5.
    QTest::newRow("one slow reply in ten is the 95th")
        << (QList<qint64>(9, 5) << 900)
        << QStringList{"10", "900", "5", "5", "900", "900", "94.5", "0"};
    // The median, rank 2, is 12345 but shows as 12300, within 0.5 %, while min, max and last are
    // exact; the mean 133455 / 4 = 33363.75 is shown to one decimal as 33363.8.
    QTest::newRow("beyond 10 s: extremes exact, percentiles within 0.5 %")
        << QList<qint64>{10000, 12345, 12345, 98765}
        << QStringList{"4", "98765", "10000", "12300", "98765", "98765", "33363.8", "0"};
}

// The helper is called with no row, so only the Seri port line exists, and all its figures after
// the name are compared.
void TestResponseStats::figuresOfKnownSamples() {
    QFETCH(QList<qint64>, samples);
    QFETCH(QStringList, cells);
    TResponseStats stats;
    for (qint64 ms : samples)
        Answered(stats, ms);
    QCOMPARE(Table(stats).value("Seri port"), cells);
}

// The thirteen samples match the expected counts, which sum to 13: 0 and 1 each have a bucket, 3
// and 4 share bucket 2, 10 is in bucket 4, 9999 in bucket 12, and 10000 and one hour both in the
// open last bucket 13.
void TestResponseStats::histogramBuckets() {
    TResponseSeries series;
    for (qint64 ms : {0, 1, 3, 4, 9, 10, 499, 500, 999, 1000, 9999, 10000, 3600000})
        series.Add(ms);
    const THistogram expected{1, 1, 2, 1, 1, 0, 0, 0, 1, 2, 1, 0, 1, 2};
    QCOMPARE(series.Histogram(), expected);
    QCOMPARE(HistogramBucketRange(0), QStringLiteral("0 msn"));
    QCOMPARE(HistogramBucketRange(4), QStringLiteral("10–19 msn"));
    QCOMPARE(HistogramBucketRange(11), QStringLiteral("2–5 s"));
    QCOMPARE(HistogramBucketRange(13), QStringLiteral("≥ 10 s"));
}

// A reply or a miss counts on its transport's line and on its row's line: the IdTcp miss makes an
// idtcp line with count 0 and empty figures and adds one unanswered send to ButtonXGonder1; the
// Tcp Client miss has no row, so it marks only its transport.
void TestResponseStats::unansweredSendsCountApart() {
    TResponseStats stats;
    stats.Unanswered(T::IdTcp, "ButtonXGonder1");
    stats.Answered(T::Http, "ButtonXGonder1", 250);
    stats.Answered(T::TcpClient, "ButtonXGonder1", 300);
    stats.Unanswered(T::TcpClient, {});
    const auto table = Table(stats);
    QCOMPARE(table.value("idtcp"), (QStringList{"0", "", "", "", "", "", "", "1"}));
    QCOMPARE(table.value("Tcp Client"),
             (QStringList{"1", "300", "300", "300", "300", "300", "300.0", "1"}));
    // For 250 and 300 the lower middle, 250, is the median, %95 rank 2 is 300, and the mean is
    // 275.0.
    QCOMPARE(table.value("ButtonXGonder1"),
             (QStringList{"2", "300", "250", "250", "300", "300", "275.0", "1"}));
}

// After Reset, a reply or a miss arriving before the next SendStarted belongs to an earlier send
// and must not bring a line back.
void TestResponseStats::resetForgetsFiguresAndLateReplies() {
    TResponseStats stats;
    Answered(stats, 10, "ButtonXGonder");
    stats.Reset();
    QVERIFY(stats.Lines().isEmpty());
    // What a send from before the reset still brings is not counted...
    stats.Answered(T::Serial, "ButtonXGonder", 20);
    stats.Unanswered(T::Hid, "ButtonXGonder");
    QVERIFY(stats.Lines().isEmpty());
    // ...what the next send brings is.
    Answered(stats, 4);
    QCOMPARE(Table(stats).value("Seri port").mid(0, 2), (QStringList{"1", "4"}));
}

// Five serial replies, one per row, and one HID reply with no row: transport lines come first,
// then rows with 2 before 10 unlike plain string order, and the repeated ButtonXGonder2 shares one
// line with count 2.
void TestResponseStats::rowsGetTheirOwnLinesInPanelOrder() {
    TResponseStats stats;
    for (const char* row :
         {"ButtonYGonder", "ButtonXGonder10", "ButtonXGonder2", "ButtonXGonder", "ButtonXGonder2"})
        Answered(stats, 1, QString::fromLatin1(row));
    stats.Answered(T::Hid, {}, 2);
    QStringList names;
    for (const TResponseLine& line : stats.Lines())
        names << line.Name;
    QCOMPARE(names, (QStringList{"Seri port", "USB HID", "ButtonXGonder", "ButtonXGonder2",
                                 "ButtonXGonder10", "ButtonYGonder"}));
    QCOMPARE(Table(stats).value("ButtonXGonder2").value(0), QStringLiteral("2"));
    QCOMPARE(Table(stats).value("Seri port").value(0), QStringLiteral("5"));
}

// For 3 and 6, the median is the lower middle 3, %95 is 6 and the mean is 4.5; each line is
// tab-separated and ends in a newline.
void TestResponseStats::tabTextIsHeaderThenLines() {
    TResponseStats stats;
    Answered(stats, 3, "ButtonXGonder");
    Answered(stats, 6, "ButtonXGonder");
    QCOMPARE(stats.TabText(),
             QStringLiteral("Hedef\tSayı\tSon\tEn az\tOrtanca\t%95\tEn çok\tOrtalama\tYanıtsız\n"
                            "Seri port\t2\t6\t3\t3\t6\t6\t4.5\t0\n"
                            "ButtonXGonder\t2\t6\t3\t3\t6\t6\t4.5\t0\n"));
}

// ---- the window ----

void TestResponseStats::windowShowsCopiesAndResets() {
    // The window reads the stats it is given; samples are added to them and the window is then
    // told through StatsChanged, and QTRY_COMPARE allows the table to be refilled later rather
    // than at once.
    TResponseStats stats;
    TResponseTimesWindow window(stats);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* table = window.findChild<QTableWidget*>("SurelerTablo");
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 0);

    Answered(stats, 12, "ButtonXGonder");
    Answered(stats, 1500, "ButtonXGonder");
    window.StatsChanged();
    QTRY_COMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Seri port"));
    QCOMPARE(table->item(0, 6)->text(), QStringLiteral("1500"));
    auto* histogram = window.findChild<TResponseHistogram*>("SurelerHistogram");
    // 12 ms lies in bucket 4 (10–19 msn) and 1500 ms in bucket 10, the one that held 1000 in the
    // histogram test; their sum is 2.
    QCOMPARE(histogram->Buckets()[4] + histogram->Buckets()[10], 2);

    // Clearing first means the comparison passes only if Ctrl+C on the table put TabText there.
    QApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), stats.TabText());

    // Reset clears the stats themselves, not only the view, and the histogram goes back to an
    // empty THistogram.
    QTest::mouseClick(window.findChild<QPushButton*>("SurelerSifirla"), Qt::LeftButton);
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(stats.Lines().isEmpty());
    QCOMPARE(histogram->Buckets(), THistogram{});
}

// The sends make five lines: Seri port, Tcp Client, idtcp and the rows ButtonXGonder3 and
// ButtonYGonder; the file name holds a non-ASCII letter.
void TestResponseStats::csvFileReadsBack() {
    TResponseStats stats;
    Answered(stats, 12, "ButtonXGonder3");
    stats.Unanswered(T::TcpClient, "ButtonYGonder");
    stats.Answered(T::IdTcp, "ButtonYGonder", 7);
    QTemporaryDir dir;
    const QString path = dir.filePath("süreler.csv");
    TResponseTimesWindow window(stats);
    window.AskCsvFile = [&] { return path; };
    QTest::mouseClick(window.findChild<QPushButton*>("SurelerCsvKaydet"), Qt::LeftButton);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read as UTF-8 and split by the independent reader, so the expected rows, built from Header
    // and Cells, check the writer's quoting too.
    const QList<QStringList> lines = ReadCsv(QString::fromUtf8(file.readAll()));
    QList<QStringList> expected{TResponseStats::Header()};
    for (const TResponseLine& line : stats.Lines())
        expected << TResponseStats::Cells(line);
    QCOMPARE(lines, expected);
    QCOMPARE(lines.size(), 6); // header, serial, Tcp Client, idtcp, two rows
    // Tcp Client had only a miss: count 0, seven empty figures and one unanswered send, and empty
    // fields keep their places through the CSV.
    QCOMPARE(lines[2], (QStringList{"Tcp Client", "0", "", "", "", "", "", "", "1"}));
}

void TestResponseStats::failedCsvSaveSaysSo() {
    TDialogsRecorder dialogs;
    TResponseStats stats;
    Answered(stats, 1);
    TResponseTimesWindow window(stats);
    QTemporaryDir dir;
    // The directory yok is never created inside the temporary one, so the save fails: one message
    // naming the path, and no file.
    const QString path = dir.filePath("yok/sureler.csv");
    window.AskCsvFile = [&] { return path; };
    QTest::mouseClick(window.findChild<QPushButton*>("SurelerCsvKaydet"), Qt::LeftButton);
    QCOMPARE(dialogs.Messages.size(), 1);
    QVERIFY(dialogs.Messages[0].startsWith(QStringLiteral("Kaydedilemedi: ") + path));
    QVERIFY(!QFile::exists(path));

    window.AskCsvFile = [] { return QString(); }; // cancelled: nothing happens
    QTest::mouseClick(window.findChild<QPushButton*>("SurelerCsvKaydet"), Qt::LeftButton);
    QCOMPARE(dialogs.Messages.size(), 1);
}

// ---- in the main window ----

// The figures are gathered from the start, "Süre Göster" or not, with the prefix's times; a
// send while the last one waits leaves it unanswered; later chunks of a reply are no reply.
void TestResponseStats::windowGathersWhatThePrefixShows() {
    // The first ping and pong happen with Süre Göster off, yet the table counts them later; the
    // log shows prefixes only for replies after it is checked.
    TFakePort port;
    TWindowFixture w;
    QVERIFY(port.Open(w));
    auto* table = w.Child<QTableWidget>(QStringLiteral("SurelerTablo"));
    QVERIFY(!table->window()->isVisible());

    w.Type(QStringLiteral("EditXData"), QStringLiteral("ping"));
    w.Click(QStringLiteral("ButtonXGonder"));
    QVERIFY(port.Receive(w, "pong"));
    w.SetChecked(QStringLiteral("CheckBoxSureGoster"), true);
    w.Click(QStringLiteral("ButtonXGonder"));
    // This click while the first send waits leaves that send unanswered; the next pong answers
    // this one, and "more" is a later chunk of the same reply, counted for nothing.
    w.Click(QStringLiteral("ButtonXGonder"));
    QVERIFY(port.Receive(w, "pong"));
    QVERIFY(port.Receive(w, "more"));
    w.Type(QStringLiteral("Edit4"), QStringLiteral("AT"));
    // Button9 sends the bottom line, which counts on Seri port only, so the table holds two lines.
    w.Click(QStringLiteral("Button9"));
    QVERIFY(port.Receive(w, "OK"));
    const QStringList prefixes = PrefixTimes(w);
    // prefixes[0] belongs to the row's answered send, prefixes[1] to the bottom line's OK.
    QCOMPARE(prefixes.size(), 2);

    // The key goes to the main form, which must be active; Ctrl+Shift+R opens the hidden Süreler
    // window.
    QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
    QTest::keyClick(w.Form.get(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(table->window()->isVisible());
    QTRY_COMPARE(table->rowCount(), 2);
    const QStringList serial = ShownCells(table, QStringLiteral("Seri port"));
    // Seri port has three timed sends (the ping, the second click and AT), the last time from the
    // OK, and one unanswered send.
    QCOMPARE(serial.value(0), QStringLiteral("3"));
    QCOMPARE(serial.value(1), prefixes[1]);
    QCOMPARE(serial.value(7), QStringLiteral("1"));
    const QStringList row = ShownCells(table, QStringLiteral("ButtonXGonder"));
    // The row line has two sends, its last time from its pong, and one unanswered send.
    QCOMPARE(row.value(0), QStringLiteral("2"));
    QCOMPARE(row.value(1), prefixes[0]);
    QCOMPARE(row.value(7), QStringLiteral("1"));

    // The log's menu closes it again, and Ctrl+Shift+R in it does too.
    PickLogMenuEntry(w, QStringLiteral("Süreler"));
    QTRY_VERIFY(!table->window()->isVisible());
    PickLogMenuEntry(w, QStringLiteral("Süreler"));
    QTRY_VERIFY(table->window()->isVisible());
    // The key is sent to the table, so its window must be active for the shortcut to close it.
    QVERIFY(QTest::qWaitForWindowActive(table->window()));
    QTest::keyClick(table, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(!table->window()->isVisible());
}

// "HttpRequest" is timed from request to answer, and a failed request has no reply; an
// HTTP-only send restarts the stopwatch, so the serial send before it is left unanswered
// and its late reply is no one's.
void TestResponseStats::exchangesAndSendsThatRestartTheWatch() {
    TRawHttpPeer peer;
    bool answer = true;
    // While answer is true the peer returns 200 with a two-byte body; afterwards it only drops the
    // connection, so the request fails.
    peer.Respond = [&](QTcpSocket& s) {
        if (answer)
            s.write(TRawHttpPeer::Head(200, "Content-Length: 2\r\n") + "OK");
        s.disconnectFromHost();
    };
    TFakePort port;
    TWindowFixture w;
    QVERIFY(port.Open(w));
    w.Type(QStringLiteral("EditXData"), QStringLiteral("ping"));
    w.Click(QStringLiteral("ButtonXGonder"));
    w.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1:%1/").arg(peer.Port()));
    w.SetChecked(QStringLiteral("CheckBoxHttpRequest"), true);
    // Row Y goes to HTTP only; starting it restarts the stopwatch, so row X's serial ping is
    // unanswered and the port's late reply counts for no one.
    w.Click(QStringLiteral("ButtonYGonder"));
    QVERIFY(port.Receive(w, "late"));
    answer = false;
    w.Click(QStringLiteral("ButtonYGonder"));
    // The failed request shows one error and adds an unanswered send, not a time.
    QCOMPARE(w.Dialogs.Errors.size(), 1);

    PickLogMenuEntry(w, QStringLiteral("Süreler"));
    auto* table = w.Child<QTableWidget>(QStringLiteral("SurelerTablo"));
    // The four lines are Seri port, HttpRequest, ButtonXGonder and ButtonYGonder.
    QTRY_COMPARE(table->rowCount(), 4);
    QCOMPARE(ShownCells(table, QStringLiteral("Seri port")),
             (QStringList{"0", "", "", "", "", "", "", "1"}));
    const QStringList http = ShownCells(table, QStringLiteral("HttpRequest"));
    // HttpRequest has one timed exchange and one miss; the row Y line holds the same two, so their
    // cells match as a whole.
    QCOMPARE(http.value(0), QStringLiteral("1"));
    QCOMPARE(http.value(7), QStringLiteral("1"));
    QCOMPARE(ShownCells(table, QStringLiteral("ButtonYGonder")), http);
    QCOMPARE(ShownCells(table, QStringLiteral("ButtonXGonder")).value(7), QStringLiteral("1"));
}

// Closed at the first start, and no [Ekler] for it until it has been opened; then its place
// and whether it was open come back at the next start.
void TestResponseStats::placeAndOpenStateKeptInEkler() {
    QByteArray settings;
    {
        TWindowFixture w;
        w.CloseAndDestroy();
        // Closing without ever opening Süreler writes no [Ekler] section.
        QVERIFY(!SettingsIni(w).contains("[Ekler]"));
    }
    const QRect place(140, 120, 520, 330);
    {
        TWindowFixture w;
        PickLogMenuEntry(w, QStringLiteral("Süreler"));
        QWidget* window = w.Child<QTableWidget>(QStringLiteral("SurelerTablo"))->window();
        QTRY_VERIFY(window->isVisible());
        // The place is set on the top-level window that holds the table, the one saved as
        // SurelerGeometri.
        window->setGeometry(place);
        w.CloseAndDestroy();
        // The bytes are read before the block ends, while the fixture and its Dir still exist, and
        // are written into the next fixture's directory before it starts.
        settings = SettingsIni(w);
    }
    QVERIFY(settings.contains("SurelerAcik=1"));
    QVERIFY(settings.contains("SurelerGeometri="));
    TWindowFixture w([&](const QString& dir) {
        TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"), settings);
    });
    QWidget* window = w.Child<QTableWidget>(QStringLiteral("SurelerTablo"))->window();
    // At the third start the window comes up open by itself, at the saved place.
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->geometry(), place);
}

QTEST_MAIN(TestResponseStats)
#include "tst_responsestats.moc"
