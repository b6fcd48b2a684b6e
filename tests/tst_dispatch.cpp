// SPDX-License-Identifier: GPL-3.0-or-later
// Where typed data goes: the fixed send line to the serial port (text and hex forms, the line
// end, the timing), the row sends and their "*" mark, and the HTTP request of a row with its
// failures and its guard against a second send while it waits.

#include "hid/fake/FakeHid.h"
#include "hid/fake/HidFixture.h"
#include "tests/support/Loopback.h"
#include "tests/support/RawHttpPeer.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowPort.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <functional>

namespace {

// A small HTTP server on 127.0.0.1: records each request and answers it with the status and
// body set here, after a delay, or never.
class THttpPeer : public QObject {
public:
    struct TRequest {
        QByteArray Method, Target, ContentType, Body;
    };

    THttpPeer() {
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = FServer.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { Read(s); });
        });
        FServer.listen(QHostAddress::LocalHost);
    }

    quint16 Port() const { return FServer.serverPort(); }

    QList<TRequest> Requests;
    int Status = 200;
    QByteArray ReplyBody = "tamam";
    bool Answers = true;
    int DelayMs = 0;
    int InFlight = 0;
    int MaxInFlight = 0;
    // Runs when a request has come in whole, before it is answered.
    std::function<void()> OnRequest;

private:
    void Read(QTcpSocket* s) {
        QByteArray& buffer = FBuffers[s];
        buffer += s->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        TRequest r;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.Method = first.value(0);
        r.Target = first.value(1);
        qsizetype length = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-type")
                r.ContentType = value;
            else if (name == "content-length")
                length = value.toLongLong();
        }
        if (buffer.size() < headEnd + 4 + length)
            return;
        r.Body = buffer.mid(headEnd + 4, length);
        FBuffers.remove(s);
        Requests << r;
        MaxInFlight = qMax(MaxInFlight, ++InFlight);
        if (OnRequest)
            OnRequest();
        if (Answers)
            QTimer::singleShot(DelayMs, s, [this, s] { Answer(s); });
    }

    void Answer(QTcpSocket* s) {
        s->write("HTTP/1.1 " + QByteArray::number(Status) + " X\r\n" +
                 "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                 QByteArray::number(ReplyBody.size()) + "\r\nConnection: close\r\n\r\n" +
                 ReplyBody);
        s->disconnectFromHost();
        --InFlight;
    }

    QTcpServer FServer;
    QHash<QTcpSocket*, QByteArray> FBuffers;
};

QByteArray Hex(const char* pairs) {
    return QByteArray::fromHex(pairs);
}

// Opens the UDP endpoint as a user does ("Udp" in the port list, "Port Ac") on a port of its
// own, then aims the address and port fields at the peer.
void OpenUdpToward(const TWindowFixture& w, const QString& host, const QString& port) {
    w.Type(QStringLiteral("Editport"), QString::number(FreeUdpPort()));
    w.Choose(QStringLiteral("ComboBox5"), QStringLiteral("Udp"));
    w.Click(QStringLiteral("Button3"));
    w.Type(QStringLiteral("EditIP"), host);
    w.Type(QStringLiteral("Editport"), port);
}

// One HID device in the fake library, opened as a user does: "Scan", its number, "Open".
// The scan replaces the log with the list of devices.
class TUsbDevice {
public:
    explicit TUsbDevice(const TWindowFixture& w) {
        FHid.Add(THidFixtureDevice());
        w.Click(QStringLiteral("ScanBut"));
        w.Type(QStringLiteral("NumberBox"), QStringLiteral("0"));
        w.Click(QStringLiteral("OpenBut"));
        Opened = w->IsUSBDeviceOpen();
    }
    bool Opened = false;

private:
    THidFixture FHid;
};

// An error box that stays open until the row timer has ticked a few more times, as one does
// while the user reads it; it notes how deep such boxes nest.
class TSlowErrorBox : public TDialogsRecorder {
public:
    explicit TSlowErrorBox(const int& ticks) : FTicks(ticks) {}
    void ShowException(const QString& text) override {
        TDialogsRecorder::ShowException(text);
        Deepest = qMax(Deepest, ++FDepth);
        if (FDepth == 1) {
            const int until = FTicks + 3;
            QTRY_VERIFY(FTicks >= until);
        }
        --FDepth;
    }
    int Deepest = 0;

private:
    const int& FTicks;
    int FDepth = 0;
};

} // namespace

class TestDispatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { FakeHid::Reset(); }

    void fixedLineOnSerial_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text, default line end") << "AT" << false << "0D 0A" << Hex("41540D0A");
        QTest::newRow("text, no line end") << "AT" << false << "" << Hex("4154");
        QTest::newRow("text, own line end, blank kept")
            << "a b" << false << "0D" << Hex("6120620D");
        QTest::newRow("hex, no line end appended")
            << "01 02 0A" << true << "0D 0A" << Hex("01020A");
        QTest::newRow("hex 80 FF") << "80 FF" << true << "0D 0A" << Hex("80FF");
        // One byte per character, the low 8 bits of its code.
        QTest::newRow("text, letter beyond 8 bits")
            << QStringLiteral("ş") << false << "0D 0A" << Hex("5F0D0A");
    }
    void fixedLineOnSerial() {
        QFETCH(QString, text);
        QFETCH(bool, hex);
        QFETCH(QString, lineEnd);
        QFETCH(QByteArray, bytes);
        TWindowFixture w;
        TPtyPair pty;
        QVERIFY(OpenPortOnPty(w, pty));
        w.Type(QStringLiteral("Edit4"), text);
        w.SetChecked(QStringLiteral("CheckBox13"), hex);
        w.Type(QStringLiteral("EditCRLF"), lineEnd);
        w.Click(QStringLiteral("Button9"));
        QCOMPARE(pty.Read(bytes.size()).toHex(' '), bytes.toHex(' '));
        QVERIFY(w->IsTimingResponse());
        QCOMPARE(w.Log()->LineCount(), 0);
    }

    void emptyFixedLineSendsNothing() {
        TWindowFixture w;
        TPtyPair pty;
        QVERIFY(OpenPortOnPty(w, pty));
        w.SetChecked(QStringLiteral("CheckBoxGonderSonrasiSatirEkle"), true);
        w.Type(QStringLiteral("Edit4"), QString());
        w.Click(QStringLiteral("Button9"));
        QVERIFY(!w->IsTimingResponse());
        QCOMPARE(w.Log()->LineCount(), 0);
        // Had the empty send gone out, its line end would come before this one.
        w.Type(QStringLiteral("Edit4"), QStringLiteral("B"));
        w.Click(QStringLiteral("Button9"));
        QCOMPARE(pty.Read(3), QByteArray("B\r\n"));
    }

    void timedSendShowsResponseTime() {
        TWindowFixture w;
        TPtyPair pty;
        QVERIFY(OpenPortOnPty(w, pty));
        w.SetChecked(QStringLiteral("CheckBoxSureGoster"), true);
        w.SetChecked(QStringLiteral("CheckBoxYeniSatiraEkle"), true);
        w.SetChecked(QStringLiteral("CheckBoxGonderSonrasiSatirEkle"), true);
        w.Type(QStringLiteral("Edit4"), QStringLiteral("AT"));
        w.Click(QStringLiteral("Button9"));
        QCOMPARE(w.LogLines(), QStringList{QString()}); // the line after the send
        QCOMPARE(pty.Read(4), QByteArray("AT\r\n"));
        pty.Write("OK");
        QTRY_COMPARE(w.LastLogLine(), QStringLiteral("4F 4B "));
        const QStringList lines = w.LogLines();
        QCOMPARE(lines.size(), 3);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\[\\d+ msn\\] $")).match(lines[1]).hasMatch(),
                 qPrintable(lines[1]));
        QVERIFY(!w->IsTimingResponse());
    }

    void nothingOpenAsksForAPort() {
        TWindowFixture w;
        w.Type(QStringLiteral("Edit4"), QStringLiteral("AT"));
        w.Click(QStringLiteral("Button9"));
        w.Type(QStringLiteral("EditYData"), QStringLiteral("AT"));
        w.Click(QStringLiteral("ButtonYGonder")); // a row with no row transport on
        const QString ask = QStringLiteral("Portu, tcp, usb  ya da udp'yi Aç");
        QCOMPARE(w.LogLines(), QStringList({ask, ask}));
        QVERIFY(!w->IsTimingResponse());
        // The two spare send lines have no action.
        w.Type(QStringLiteral("Edit5"), QStringLiteral("AT"));
        w.Type(QStringLiteral("Edit6"), QStringLiteral("AT"));
        w.Click(QStringLiteral("Button11"));
        w.Click(QStringLiteral("Button7"));
        QCOMPARE(w.Log()->LineCount(), 2);
        QVERIFY(w.Dialogs.Messages.isEmpty());
    }

    // No serial port, the UDP endpoint opened earlier: one datagram to the address and port
    // fields, character form, untimed. An open serial port wins over it.
    void fixedLineToUdp() {
        TWindowFixture w;
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
        OpenUdpToward(w, QStringLiteral("127.0.0.1"), QString::number(peer.localPort()));
        w.SetChecked(QStringLiteral("CheckBoxGonderSonrasiSatirEkle"), true);
        w.Type(QStringLiteral("Edit4"), QStringLiteral("a bş"));
        w.Click(QStringLiteral("Button9"));
        QTRY_VERIFY(peer.hasPendingDatagrams());
        QCOMPARE(peer.receiveDatagram().data().toHex(' '), Hex("6120625F0D0A").toHex(' '));
        QVERIFY(!w->IsTimingResponse());
        QCOMPARE(w.LogLines(), QStringList{QString()});

        TPtyPair pty;
        QVERIFY(OpenPortOnPty(w, pty));
        w.Click(QStringLiteral("Button9"));
        QCOMPARE(pty.Read(6), QByteArray("a b\x5F\r\n"));
        QVERIFY(w->IsTimingResponse());
        QVERIFY(!peer.hasPendingDatagrams());

        // A port text that is no number ends in the error box; nothing is sent.
        w.CloseSerialPort();
        OpenUdpToward(w, QStringLiteral("127.0.0.1"), QStringLiteral("udp"));
        w.Click(QStringLiteral("Button9"));
        QCOMPARE(w.Dialogs.Errors.size(), 1);
        QVERIFY(!peer.hasPendingDatagrams());
    }

    void udpWithoutAddress() {
        TWindowFixture w;
        OpenUdpToward(w, QString(), QString::number(FreeUdpPort()));
        w.Type(QStringLiteral("Edit4"), QString());
        w.Click(QStringLiteral("Button9")); // empty data: nothing, not even the question
        QVERIFY(w.Dialogs.Messages.isEmpty());
        w.Type(QStringLiteral("Edit4"), QStringLiteral("a b"));
        w.Click(QStringLiteral("Button9"));
        QCOMPARE(w.Dialogs.Messages, QStringList{QStringLiteral("IP giriniz")});
        QVERIFY(!w->IsTimingResponse()); // UDP sends are not timed
        QCOMPARE(w.Log()->LineCount(), 0);
    }

    // A USB device stands in for any row transport here: while it is open only Panel3 rows
    // leave the mark out. (Without it, a Panel3 row marks: see httpFailures.)
    void sendMarkWhileUsbIsOpen_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("mark");
        QTest::newRow("Panel3 template") << "ButtonXGonder"
                                         << "";
        QTest::newRow("Panel3 created row") << "ButtonXGonder0"
                                            << "";
        QTest::newRow("Panel4 template") << "ButtonYGonder"
                                         << "*";
        QTest::newRow("Panel4 created row") << "ButtonYGonder0"
                                            << "*";
    }
    void sendMarkWhileUsbIsOpen() {
        QFETCH(QString, button);
        QFETCH(QString, mark);
        TWindowFixture w;
        w.Click(QStringLiteral("ButtonEkle1"));
        w.Click(QStringLiteral("ButtonEkle2"));
        TUsbDevice usb(w);
        QVERIFY(usb.Opened);
        w.SetChecked(QStringLiteral("CheckBoxGonderSonrasiSatirEkle"), true);
        QStringList expected = w.LogLines(); // the scan's list
        QVERIFY(!expected.isEmpty());
        expected.last() += mark;
        expected << QString();
        w.Click(button);
        QCOMPARE(w.LogLines(), expected);
        QVERIFY(w->IsTimingResponse());
        QVERIFY(w.Dialogs.Errors.isEmpty());
    }

    void httpRow_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("text row") << "AT" << false << 200 << QByteArray("OK")
                                  << QByteArray("AT\r\n");
        // Typed letters go through the code page and back; the body is UTF-8, as the header says.
        QTest::newRow("Turkish letters")
            << QStringLiteral("ölçü") << false << 200 << QByteArray("yanıt")
            << QStringLiteral("ölçü\r\n").toUtf8();
        QTest::newRow("hex row") << "41 42" << true << 200 << QByteArray("OK") << QByteArray("AB");
        // Any answer counts, whatever its status: the body of an error page is shown.
        QTest::newRow("404 with a body")
            << "AT" << false << 404 << QByteArray("bulunamadı") << QByteArray("AT\r\n");
    }
    void httpRow() {
        QFETCH(QString, text);
        QFETCH(bool, hex);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, body);
        THttpPeer peer;
        peer.Status = status;
        peer.ReplyBody = reply;
        TWindowFixture w;
        w.Type(QStringLiteral("EditIP"),
               QStringLiteral("127.0.0.1:%1/cihaz?komut=1").arg(peer.Port()));
        w.SetChecked(QStringLiteral("CheckBoxHttpRequest"), true);
        w.Type(QStringLiteral("EditYData"), text);
        w.SetChecked(QStringLiteral("CheckBoxYHex"), hex);
        // A line in the log already, for the mark to land on: the fixed line asks for a port.
        w.Type(QStringLiteral("Edit4"), QStringLiteral("x"));
        w.Click(QStringLiteral("Button9"));
        const QString before = w.LastLogLine();
        QVERIFY(!before.isEmpty());
        w.Click(QStringLiteral("ButtonYGonder"));
        QVERIFY2(w.Dialogs.Errors.isEmpty(), qPrintable(w.Dialogs.Errors.join(u'\n')));
        QCOMPARE(peer.Requests.size(), 1);
        const THttpPeer::TRequest& r = peer.Requests[0];
        QCOMPARE(r.Method, QByteArray("GET"));
        QCOMPARE(r.Target, QByteArray("/cihaz?komut=1"));
        QCOMPARE(r.ContentType, QByteArray("text/xml; charset=utf-8"));
        QCOMPARE(r.Body, body);
        QCOMPARE(w.LogLines(), QStringList({before + u'*', QString::fromUtf8(reply)}));
        QVERIFY(w->IsTimingResponse());
    }

    // With escapes on ([Ekler] Kacis=1) the fixed line and a row that goes out on a row
    // transport carry their bytes; switched off in the log's menu, they go as typed again.
    void escapesInTextSends() {
        THttpPeer peer;
        TWindowFixture w([](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"),
                                      "[Ekler]\r\nKacis=1\r\n");
        });
        TPtyPair pty;
        QVERIFY(OpenPortOnPty(w, pty));
        w.Type(QStringLiteral("Edit4"), QStringLiteral("A\\x02\\tB\\q\\x4\\"));
        w.Click(QStringLiteral("Button9"));
        const QByteArray line = Hex("410209425C715C78345C0D0A");
        QCOMPARE(pty.Read(line.size()).toHex(' '), line.toHex(' '));
        w.CloseSerialPort();

        w.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1:%1/").arg(peer.Port()));
        w.SetChecked(QStringLiteral("CheckBoxHttpRequest"), true);
        w.Type(QStringLiteral("EditYData"), QStringLiteral("a\\r\\n\\\\"));
        w.Click(QStringLiteral("ButtonYGonder"));
        QCOMPARE(peer.Requests.size(), 1);
        QCOMPARE(peer.Requests[0].Body, QByteArray("a\r\n\\\r\n"));

        w.ContextMenu(QStringLiteral("Memo1"));
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            entry = a->objectName() == QStringLiteral("ActionKacis") ? a : entry;
        QVERIFY(entry && entry->isChecked());
        menu->close();
        entry->trigger();
        w.Click(QStringLiteral("ButtonYGonder"));
        QCOMPARE(peer.Requests.size(), 2);
        QCOMPARE(peer.Requests[1].Body, QByteArray("a\\r\\n\\\\\r\n"));
    }

    void httpFailures_data() {
        QTest::addColumn<QString>("address"); // %1: the port of a server that never answers
        QTest::addColumn<QString>("fragment");
        QTest::newRow("no answer") << "127.0.0.1:%1/" << QStringLiteral("zaman aşımı");
        QTest::newRow("connection refused")
            << QStringLiteral("127.0.0.1:%1/").arg(FreeTcpPort()) << QStringLiteral("refused");
        QTest::newRow("empty address") << "" << QStringLiteral("http://");
        QTest::newRow("blank in the host") << "exa mple/" << QStringLiteral("exa mple");
        QTest::newRow("port out of range") << "127.0.0.1:99999/" << QStringLiteral("99999");
    }
    void httpFailures() {
        QFETCH(QString, address);
        QFETCH(QString, fragment);
        THttpPeer silent;
        silent.Answers = false;
        TWindowFixture w;
        w->SetHttpTimeoutMs(300);
        w.Type(QStringLiteral("EditIP"),
               address.contains(u'%') ? address.arg(silent.Port()) : address);
        w.SetChecked(QStringLiteral("CheckBoxHttpRequest"), true);
        w.SetChecked(QStringLiteral("CheckBoxGonderSonrasiSatirEkle"), true);
        w.Type(QStringLiteral("EditXData"), QStringLiteral("AT"));
        w.Click(QStringLiteral("ButtonXGonder"));
        QCOMPARE(w.Dialogs.Errors.size(), 1);
        QVERIFY2(w.Dialogs.Errors[0].contains(fragment), qPrintable(w.Dialogs.Errors[0]));
        // The mark and the timing came before the request; the line after the send does not
        // come, as the send ended there.
        QCOMPARE(w.LogLines(), QStringList{QStringLiteral("*")});
        QVERIFY(w->IsTimingResponse());
        QVERIFY(!w->SendInProgress());
    }

    // Only the front of a huge body is kept for the log; the line says how much was left out.
    void httpAnswerBeyondTheKeepLimit() {
        constexpr qsizetype keep = 16 << 20;
        TRawHttpPeer peer;
        peer.Respond = [](QTcpSocket& s) {
            s.write(TRawHttpPeer::Head(200, "Content-Length: " + QByteArray::number(keep + 1234) +
                                                "\r\n"));
            s.write(QByteArray(keep, 'a') + QByteArray(1234, 'b'));
        };
        TWindowFixture w;
        w.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1:%1/").arg(peer.Port()));
        w.SetChecked(QStringLiteral("CheckBoxHttpRequest"), true);
        w.Click(QStringLiteral("ButtonYGonder"));
        QVERIFY2(w.Dialogs.Errors.isEmpty(), qPrintable(w.Dialogs.Errors.join(u'\n')));
        const QString line = w.LastLogLine();
        const QString note = QStringLiteral(" … (1234 bayt daha geldi, gösterilmedi)");
        QCOMPARE(line.size(), keep + note.size());
        QVERIFY(line.endsWith(u'a' + note));
    }

    // A body that breaks off is no answer: the error box counts what came, the log shows none.
    void httpBodyCutShortIsAnError() {
        TRawHttpPeer peer;
        peer.Respond = [](QTcpSocket& s) {
            s.write(TRawHttpPeer::Head(200, "Content-Length: 100\r\n") + QByteArray(50, 'a'));
            s.disconnectFromHost();
        };
        TWindowFixture w;
        w.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1:%1/").arg(peer.Port()));
        w.SetChecked(QStringLiteral("CheckBoxHttpRequest"), true);
        w.Click(QStringLiteral("ButtonYGonder"));
        QCOMPARE(w.Dialogs.Errors.size(), 1);
        QVERIFY2(w.Dialogs.Errors[0].startsWith(QStringLiteral(
                     "HTTP yanıtı yarıda kesildi (50 bayt alındı, 100 bayt bekleniyordu)")),
                 qPrintable(w.Dialogs.Errors[0]));
        QCOMPARE(w.LogLines(), QStringList{QStringLiteral("*")});
    }

    // While the request waits the cursor says so; Escape gives up on it, and the error box
    // says it was cancelled.
    void httpEscapeCancels() {
        TRawHttpPeer peer; // never answers
        TWindowFixture w;
        bool busy = false;
        peer.Respond = [&](QTcpSocket&) {
            busy = QApplication::overrideCursor() &&
                   QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            QTest::keyClick(w.Get(QStringLiteral("EditYData")), Qt::Key_Escape);
        };
        w.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1:%1/").arg(peer.Port()));
        w.SetChecked(QStringLiteral("CheckBoxHttpRequest"), true);
        w.Click(QStringLiteral("ButtonYGonder"));
        QVERIFY(busy);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(
            w.Dialogs.Errors,
            QStringList{
                QStringLiteral("HTTP isteği iptal edildi: http://127.0.0.1:%1/").arg(peer.Port())});
        QVERIFY(!w->SendInProgress());
    }

    // A click while a USB write waits on the device goes out after it, not in between.
    void userSendWaitsForAUsbWrite() {
        TWindowFixture w;
        TUsbDevice usb(w);
        QVERIFY(usb.Opened);
        w.Type(QStringLiteral("EditYData"), QStringLiteral("ilk"));
        w.Type(QStringLiteral("EditXData"), QStringLiteral("ikinci"));
        bool clicked = false;
        int writesAfterClick = 0;
        FakeHid::SetWriteFunction([&](const THIDReport&) -> uint8_t {
            if (!clicked) {
                clicked = true;
                w.Click(QStringLiteral("ButtonXGonder"));
                writesAfterClick = FakeHid::Calls().Writes;
            }
            return 64;
        });
        w.Click(QStringLiteral("ButtonYGonder"));
        QCOMPARE(writesAfterClick, 1); // the click wrote nothing while the first write waited
        const QByteArray data = FakeHid::WrittenData();
        QCOMPARE(data.size(), 128);
        QCOMPARE(data.left(5), QByteArray("ilk\r\n"));
        QCOMPARE(data.mid(64, 8), QByteArray("ikinci\r\n"));
    }

    // Closing the window abandons a waiting request at once, without a box, and drops the
    // sends that waited behind it: the program does not linger behind a window that has gone.
    void closingTheWindowAbandonsTheRequest() {
        TRawHttpPeer peer; // never answers
        TWindowFixture w;
        w->SetHttpTimeoutMs(5000);
        peer.Respond = [&](QTcpSocket&) {
            if (peer.Requests > 1)
                return;
            w.Click(QStringLiteral("ButtonXGonder")); // waits behind it
            w->close();
        };
        w.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1:%1/").arg(peer.Port()));
        w.SetChecked(QStringLiteral("CheckBoxHttpRequest"), true);
        w.Click(QStringLiteral("ButtonYGonder"));
        QVERIFY(w.Dialogs.Errors.isEmpty());
        QCOMPARE(peer.Requests, 1);
        QVERIFY(!w->SendInProgress());
    }

    // A timer does not tick into its own handler, but another row's timer would: while one
    // row's error box is open, the other row's ticks are skipped rather than open a second.
    void errorBoxesOfTimedRowsDoNotPileUp() {
        TWindowFixture w;
        w.Click(QStringLiteral("ButtonEkle1"));
        int ticks = 0;
        TSlowErrorBox box(ticks);
        w.SetChecked(QStringLiteral("CheckBoxHttpRequest"), true);
        w.Type(QStringLiteral("EditIP"), QString()); // every send fails at once
        TUsbDevice usb(w);                           // a transport that lets the row timers run
        QVERIFY(usb.Opened);
        for (const QString& index : {QString(), QStringLiteral("0")}) {
            connect(w.Get<QTimer>(QStringLiteral("TimerX") + index), &QTimer::timeout, this,
                    [&] { ++ticks; });
            w.Type(QStringLiteral("EditXTimer") + index, QStringLiteral("5"));
            w.SetChecked(QStringLiteral("CheckBoxXTimer") + index, true);
        }
        QTRY_VERIFY(box.Errors.size() >= 2);
        w.SetChecked(QStringLiteral("CheckBoxXTimer"), false);
        w.SetChecked(QStringLiteral("CheckBoxXTimer0"), false);
        QCOMPARE(box.Deepest, 1);
    }

    // While a request waits, the event loop runs: timer ticks that come then are skipped, but
    // the user's sends (Enter, a click) wait their turn and go out right after it, in the
    // order given, each with the row as it was when it was given.
    void userSendsWaitWhileARequestWaits() {
        THttpPeer peer;
        peer.DelayMs = 100;
        TWindowFixture w;
        w.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1:%1/").arg(peer.Port()));
        w.SetChecked(QStringLiteral("CheckBoxHttpRequest"), true);
        bool given = false;
        peer.OnRequest = [&] {
            if (given)
                return;
            given = true;
            w.Type(QStringLiteral("EditYData"), QStringLiteral("bir"));
            w.Press(QStringLiteral("EditYData"), Qt::Key_Return);
            w.Type(QStringLiteral("EditYData"), QStringLiteral("iki"));
            w.Click(QStringLiteral("ButtonYGonder"));
            QVERIFY(w->SendInProgress());
        };
        w.Type(QStringLiteral("EditXData"), QStringLiteral("zamanlayıcı"));
        TUsbDevice usb(w); // a transport that lets the row timer run
        QVERIFY(usb.Opened);
        w.Type(QStringLiteral("EditXTimer"), QStringLiteral("5"));
        w.SetChecked(QStringLiteral("CheckBoxXTimer"), true);
        QVERIFY(w.Get<QTimer>(QStringLiteral("TimerX"))->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(peer.Requests.size() >= 4, 10000);
        w.SetChecked(QStringLiteral("CheckBoxXTimer"), false);
        QTRY_VERIFY(!w->SendInProgress());
        QCOMPARE(peer.MaxInFlight, 1);
        QStringList bodies;
        for (const THttpPeer::TRequest& r : peer.Requests)
            bodies << QString::fromUtf8(r.Body);
        const QString timed = QStringLiteral("zamanlayıcı\r\n");
        QCOMPARE(bodies.mid(0, 4),
                 QStringList({timed, QStringLiteral("bir\r\n"), QStringLiteral("iki\r\n"), timed}));
        QCOMPARE(bodies.mid(4).filter(timed).size(), bodies.size() - 4);
        QVERIFY(w.Dialogs.Errors.isEmpty());
    }
};

QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
