// SPDX-License-Identifier: GPL-3.0-or-later
// "Metin: UTF-8" in the real window on the fake serial line: received text read as UTF-8
// across chunks, text sends written as UTF-8 while hex sends stay byte for byte, the choice
// from [Ekler] KodSayfasi and from the log's menu, applying to what arrives after it; and
// the same over TCP (client and server), UDP on 127.0.0.1 and the fake HID library.

#include "hid/fake/FakeHid.h"
#include "hid/fake/HidFixture.h"
#include "net/NetComponents.h"
#include "tests/support/FakePort.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Loopback.h"
#include "tests/support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>
#include <memory>

namespace {

const QString Utf8Entry = QStringLiteral("Metin: UTF-8");

void WriteEkler(const QString& dir, const QByteArray& value) {
    TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"),
                              "[Ekler]\r\nKodSayfasi=" + value + "\r\n");
}

// The log's menu entry, as a user reaches it with a right click.
QAction* MenuEntry(const TWindowFixture& w, const QString& text) {
    return w.ContextMenuEntry(QStringLiteral("Memo1"), text);
}

// A text row's bytes: UTF-8 and CR LF.
qsizetype SentSize(const QString& text) {
    return text.toUtf8().size() + 2;
}

// A transport of the window opened against a peer of the test's own: text sends reach the
// peer, and the peer's bytes reach the window in separate chunks (datagrams, reports).
class TLink {
public:
    virtual ~TLink() = default;
    virtual bool Open(const TWindowFixture& w) = 0;
    // The bytes the peer got for a text send of the window.
    virtual QByteArray SendText(const TWindowFixture& w, const QString& text) = 0;
    virtual void PeerSends(const QByteArray& bytes) = 0;

protected:
    static void SendRow(const TWindowFixture& w, const QString& text) {
        w.Type(QStringLiteral("EditXData"), text);
        w.Click(QStringLiteral("ButtonXGonder"));
    }
    static QByteArray ReadAll(QTcpSocket* peer, qsizetype size) {
        if (!QTest::qWaitFor([&] { return peer->bytesAvailable() >= size; }, LoopbackWaitMs))
            return {};
        return peer->readAll();
    }
};

class TTcpClientLink : public TLink {
public:
    bool Open(const TWindowFixture& w) override {
        FServer.listen(QHostAddress::LocalHost, 0);
        w.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1"));
        w.Type(QStringLiteral("Editport"), QString::number(FServer.serverPort()));
        w.SetChecked(QStringLiteral("CheckBoxTcpClient"), true);
        if (!FServer.waitForNewConnection(LoopbackWaitMs))
            return false;
        FPeer = FServer.nextPendingConnection();
        return QTest::qWaitFor([&] { return w.LastLogLine().startsWith(u"bağlandı"); },
                               LoopbackWaitMs);
    }
    QByteArray SendText(const TWindowFixture& w, const QString& text) override {
        SendRow(w, text);
        return ReadAll(FPeer, SentSize(text));
    }
    void PeerSends(const QByteArray& bytes) override { FPeer->write(bytes); }

private:
    QTcpServer FServer;
    QTcpSocket* FPeer = nullptr;
};

class TTcpServerLink : public TLink {
public:
    bool Open(const TWindowFixture& w) override {
        w.Type(QStringLiteral("Editport"), QStringLiteral("0"));
        w.SetChecked(QStringLiteral("CheckBoxTcpServer"), true);
        FPeer.connectToHost(QHostAddress::LocalHost, w->TcpServerPort());
        return QTest::qWaitFor([&] { return w.LastLogLine().startsWith(u"Bağlandı:"); },
                               LoopbackWaitMs);
    }
    QByteArray SendText(const TWindowFixture& w, const QString& text) override {
        SendRow(w, text);
        return ReadAll(&FPeer, SentSize(text));
    }
    void PeerSends(const QByteArray& bytes) override { FPeer.write(bytes); }

private:
    QTcpSocket FPeer;
};

// The endpoint sends to itself, as "Udp" aimed at its own port does.
class TUdpLink : public TLink {
public:
    bool Open(const TWindowFixture& w) override {
        FPort = FreeUdpPort();
        w.Choose(QStringLiteral("ComboBox5"), QStringLiteral("Udp"));
        w.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1"));
        w.Type(QStringLiteral("Editport"), QString::number(FPort));
        w.Click(QStringLiteral("Button3"));
        return w->IsUdpChosen();
    }
    QByteArray SendText(const TWindowFixture& w, const QString& text) override {
        QSignalSpy arrived(w.Get<TUdpEndpoint>(QStringLiteral("IdUDPServer1")),
                           &TUdpEndpoint::DatagramReceived);
        w.Type(QStringLiteral("Edit4"), text);
        w.Click(QStringLiteral("Button9"));
        return arrived.wait(LoopbackWaitMs) ? arrived.first().first().toByteArray() : QByteArray();
    }
    void PeerSends(const QByteArray& bytes) override {
        FSender.writeDatagram(bytes, QHostAddress::LocalHost, FPort);
    }

private:
    quint16 FPort = 0;
    QUdpSocket FSender;
};

class THidLink : public TLink {
public:
    THidLink() {
        FakeHid::Reset();
        FHid.AddAll({THidFixtureDevice().Manufacturer(QStringLiteral("A"))});
    }
    bool Open(const TWindowFixture& w) override {
        w.Click(QStringLiteral("ScanBut"));
        w.Type(QStringLiteral("NumberBox"), QStringLiteral("0"));
        w.Click(QStringLiteral("OpenBut"));
        return w->IsUSBDeviceOpen();
    }
    QByteArray SendText(const TWindowFixture& w, const QString& text) override {
        SendRow(w, text);
        return FakeHid::WrittenData().left(SentSize(text));
    }
    void PeerSends(const QByteArray& bytes) override { FakeHid::InjectInputReport(0, bytes); }

private:
    THidFixture FHid;
};

enum class TLinkKind { TcpClient, TcpServer, Udp, Hid };

std::unique_ptr<TLink> MakeLink(TLinkKind kind) {
    switch (kind) {
    case TLinkKind::TcpClient:
        return std::make_unique<TTcpClientLink>();
    case TLinkKind::TcpServer:
        return std::make_unique<TTcpServerLink>();
    case TLinkKind::Udp:
        return std::make_unique<TUdpLink>();
    case TLinkKind::Hid:
        break;
    }
    return std::make_unique<THidLink>();
}

} // namespace

Q_DECLARE_METATYPE(TLinkKind)

class TestEncodingWindow : public QObject {
    Q_OBJECT

private slots:
    // Chosen before start: a character split between chunks shows whole, an invalid byte
    // keeps its neighbours, the bottom line and a row send UTF-8, a hex send its bytes.
    void utf8FromEklerKey() {
        TFakePort port;
        TWindowFixture w([](const QString& dir) { WriteEkler(dir, "UTF-8"); });
        QAction* entry = MenuEntry(w, Utf8Entry);
        QVERIFY(entry && entry->isChecked());
        QVERIFY(port.Open(w));
        w.SetChecked(QStringLiteral("CheckBoxAlmaHexString"), true);
        QVERIFY(port.Receive(w, "a\xC5"));
        QVERIFY(port.Receive(w, "\x9F\xE2\x82"));
        QVERIFY(port.Receive(w, "\xAC x\xFFy\xC5"
                                "A"));
        QVERIFY2(w.LastLogLine().endsWith(QStringLiteral("aş€ x\uFFFDy\uFFFDA")),
                 qPrintable(w.LastLogLine()));

        w.Type(QStringLiteral("Edit4"), QStringLiteral("ş€"));
        w.Click(QStringLiteral("Button9"));
        QCOMPARE(port.Line->PeerRead(7), QByteArray("\xC5\x9F\xE2\x82\xAC\r\n"));
        w.Type(QStringLiteral("EditXData"), QStringLiteral("ğ"));
        w.Click(QStringLiteral("ButtonXGonder"));
        QCOMPARE(port.Line->PeerRead(4), QByteArray("\xC4\x9F\r\n"));
        w.SetChecked(QStringLiteral("CheckBox13"), true);
        w.Type(QStringLiteral("Edit4"), QStringLiteral("C5 FF"));
        w.Click(QStringLiteral("Button9"));
        QCOMPARE(port.Line->PeerRead(2), QByteArray("\xC5\xFF"));
    }

    // From the menu: what came before keeps its code-page reading, what comes after is
    // UTF-8, and "Kaydet" keeps the choice.
    void menuChoiceAppliesAfterwards() {
        TFakePort port;
        TWindowFixture w;
        QAction* entry = MenuEntry(w, Utf8Entry);
        QVERIFY(entry && !entry->isChecked());
        QVERIFY(port.Open(w));
        w.SetChecked(QStringLiteral("CheckBoxAlmaHexString"), true);
        QVERIFY(port.Receive(w, "\xC5\x9F"));
        const QString designed = w.LastLogLine();
        QVERIFY(!designed.contains(u'ş'));
        entry->trigger();
        QVERIFY(port.Receive(w, "\xC5\x9F"));
        QCOMPARE(w.LastLogLine(), designed + QStringLiteral("ş"));
        w.Click(QStringLiteral("Button2"));
        QVERIFY(
            FileBytes(w.Dir.path() + QStringLiteral("/Settings.ini")).contains("KodSayfasi=UTF-8"));
        entry->trigger();
        QVERIFY(port.Receive(w, "\xC5\x9F"));
        QCOMPARE(w.LastLogLine(), designed + QStringLiteral("ş") + designed);
    }

    // Long runs of the code page's characters are kept in another form than the characters
    // around them; the lines read the same, also where a CR LF falls across the two.
    void longRunsReadTheSame() {
        TFakePort port;
        TWindowFixture w([](const QString& dir) { WriteEkler(dir, "UTF-8"); });
        QVERIFY(port.Open(w));
        w.SetChecked(QStringLiteral("CheckBoxAlmaHexString"), true);
        w.Click(QStringLiteral("Button6"));
        const QByteArray y70(70, 'y');
        QVERIFY(port.Receive(w, "\xC5\x9F\r"));
        QVERIFY(port.Receive(w, "\n" + y70 + "\r"));
        QVERIFY(port.Receive(w, "\n\xC4\x9Fz\xF0\x9F\x98\x80\xC3\xA7"));
        QCOMPARE(w.LogLines(), QStringList({QStringLiteral("ş"), QString::fromLatin1(y70),
                                            QStringLiteral("ğz😀ç")}));
        QCOMPARE(w.Log()->Text(),
                 QStringLiteral("ş\n") + QString::fromLatin1(y70) + QStringLiteral("\nğz😀ç"));
    }

    void transportsSpeakUtf8_data() {
        QTest::addColumn<TLinkKind>("kind");
        QTest::newRow("Tcp Client") << TLinkKind::TcpClient;
        QTest::newRow("Tcp Server") << TLinkKind::TcpServer;
        QTest::newRow("Udp") << TLinkKind::Udp;
        QTest::newRow("USB HID") << TLinkKind::Hid;
    }
    // Every transport sends text as UTF-8 and reads it so: a character split between two
    // chunks shows whole once its last byte is there, and never as U+FFFD.
    void transportsSpeakUtf8() {
        QFETCH(TLinkKind, kind);
        std::unique_ptr<TLink> link = MakeLink(kind);
        TWindowFixture w([](const QString& dir) { WriteEkler(dir, "UTF-8"); });
        w.SetChecked(QStringLiteral("CheckBoxAlmaHexString"), true);
        w.SetChecked(QStringLiteral("CheckBoxYeniSatiraEkle"), false);
        QVERIFY(link->Open(w));
        QCOMPARE(link->SendText(w, QStringLiteral("ş€😀")),
                 QByteArray("\xC5\x9F\xE2\x82\xAC\xF0\x9F\x98\x80\r\n"));

        link->PeerSends("<a\xC5");
        QTRY_VERIFY_WITH_TIMEOUT(w.LastLogLine().endsWith(u"<a"), LoopbackWaitMs);
        link->PeerSends("\x9F\xF0\x9F");
        QTRY_VERIFY_WITH_TIMEOUT(w.LastLogLine().endsWith(u"<aş"), LoopbackWaitMs);
        link->PeerSends("\x98\x80>");
        QTRY_VERIFY_WITH_TIMEOUT(w.LastLogLine().endsWith(QStringLiteral("<aş😀>")), LoopbackWaitMs);
        QVERIFY2(!w.LastLogLine().contains(u'\uFFFD'), qPrintable(w.LastLogLine()));
    }

    // A value the program does not read is said in the log; the designed rules stay.
    void unknownKeyValueIsLogged() {
        TWindowFixture w([](const QString& dir) { WriteEkler(dir, "latin9"); });
        QVERIFY(w.LogLines().join(u'\n').contains(QStringLiteral("KodSayfasi=latin9")));
        QAction* entry = MenuEntry(w, Utf8Entry);
        QVERIFY(entry && !entry->isChecked());
    }
};

QTEST_MAIN(TestEncodingWindow)
#include "tst_encodingwindow.moc"
