// SPDX-License-Identifier: GPL-3.0-or-later
// "Tcp Server " and the UDP endpoint on 127.0.0.1: who connects, what any peer sends, rows
// to the newest peer only, switching off, listen and bind failures, and datagrams both ways
// with the endpoint binding itself again after "Port Kapat".

#include "net/NetComponents.h"
#include "tests/support/FakePort.h"
#include "tests/support/Loopback.h"
#include "tests/support/WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = LoopbackWaitMs;

} // namespace

class TestTcpServerUdp : public QObject {
    Q_OBJECT

private:
    // Switches the server on at a port the system chooses; hex form, new lines.
    static void StartServer(const TWindowFixture& fx) {
        fx.SetChecked(QStringLiteral("CheckBoxYeniSatiraEkle"), true);
        fx.Type(QStringLiteral("Editport"), QStringLiteral("0"));
        SetServer(fx, true);
        QVERIFY(fx->TcpServerPort() != 0);
    }
    static void SetServer(const TWindowFixture& fx, bool on) {
        fx.SetChecked(QStringLiteral("CheckBoxTcpServer"), on);
    }
    // A peer connects and the window has said so.
    static QTcpSocket* Connect(const TWindowFixture& fx) {
        const qsizetype before = fx.Log()->LineCount();
        auto* peer = new QTcpSocket(fx.Form.get());
        peer->connectToHost(QHostAddress::LocalHost, fx->TcpServerPort());
        if (!QTest::qWaitFor([&] { return fx.Log()->LineCount() > before; }, kWaitMs))
            return nullptr;
        return peer;
    }
    static void SendRow(const TWindowFixture& fx, const QString& data) {
        fx.Type(QStringLiteral("EditXData"), data);
        fx.Click(QStringLiteral("ButtonXGonder"));
    }
    // "Udp" chosen, the port and address set, "Port Ac".
    static void OpenUdp(const TWindowFixture& fx, const QString& port) {
        fx.Choose(QStringLiteral("ComboBox5"), QStringLiteral("Udp"));
        fx.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1"));
        fx.Type(QStringLiteral("Editport"), port);
        fx.Click(QStringLiteral("Button3"));
    }
    // The fixed line's send ("Gönder" beside it).
    static void SendFixedLine(const TWindowFixture& fx, const QString& text) {
        fx.Type(QStringLiteral("Edit4"), text);
        fx.Click(QStringLiteral("Button9"));
    }
    static TUdpEndpoint* Endpoint(const TWindowFixture& fx) {
        return fx.Get<TUdpEndpoint>(QStringLiteral("IdUDPServer1"));
    }

private Q_SLOTS:
    void peersAreAnnouncedAndAllAreShown();
    void rowsGoToNewestPeerOnly();
    void switchingOffClosesEveryConnection();
    void listenFailuresEndInErrorBox();
    void rowReachesClientAndServerPeer();
    void udpNeedsPort();
    void udpPortTakesLow16Bits();
    void udpOpenFailures();
    void udpDatagramsBothWays();
    void udpBindsAgainAfterPortKapat();
};

// Listening adds an empty chunk (an empty line in the new-line mode); each peer gets its
// line with its IPv4 address even through the dual-stack socket; data from any of them shows.
void TestTcpServerUdp::peersAreAnnouncedAndAllAreShown() {
    TWindowFixture fx;
    const qsizetype before = fx.Log()->LineCount();
    StartServer(fx);
    QCOMPARE(fx.Log()->LineCount(), before + 1);
    QCOMPARE(fx.LastLogLine(), QString());

    QTcpSocket* first = Connect(fx);
    QVERIFY(first);
    QCOMPARE(fx.LastLogLine(), QStringLiteral("Bağlandı:127.0.0.1"));
    QTcpSocket* second = Connect(fx);
    QVERIFY(second);
    QCOMPARE(fx.LastLogLine(), QStringLiteral("Bağlandı:127.0.0.1"));
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QAbstractSocket::ConnectedState, kWaitMs);
    QCOMPARE(fx->NewestServerPeerPort(), second->localPort());

    first->write("\x41\x42\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(fx.LastLogLine(), QStringLiteral("41 42 0D 0A "), kWaitMs);
    second->write("\x80\xFF");
    QTRY_COMPARE_WITH_TIMEOUT(fx.LastLogLine(), QStringLiteral("80 FF "), kWaitMs);

    // What a peer sends just before it leaves is still shown.
    first->write("Z");
    first->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(fx.LastLogLine(), QStringLiteral("5A "), kWaitMs);
}

// Rows go to the newest peer; once it has gone they go nowhere, not to an older peer.
void TestTcpServerUdp::rowsGoToNewestPeerOnly() {
    TWindowFixture fx;
    StartServer(fx);
    SendRow(fx, QStringLiteral("nobody")); // no peer yet: dropped quietly
    QTcpSocket* first = Connect(fx);
    QTcpSocket* second = Connect(fx);
    QVERIFY(first && second);

    SendRow(fx, QStringLiteral("AT"));
    QTRY_VERIFY_WITH_TIMEOUT(second->bytesAvailable() >= 4, kWaitMs);
    QCOMPARE(second->readAll(), QByteArray("AT\r\n"));

    second->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(fx->NewestServerPeerPort(), quint16(0), kWaitMs);
    SendRow(fx, QStringLiteral("lost"));
    QTcpSocket* third = Connect(fx);
    QVERIFY(third);
    SendRow(fx, QStringLiteral("BT"));
    QTRY_VERIFY_WITH_TIMEOUT(third->bytesAvailable() >= 4, kWaitMs);
    QCOMPARE(third->readAll(), QByteArray("BT\r\n"));
    QCOMPARE(first->bytesAvailable(), 0);
    QCOMPARE(fx.Dialogs.Errors, QStringList());
}

void TestTcpServerUdp::switchingOffClosesEveryConnection() {
    TWindowFixture fx;
    StartServer(fx);
    QTcpSocket* first = Connect(fx);
    QTcpSocket* second = Connect(fx);
    QVERIFY(first && second);

    SetServer(fx, false);
    QCOMPARE(fx->TcpServerPort(), quint16(0));
    QTRY_COMPARE_WITH_TIMEOUT(first->state(), QAbstractSocket::UnconnectedState, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QAbstractSocket::UnconnectedState, kWaitMs);
    SendRow(fx, QStringLiteral("AT")); // box off: no server send
    QCOMPARE(fx.Dialogs.Errors, QStringList());

    SetServer(fx, true);
    QVERIFY(fx->TcpServerPort() != 0);
    QCOMPARE(fx->NewestServerPeerPort(), quint16(0));
    QTcpSocket* again = Connect(fx);
    QVERIFY(again);
    SendRow(fx, QStringLiteral("AT"));
    QTRY_VERIFY_WITH_TIMEOUT(again->bytesAvailable() >= 4, kWaitMs);
}

// A port in use or no number: the error box, the box stays checked, nothing listens.
void TestTcpServerUdp::listenFailuresEndInErrorBox() {
    TWindowFixture fx;
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    fx.Type(QStringLiteral("Editport"), QString::number(holder.serverPort()));
    SetServer(fx, true);
    QCOMPARE(fx.Dialogs.Errors.size(), 1);
    QTcpServer sameAgain; // the system's reason, as a second listen on the port gives it
    QVERIFY(!sameAgain.listen(QHostAddress::Any, holder.serverPort()));
    QCOMPARE(fx.Dialogs.Errors.first(), sameAgain.errorString());
    QVERIFY(!fx.Dialogs.Errors.first().isEmpty());
    QVERIFY(fx.Checked(QStringLiteral("CheckBoxTcpServer")));
    QCOMPARE(fx->TcpServerPort(), quint16(0));

    SetServer(fx, false);
    fx.Type(QStringLiteral("Editport"), QStringLiteral("x1"));
    SetServer(fx, true);
    QCOMPARE(fx.Dialogs.Errors.last(), QStringLiteral("'x1' is not a valid integer value"));
    QVERIFY(fx.Checked(QStringLiteral("CheckBoxTcpServer")));
    QCOMPARE(fx->TcpServerPort(), quint16(0));
}

// With "Tcp Client" and "Tcp Server " both on, each row reaches both, in order.
void TestTcpServerUdp::rowReachesClientAndServerPeer() {
    TWindowFixture fx;
    QTcpServer remote;
    QVERIFY(remote.listen(QHostAddress::LocalHost, 0));
    StartServer(fx);
    QTcpSocket* serverPeer = Connect(fx);
    QVERIFY(serverPeer);
    fx.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1"));
    fx.Type(QStringLiteral("Editport"), QString::number(remote.serverPort()));
    fx.SetChecked(QStringLiteral("CheckBoxTcpClient"), true);
    QVERIFY(remote.waitForNewConnection(kWaitMs));
    std::unique_ptr<QTcpSocket> clientPeer(remote.nextPendingConnection());
    QTRY_VERIFY_WITH_TIMEOUT(fx.LastLogLine().startsWith(QStringLiteral("bağlandı")), kWaitMs);

    SendRow(fx, QStringLiteral("AT"));
    fx.SetChecked(QStringLiteral("CheckBoxXHex"), true);
    SendRow(fx, QStringLiteral("80 FF"));
    const QByteArray expected("AT\r\n\x80\xFF");
    QTRY_COMPARE_WITH_TIMEOUT(clientPeer->bytesAvailable(), expected.size(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(serverPeer->bytesAvailable(), expected.size(), kWaitMs);
    QCOMPARE(clientPeer->readAll(), expected);
    QCOMPARE(serverPeer->readAll(), expected);
}

void TestTcpServerUdp::udpNeedsPort() {
    TWindowFixture fx;
    OpenUdp(fx, QString());
    QCOMPARE(fx.Dialogs.Messages, QStringList{QStringLiteral("Portu girin")});
    QVERIFY(!fx->IsUdpChosen());
    QVERIFY(!Endpoint(fx)->Active());
}

void TestTcpServerUdp::udpPortTakesLow16Bits() {
    {
        QUdpSocket probe;
        if (!probe.bind(QHostAddress::Any, 4464, QAbstractSocket::DontShareAddress))
            QSKIP("UDP port 4464 is taken on this machine");
    }
    TWindowFixture fx;
    OpenUdp(fx, QStringLiteral("70000"));
    QCOMPARE(fx.Dialogs.Errors, QStringList());
    QCOMPARE(Endpoint(fx)->DefaultPort(), quint16(4464));
    QCOMPARE(Endpoint(fx)->LocalPort(), quint16(4464));
    QVERIFY(fx->IsUdpChosen());
}

// No number, or a port another socket holds: the error box, and the endpoint is not open.
void TestTcpServerUdp::udpOpenFailures() {
    TWindowFixture fx;
    OpenUdp(fx, QStringLiteral("abc"));
    QCOMPARE(fx.Dialogs.Errors, QStringList{QStringLiteral("'abc' is not a valid integer value")});
    QVERIFY(!fx->IsUdpChosen());

    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::Any, 0));
    OpenUdp(fx, QString::number(holder.localPort()));
    QCOMPARE(fx.Dialogs.Errors.size(), 2);
    QVERIFY(!fx.Dialogs.Errors.last().isEmpty());
    QVERIFY(!fx->IsUdpChosen());
    QVERIFY(!Endpoint(fx)->Active());
}

// The endpoint sends to the address field and its own port, so here it talks to itself: the
// fixed line "a b" goes out as 61 20 62 0D 0A and comes back into the log. A datagram from
// elsewhere is shown too.
void TestTcpServerUdp::udpDatagramsBothWays() {
    TWindowFixture fx;
    const quint16 port = FreeUdpPort();
    OpenUdp(fx, QString::number(port));
    QVERIFY(fx->IsUdpChosen());
    QSignalSpy arrived(Endpoint(fx), &TUdpEndpoint::DatagramReceived);
    fx.SetChecked(QStringLiteral("CheckBoxYeniSatiraEkle"), true);

    SendFixedLine(fx, QStringLiteral("a b"));
    QVERIFY(arrived.wait(kWaitMs));
    QCOMPARE(arrived.first().first().toByteArray(), QByteArray("a b\r\n"));
    QCOMPARE(fx.LastLogLine(), QStringLiteral("61 20 62 0D 0A "));

    QUdpSocket sender;
    sender.writeDatagram(QByteArray("hi"), QHostAddress::LocalHost, port);
    QTRY_COMPARE_WITH_TIMEOUT(fx.LastLogLine(), QStringLiteral("68 69 "), kWaitMs);
}

// "Port Kapat" is out of use while only the endpoint is open; with a serial port open beside
// it, it closes both.
void TestTcpServerUdp::udpBindsAgainAfterPortKapat() {
    TFakePort serial;
    TWindowFixture fx;
    const quint16 port = FreeUdpPort();
    OpenUdp(fx, QString::number(port));
    QVERIFY(Endpoint(fx)->Active());
    QVERIFY(serial.Open(fx));
    fx.CloseSerialPort();
    QVERIFY(!fx->IsSerialPortOpen());
    QVERIFY(!Endpoint(fx)->Active());
    QVERIFY(fx->IsUdpChosen());

    QSignalSpy arrived(Endpoint(fx), &TUdpEndpoint::DatagramReceived);
    SendFixedLine(fx, QStringLiteral("x"));
    QVERIFY(Endpoint(fx)->Active());
    QCOMPARE(Endpoint(fx)->LocalPort(), port);
    QVERIFY(arrived.wait(kWaitMs));
    QCOMPARE(arrived.first().first().toByteArray(), QByteArray("x\r\n"));
}

QTEST_MAIN(TestTcpServerUdp)
#include "tst_tcpserver_udp.moc"
