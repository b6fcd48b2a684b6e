// SPDX-License-Identifier: GPL-3.0-or-later
// How received chunks reach the log: hex or text form, new line or appended, and the
// response-time line before the first chunk after a timed send.

#include "tests/support/FakePort.h"
#include "tests/support/Loopback.h"
#include "tests/support/WindowFixture.h"

#include "log/LogView.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QTime>
#include <QUdpSocket>

namespace {

const QRegularExpression Prefix(QStringLiteral("^\\[\\d+ msn\\] $"));

// The window on the fake serial line, opened unless told otherwise.
struct TDisplayWindow {
    TFakePort Fake;
    TWindowFixture W;
    explicit TDisplayWindow(bool open = true) {
        if (open)
            QVERIFY(Fake.Open(W));
    }

    // The device sends a chunk; true once the log shows it.
    bool Receive(const QByteArray& bytes) const { return Fake.Receive(W, bytes); }
    // A send the dispatch times: the fixed line to the open port.
    void TimedSend() const {
        W.Type(QStringLiteral("Edit4"), QStringLiteral("AT"));
        W.Click(QStringLiteral("Button9"));
    }
    // An empty chunk, which the serial line cannot give: "Tcp Server " switched on brings one.
    void ReceiveEmptyChunk() const {
        W.Type(QStringLiteral("Editport"), QStringLiteral("0"));
        W.SetChecked(QStringLiteral("CheckBoxTcpServer"), true);
    }
    // An option of the bar beside the designed controls, found by its caption.
    void SetOption(const QString& caption, bool on) const {
        const auto boxes = W.Child<QWidget>(QStringLiteral("EklerBar"))->findChildren<QCheckBox*>();
        for (QCheckBox* box : boxes)
            if (box->text() == caption) {
                if (box->isChecked() != on)
                    TWindowFixture::ClickOn(box);
                return;
            }
        qFatal("the bar has no box %s", qPrintable(caption));
    }
    void Set(const char* box, bool on) const { W.SetChecked(QString::fromLatin1(box), on); }
};

} // namespace

class TestDisplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hexForm() {
        TDisplayWindow d;
        d.Set("CheckBoxYeniSatiraEkle", true);
        QVERIFY(d.Receive(QByteArray("\x00\xFF", 2)));
        QVERIFY(d.Receive("A\r\n"));
        d.ReceiveEmptyChunk();
        QCOMPARE(d.W.LogLines(), QStringList({"00 FF ", "41 0D 0A ", ""}));
    }

    void textFormAppends() {
        TDisplayWindow d;
        d.Set("CheckBoxAlmaHexString", true);
        QVERIFY(d.Receive("AB"));
        QVERIFY(d.Receive("CD"));
        QCOMPARE(d.W.LastLogLine(), QStringLiteral("ABCD"));
        // Line ends inside received text break the log's lines.
        QVERIFY(d.Receive("\r\nOK\r\n"));
        QCOMPARE(d.W.LogLines(), QStringList({"ABCD", "OK", ""}));
    }

    void textFormThroughTheCodePage() {
        // The UDP endpoint first: "Port Ac" is out of use while the serial port is open.
        TDisplayWindow d(false);
        const quint16 port = FreeUdpPort();
        d.W.Choose(QStringLiteral("ComboBox5"), QStringLiteral("Udp"));
        d.W.Type(QStringLiteral("Editport"), QString::number(port));
        d.W.Click(QStringLiteral("Button3"));
        QVERIFY(d.W->IsUdpChosen());
        QVERIFY(d.Fake.Open(d.W));
        d.Set("CheckBoxAlmaHexString", true);
        d.Set("CheckBoxYeniSatiraEkle", true);
        // Serial bytes are characters of the same code; one the Turkish page lacks shows as "?".
        QVERIFY(d.Receive(QByteArray("\xE7\xFD", 2)));
        // Network bytes are read in the page: 0xFD is the dotless i there.
        const QString before = d.W.LogState();
        QUdpSocket peer;
        peer.writeDatagram(QByteArray("\xE7\xFD", 2), QHostAddress::LocalHost, port);
        QVERIFY(d.W.WaitForLogChange(before));
        QCOMPARE(d.W.LogLines(), QStringList({QStringLiteral("ç?"), QStringLiteral("çı")}));
    }

    void responseTimeBeforeTheFirstReply() {
        TDisplayWindow d;
        d.Set("CheckBoxSureGoster", true);
        d.Set("CheckBoxYeniSatiraEkle", true);
        QVERIFY(d.Receive("x")); // before any send: no prefix
        d.TimedSend();
        d.TimedSend(); // two sends: one prefix
        QVERIFY(d.Receive("O"));
        QVERIFY(d.Receive("K")); // same reply: no second prefix
        QStringList lines = d.W.LogLines();
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("78 "));
        QVERIFY2(Prefix.match(lines[1]).hasMatch(), qPrintable(lines[1]));
        QCOMPARE(lines.mid(2), QStringList({"4F ", "4B "}));
        QVERIFY(!d.W->IsResponseTimeDue());
    }

    void prefixWaitsWhileTimingIsOff() {
        TDisplayWindow d;
        d.TimedSend();
        QVERIFY(d.Receive("a")); // unchecked: no prefix, still due
        QVERIFY(d.W->IsResponseTimeDue());
        d.Set("CheckBoxSureGoster", true);
        QVERIFY(d.Receive("b"));
        // Appended mode: the data stands on the prefix's line.
        QStringList lines = d.W.LogLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("61 "));
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\[\\d+ msn\\] 62 $")).match(lines[1]).hasMatch(),
            qPrintable(lines[1]));
    }

    // A reply ending in CR LF leaves the log's text ending in a line break: the next prefix
    // takes that empty line, with no blank line before it, and the reply continues it.
    void prefixAfterALineBreakTakesTheEmptyLine() {
        TDisplayWindow d;
        d.Set("CheckBoxAlmaHexString", true);
        d.Set("CheckBoxSureGoster", true);
        d.TimedSend();
        QVERIFY(d.Receive("OK\r\n"));
        d.TimedSend();
        QVERIFY(d.Receive("OK"));
        const QStringList lines = d.W.LogLines();
        QCOMPARE(lines.size(), 2);
        const QRegularExpression reply(QStringLiteral("^\\[\\d+ msn\\] OK$"));
        for (const QString& line : lines)
            QVERIFY2(reply.match(line).hasMatch(), qPrintable(line));
    }

    // "Zaman": the local time opens each line the display begins: in the appended mode each
    // line received data begins, in the new-line mode each chunk. It is part of the text.
    void timeStampsOpenLines() {
        TDisplayWindow d;
        d.SetOption(QStringLiteral("Zaman"), true);
        d.Set("CheckBoxAlmaHexString", true);
        QVERIFY(d.Receive("A\r\nB"));
        QVERIFY(d.Receive("C\r"));
        QVERIFY(d.Receive("\nD")); // the LF ends the CR's break
        d.Set("CheckBoxAlmaHexString", false);
        d.Set("CheckBoxYeniSatiraEkle", true);
        QVERIFY(d.Receive("\r\n"));
        d.ReceiveEmptyChunk();
        d.SetOption(QStringLiteral("Zaman"), false);
        QVERIFY(d.Receive("E"));

        const QStringList lines = d.W.LogLines();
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
        TDisplayWindow d;
        d.TimedSend();
        QCOMPARE(d.W.Log()->LineCount(), 0);

        d.SetOption(QStringLiteral("Giden"), true);
        d.Set("CheckBoxAlmaHexString", true);
        d.TimedSend(); // "AT" and the line end
        QVERIFY(d.Receive("OK\r\n"));
        d.Set("CheckBoxAlmaHexString", false);
        d.W.Type(QStringLiteral("Edit4"), QStringLiteral("01 FF"));
        d.Set("CheckBox13", true); // the fixed line in hex
        d.W.Click(QStringLiteral("Button9"));
        QVERIFY(d.Receive("OK"));
        QCOMPARE(d.W.LogLines(), QStringList({"> AT", "OK", "> 01 FF ", "4F 4B "}));

        const TLogStore& store = d.W.Log()->Store();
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
