// "Tcp Server " and the UDP endpoint on 127.0.0.1: who connects, what any peer sends, rows
// to the newest peer only, switching off, listen and bind failures, and datagrams both ways
// with the endpoint binding itself again after "Port Kapat".

#include "tests/support/WindowFixture.h"
#include "net/NetComponents.h"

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

constexpr int kWaitMs = 5000;

// A UDP port that was free a moment ago.
quint16 UnusedUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::Any, 0);
    return probe.localPort();
}

} // namespace

class TestTcpServerUdp : public QObject {
    Q_OBJECT

private:
    // Switches the server on at a port the system chooses; hex form, new lines.
    void StartServer(TWindowFixture& fx) {
        fx->CheckBoxYeniSatiraEkle->setChecked(true);
        fx->Editport->setText(QStringLiteral("0"));
        fx->CheckBoxTcpServer->setChecked(true);
        QVERIFY(fx->ServerSocket1->isListening());
    }
    // A peer connects and the window has said so.
    QTcpSocket* Connect(TWindowFixture& fx) {
        const qsizetype before = fx->Memo1->LineCount();
        auto* peer = new QTcpSocket(fx.Form.get());
        peer->connectToHost(QHostAddress::LocalHost, fx->ServerSocket1->serverPort());
        if (!QTest::qWaitFor([&] { return fx->Memo1->LineCount() > before; }, kWaitMs))
            return nullptr;
        return peer;
    }
    void SendRow(TWindowFixture& fx, const QString& data) {
        fx->EditXData->setText(data);
        fx->ButtonXGonderClick(fx->ButtonXGonder);
    }
    // "Udp" chosen, the port and address set, "Port Ac".
    void OpenUdp(TWindowFixture& fx, const QString& port) {
        fx->ComboBox5->setCurrentIndex(fx->ComboBox5->findText(QStringLiteral("Udp")));
        fx->EditIP->setText(QStringLiteral("127.0.0.1"));
        fx->Editport->setText(port);
        fx->Button3->click(); // through the general error box, as a user would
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
    const qsizetype before = fx->Memo1->LineCount();
    StartServer(fx);
    QCOMPARE(fx->Memo1->LineCount(), before + 1);
    QCOMPARE(fx.LastLogLine(), QString());

    QTcpSocket* first = Connect(fx);
    QVERIFY(first);
    QCOMPARE(fx.LastLogLine(), QStringLiteral("Bağlandı:127.0.0.1"));
    QTcpSocket* second = Connect(fx);
    QVERIFY(second);
    QCOMPARE(fx.LastLogLine(), QStringLiteral("Bağlandı:127.0.0.1"));
    QVERIFY(fx->Tempsocket);
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QAbstractSocket::ConnectedState, kWaitMs);
    QCOMPARE(fx->Tempsocket->peerPort(), second->localPort());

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
    QTRY_VERIFY_WITH_TIMEOUT(fx->Tempsocket.isNull(), kWaitMs);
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

    fx->CheckBoxTcpServer->setChecked(false);
    QVERIFY(!fx->ServerSocket1->isListening());
    QTRY_COMPARE_WITH_TIMEOUT(first->state(), QAbstractSocket::UnconnectedState, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QAbstractSocket::UnconnectedState, kWaitMs);
    SendRow(fx, QStringLiteral("AT")); // box off: no server send
    QCOMPARE(fx.Dialogs.Errors, QStringList());

    fx->CheckBoxTcpServer->setChecked(true);
    QVERIFY(fx->ServerSocket1->isListening());
    QVERIFY(fx->Tempsocket.isNull() || fx->Tempsocket->state() != QAbstractSocket::ConnectedState);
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
    fx->Editport->setText(QString::number(holder.serverPort()));
    fx->CheckBoxTcpServer->setChecked(true);
    QCOMPARE(fx.Dialogs.Errors.size(), 1);
    QCOMPARE(fx.Dialogs.Errors.first(), fx->ServerSocket1->errorString());
    QVERIFY(!fx.Dialogs.Errors.first().isEmpty());
    QVERIFY(fx->CheckBoxTcpServer->isChecked());
    QVERIFY(!fx->ServerSocket1->isListening());

    fx->CheckBoxTcpServer->setChecked(false);
    fx->Editport->setText(QStringLiteral("x1"));
    fx->CheckBoxTcpServer->setChecked(true);
    QCOMPARE(fx.Dialogs.Errors.last(), QStringLiteral("'x1' is not a valid integer value"));
    QVERIFY(fx->CheckBoxTcpServer->isChecked());
    QVERIFY(!fx->ServerSocket1->isListening());
}

// With "Tcp Client" and "Tcp Server " both on, each row reaches both, in order.
void TestTcpServerUdp::rowReachesClientAndServerPeer() {
    TWindowFixture fx;
    QTcpServer remote;
    QVERIFY(remote.listen(QHostAddress::LocalHost, 0));
    StartServer(fx);
    QTcpSocket* serverPeer = Connect(fx);
    QVERIFY(serverPeer);
    fx->EditIP->setText(QStringLiteral("127.0.0.1"));
    fx->Editport->setText(QString::number(remote.serverPort()));
    fx->CheckBoxTcpClient->setChecked(true);
    QVERIFY(remote.waitForNewConnection(kWaitMs));
    std::unique_ptr<QTcpSocket> clientPeer(remote.nextPendingConnection());
    QTRY_COMPARE_WITH_TIMEOUT(fx->ClientSocket1->state(), QAbstractSocket::ConnectedState, kWaitMs);

    SendRow(fx, QStringLiteral("AT"));
    fx->CheckBoxXHex->setChecked(true);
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
    QVERIFY(!fx->ethernetsoket);
    QVERIFY(!fx->IdUDPServer1->Active());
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
    QCOMPARE(fx->IdUDPServer1->DefaultPort(), quint16(4464));
    QCOMPARE(fx->IdUDPServer1->LocalPort(), quint16(4464));
    QVERIFY(fx->ethernetsoket);
}

// No number, or a port another socket holds: the error box, and the endpoint is not open.
void TestTcpServerUdp::udpOpenFailures() {
    TWindowFixture fx;
    OpenUdp(fx, QStringLiteral("abc"));
    QCOMPARE(fx.Dialogs.Errors, QStringList{QStringLiteral("'abc' is not a valid integer value")});
    QVERIFY(!fx->ethernetsoket);

    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::Any, 0));
    OpenUdp(fx, QString::number(holder.localPort()));
    QCOMPARE(fx.Dialogs.Errors.size(), 2);
    QVERIFY(!fx.Dialogs.Errors.last().isEmpty());
    QVERIFY(!fx->ethernetsoket);
    QVERIFY(!fx->IdUDPServer1->Active());
}

// The endpoint sends to the address field and its own port, so here it talks to itself: the
// fixed line "a b" goes out as 61 20 62 0D 0A and comes back into the log. A datagram from
// elsewhere is shown too.
void TestTcpServerUdp::udpDatagramsBothWays() {
    TWindowFixture fx;
    const quint16 port = UnusedUdpPort();
    OpenUdp(fx, QString::number(port));
    QVERIFY(fx->ethernetsoket);
    QSignalSpy arrived(fx->IdUDPServer1, &TUdpEndpoint::DatagramReceived);
    fx->CheckBoxYeniSatiraEkle->setChecked(true);

    fx->Edit4->setText(QStringLiteral("a b"));
    fx->Button9->click();
    QVERIFY(arrived.wait(kWaitMs));
    QCOMPARE(arrived.first().first().toByteArray(), QByteArray("a b\r\n"));
    QCOMPARE(fx.LastLogLine(), QStringLiteral("61 20 62 0D 0A "));

    QUdpSocket sender;
    sender.writeDatagram(QByteArray("hi"), QHostAddress::LocalHost, port);
    QTRY_COMPARE_WITH_TIMEOUT(fx.LastLogLine(), QStringLiteral("68 69 "), kWaitMs);
}

void TestTcpServerUdp::udpBindsAgainAfterPortKapat() {
    TWindowFixture fx;
    const quint16 port = UnusedUdpPort();
    OpenUdp(fx, QString::number(port));
    fx->Button4Click(fx->Button4); // "Port Kapat" (disabled while only UDP is open)
    QVERIFY(!fx->IdUDPServer1->Active());
    QVERIFY(fx->ethernetsoket);

    QSignalSpy arrived(fx->IdUDPServer1, &TUdpEndpoint::DatagramReceived);
    fx->Edit4->setText(QStringLiteral("x"));
    fx->Button9->click();
    QVERIFY(fx->IdUDPServer1->Active());
    QCOMPARE(fx->IdUDPServer1->LocalPort(), port);
    QVERIFY(arrived.wait(kWaitMs));
    QCOMPARE(arrived.first().first().toByteArray(), QByteArray("x\r\n"));
}

QTEST_MAIN(TestTcpServerUdp)
#include "tst_tcpserver_udp.moc"
