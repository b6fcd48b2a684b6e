// How received chunks reach the log: hex or text form, new line or appended, and the
// response-time line before the first chunk after a timed send.

#include "tests/support/WindowFixture.h"

#include "log/LogView.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QTime>

namespace {

// A send as the dispatch times it.
void TimedSend(TForm1& form) {
    form.sureyaz = true;
    form.sw->Start();
}

const QRegularExpression Prefix(QStringLiteral("^\\[\\d+ msn\\] $"));

} // namespace

class TestDisplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hexForm() {
        TWindowFixture w;
        w->CheckBoxYeniSatiraEkle->setChecked(true);
        w->ComPort1ReceiveCallBack(QString::fromLatin1("\x00\xFF", 2));
        w->ComPort1ReceiveCallBack(QStringLiteral("A\r\n"));
        w->ComPort1ReceiveCallBack(QString());
        QCOMPARE(w.LogLines(), QStringList({"00 FF ", "41 0D 0A ", ""}));
    }

    void textFormAppends() {
        TWindowFixture w;
        w->CheckBoxAlmaHexString->setChecked(true);
        w->ComPort1ReceiveCallBack(QStringLiteral("AB"));
        w->ComPort1ReceiveCallBack(QStringLiteral("CD"));
        QCOMPARE(w.LastLogLine(), QStringLiteral("ABCD"));
        // Line ends inside received text break the log's lines.
        w->ComPort1ReceiveCallBack(QStringLiteral("\r\nOK\r\n"));
        QCOMPARE(w.LogLines(), QStringList({"ABCD", "OK", ""}));
    }

    void textFormThroughTheCodePage() {
        TWindowFixture w;
        w->CheckBoxAlmaHexString->setChecked(true);
        w->CheckBoxYeniSatiraEkle->setChecked(true);
        // Serial bytes are characters of the same code; one the Turkish page lacks shows as "?".
        w->ComPort1ReceiveCallBack(QString::fromLatin1("\xE7\xFD", 2));
        // Network bytes are read in the page: 0xFD is the dotless i there.
        w->ShowReceived(QByteArray("\xE7\xFD", 2), TByteRule::Ansi);
        QCOMPARE(w.LogLines(), QStringList({QStringLiteral("ç?"), QStringLiteral("çı")}));
    }

    void responseTimeBeforeTheFirstReply() {
        TWindowFixture w;
        w->CheckBoxSureGoster->setChecked(true);
        w->CheckBoxYeniSatiraEkle->setChecked(true);
        w->ComPort1ReceiveCallBack(QStringLiteral("x")); // before any send: no prefix
        TimedSend(*w);
        TimedSend(*w); // two sends: measured from the second
        w->ComPort1ReceiveCallBack(QStringLiteral("O"));
        w->ComPort1ReceiveCallBack(QStringLiteral("K")); // same reply: no second prefix
        QStringList lines = w.LogLines();
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("78 "));
        QVERIFY2(Prefix.match(lines[1]).hasMatch(), qPrintable(lines[1]));
        QCOMPARE(lines.mid(2), QStringList({"4F ", "4B "}));
        QVERIFY(!w->sureyaz);
    }

    void prefixWaitsWhileTimingIsOff() {
        TWindowFixture w;
        TimedSend(*w);
        w->ComPort1ReceiveCallBack(QStringLiteral("a")); // unchecked: no prefix, still due
        QVERIFY(w->sureyaz);
        w->CheckBoxSureGoster->setChecked(true);
        w->ComPort1ReceiveCallBack(QStringLiteral("b"));
        // Appended mode: the data stands on the prefix's line.
        QStringList lines = w.LogLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("61 "));
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\[\\d+ msn\\] 62 $")).match(lines[1]).hasMatch(),
            qPrintable(lines[1]));
    }

    // A reply ending in CR LF leaves the log's text ending in a line break: the next prefix
    // takes that empty line, with no blank line before it, and the reply continues it.
    void prefixAfterALineBreakTakesTheEmptyLine() {
        TWindowFixture w;
        w->CheckBoxAlmaHexString->setChecked(true);
        w->CheckBoxSureGoster->setChecked(true);
        TimedSend(*w);
        w->ComPort1ReceiveCallBack(QStringLiteral("OK\r\n"));
        TimedSend(*w);
        w->ComPort1ReceiveCallBack(QStringLiteral("OK"));
        const QStringList lines = w.LogLines();
        QCOMPARE(lines.size(), 2);
        const QRegularExpression reply(QStringLiteral("^\\[\\d+ msn\\] OK$"));
        for (const QString& line : lines)
            QVERIFY2(reply.match(line).hasMatch(), qPrintable(line));
    }

    // "Zaman": the local time opens each line the display begins: in the appended mode each
    // line received data begins, in the new-line mode each chunk. It is part of the text.
    void timeStampsOpenLines() {
        TWindowFixture w;
        w->LogTimestamps = true;
        w->CheckBoxAlmaHexString->setChecked(true);
        w->ComPort1ReceiveCallBack(QStringLiteral("A\r\nB"));
        w->ComPort1ReceiveCallBack(QStringLiteral("C\r"));
        w->ComPort1ReceiveCallBack(QStringLiteral("\nD")); // the LF ends the CR's break
        w->CheckBoxAlmaHexString->setChecked(false);
        w->CheckBoxYeniSatiraEkle->setChecked(true);
        w->ComPort1ReceiveCallBack(QStringLiteral("\r\n"));
        w->ComPort1ReceiveCallBack(QString());
        w->LogTimestamps = false;
        w->ComPort1ReceiveCallBack(QStringLiteral("E"));

        const QStringList lines = w.LogLines();
        const QStringList data = {"A", "BC", "D", "0D 0A ", ""};
        QCOMPARE(lines.size(), data.size() + 1);
        const QTime now = QTime::currentTime();
        for (qsizetype i = 0; i < data.size(); ++i) {
            const QTime stamp =
                QTime::fromString(lines[i].left(12), QStringLiteral("HH:mm:ss.zzz"));
            // Taken at most a minute ago, counted round midnight.
            const int ago = (stamp.msecsTo(now) + 86400000) % 86400000;
            QVERIFY2(stamp.isValid() && ago < 60000, qPrintable(lines[i]));
            QCOMPARE(lines[i].mid(12), u' ' + data[i]);
        }
        QCOMPARE(lines.last(), QStringLiteral("45 "));
    }

    // Sent data: "> " and the bytes in the current form, on a line of their own in the
    // second colour; the reply starts below it. Off, a send leaves the log as it was.
    void sentDataReadsAsADialogue() {
        TWindowFixture w;
        w->ShowSent("AT\r\n", TByteRule::Serial);
        QCOMPARE(w->Memo1->LineCount(), 0);

        w->LogSentData = true;
        w->CheckBoxAlmaHexString->setChecked(true);
        w->ShowSent("AT\r\n", TByteRule::Serial);
        w->ComPort1ReceiveCallBack(QStringLiteral("OK\r\n"));
        w->CheckBoxAlmaHexString->setChecked(false);
        w->ShowSent(QByteArray("\x01\xFF", 2), TByteRule::Ansi);
        w->ComPort1ReceiveCallBack(QStringLiteral("OK"));
        QCOMPARE(w.LogLines(), QStringList({"> AT", "OK", "> 01 FF ", "4F 4B "}));

        const TLogStore& store = w->Memo1->Store();
        for (qsizetype line : {0, 2}) {
            const auto runs = store.Runs(line, 0, store.LineLength(line));
            QCOMPARE(runs.size(), size_t(1));
            QCOMPARE(runs.front().tone, ltSent);
        }
        QCOMPARE(store.Runs(3, 0, 6).front().tone, ltPlain);
    }
};

QTEST_MAIN(TestDisplay)
#include "tst_display.moc"
