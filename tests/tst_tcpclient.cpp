// SPDX-License-Identifier: GPL-3.0-or-later
// "Tcp Client" and "idtcp" on 127.0.0.1: connecting, the connection's log lines and error
// numbers, reads of at most 2048 bytes, and the blocking line exchange with its late answers
// and its reconnect after the server went away.

#include "net/NetComponents.h"
#include "tests/support/HexText.h"
#include "tests/support/Loopback.h"
#include "tests/support/WindowFixture.h"

#include <QCheckBox>
#include <QHostInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kWaitMs = LoopbackWaitMs;

// The name that the window's "bağlandı" line should carry for 127.0.0.1: what the system's
// reverse lookup says, none when it knows only the address.
QString LoopbackName() {
    const QString name = QHostInfo::fromName(QStringLiteral("127.0.0.1")).hostName();
    return QHostAddress(name).isNull() ? name : QString();
}

// A line server on a thread of its own, so that it answers while the window's thread waits
// in the blocking exchange. Answers each line L with "R:" L CR LF after a delay; the first
// connections can be dropped right after they are accepted.
class TLinePeer {
public:
    TLinePeer(int answerDelayMs, int connectionsToDrop)
        : FDelayMs(answerDelayMs), FToDrop(connectionsToDrop) {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(FListen, 4);
        socklen_t len = sizeof a;
        ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this] { Run(); });
    }
    ~TLinePeer() {
        FStop = true;
        FThread.join();
        ::close(FListen);
    }

    quint16 Port() const { return FPort; }
    int Accepted() const { return FAccepted; }
    int Dropped() const { return FDropped; }
    int Answered() const { return FAnswered; }

private:
    bool Readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 20) > 0;
    }
    void Run() {
        while (!FStop) {
            if (!Readable(FListen))
                continue;
            const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++FAccepted;
            if (FDropped < FToDrop) {
                ::close(fd);
                ++FDropped;
                continue;
            }
            Serve(fd);
            ::close(fd);
        }
    }
    void Serve(int fd) {
        QByteArray pending;
        while (!FStop) {
            if (!Readable(fd))
                continue;
            char buf[512];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                return;
            pending.append(buf, n);
            for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
                const QByteArray line = pending.left(end).chopped(1); // without CR LF
                pending.remove(0, end + 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(FDelayMs));
                const QByteArray answer = "R:" + line + "\r\n";
                if (::write(fd, answer.constData(), size_t(answer.size())) < 0)
                    return;
                ++FAnswered;
            }
        }
    }

    const int FDelayMs;
    const int FToDrop;
    int FListen = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FAccepted{0}, FDropped{0}, FAnswered{0};
    std::thread FThread;
};

// A server on the test's thread for the event-driven client; keeps its connections.
class TServerPeer {
public:
    TServerPeer() { Server.listen(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return Server.serverPort(); }
    // Waits for the next connection.
    QTcpSocket* Next() {
        if (!Server.hasPendingConnections() && !Server.waitForNewConnection(kWaitMs))
            return nullptr;
        return Server.nextPendingConnection();
    }
    QTcpServer Server;
};

} // namespace

class TestTcpClient : public QObject {
    Q_OBJECT

private:
    // Points the window at 127.0.0.1:port.
    static void Aim(const TWindowFixture& fx, quint16 port) {
        fx.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1"));
        fx.Type(QStringLiteral("Editport"), QString::number(port));
    }
    // Sends one row (the template row of Panel3) with the data given.
    static void SendRow(const TWindowFixture& fx, const QString& data) {
        fx.Type(QStringLiteral("EditXData"), data);
        fx.Click(QStringLiteral("ButtonXGonder"));
    }
    // Shown text in the text form, new lines for each chunk.
    static void TextLines(const TWindowFixture& fx) {
        fx.SetChecked(QStringLiteral("CheckBoxAlmaHexString"), true);
        fx.SetChecked(QStringLiteral("CheckBoxYeniSatiraEkle"), true);
    }
    static TIdTcpClient* LineClient(const TWindowFixture& fx) {
        return fx.Get<TIdTcpClient>(QStringLiteral("IdTCPClient1"));
    }

private Q_SLOTS:
    void refusedConnectGivesOneErrorLine();
    void connectionLinesAndEndByServer();
    void resetByServerGivesErrorLine();
    void editingAddressDisconnectsAndEnterReconnects();
    void bigReplyIsShownInPiecesOf2048_data();
    void bigReplyIsShownInPiecesOf2048();
    void badPortEndsInErrorBox();
    void lineExchangeAnswers();
    void lineExchangeRequestLine_data();
    void lineExchangeRequestLine();
    void lateAnswerIsReadByNextExchange();
    void lineConnectionHoldsABoundedAmount();
    void serverThatClosedMakesExchangeReconnect();
    void failedBlockingConnectIsSilent();
};

void TestTcpClient::refusedConnectGivesOneErrorLine() {
    TWindowFixture fx;
    Aim(fx, FreeTcpPort());
    const qsizetype before = fx.Log()->LineCount();
    fx.SetChecked(QStringLiteral("CheckBoxTcpClient"), true);
    QTRY_VERIFY_WITH_TIMEOUT(!fx.Checked(QStringLiteral("CheckBoxTcpClient")), kWaitMs);
    QCOMPARE(fx.LogLines().mid(before), QStringList{QStringLiteral("hata:10061")});
    QVERIFY(fx->IsTcpClientIdle());
}

// "bağlandı" with the peer's name; the server's close gives "B.Sonlandı" and clears the box.
// A row sent meanwhile reaches the server as typed, with CR LF.
void TestTcpClient::connectionLinesAndEndByServer() {
    TWindowFixture fx;
    TServerPeer server;
    Aim(fx, server.Port());
    fx.SetChecked(QStringLiteral("CheckBoxTcpClient"), true);
    QTcpSocket* peer = server.Next();
    QVERIFY(peer);
    const QString connectedLine = QStringLiteral("bağlandı ") + LoopbackName();
    QTRY_COMPARE_WITH_TIMEOUT(fx.LastLogLine(), connectedLine, kWaitMs);

    SendRow(fx, QStringLiteral("AT"));
    QTRY_VERIFY_WITH_TIMEOUT(peer->bytesAvailable() >= 4, kWaitMs);
    QCOMPARE(peer->readAll(), QByteArray("AT\r\n"));

    peer->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(!fx.Checked(QStringLiteral("CheckBoxTcpClient")), kWaitMs);
    QCOMPARE(fx.LastLogLine(), QStringLiteral("B.Sonlandı"));
    QCOMPARE(fx.LogLines().filter(QStringLiteral("B.Sonlandı")).size(), 1);
}

// A reset is an error of its own, as the users know it, and not a plain end.
void TestTcpClient::resetByServerGivesErrorLine() {
    TWindowFixture fx;
    TServerPeer server;
    Aim(fx, server.Port());
    fx.SetChecked(QStringLiteral("CheckBoxTcpClient"), true);
    QTcpSocket* peer = server.Next();
    QVERIFY(peer);
    QTRY_VERIFY_WITH_TIMEOUT(fx.LastLogLine().startsWith(QStringLiteral("bağlandı")), kWaitMs);

    const linger hard{1, 0}; // close with a reset
    QCOMPARE(::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard),
             0);
    peer->abort();
    QTRY_VERIFY_WITH_TIMEOUT(!fx.Checked(QStringLiteral("CheckBoxTcpClient")), kWaitMs);
    QCOMPARE(fx.LastLogLine(), QStringLiteral("hata:10054"));
    QVERIFY(fx.LogLines().filter(QStringLiteral("B.Sonlandı")).isEmpty());
}

void TestTcpClient::editingAddressDisconnectsAndEnterReconnects() {
    TWindowFixture fx;
    TServerPeer server;
    Aim(fx, server.Port());
    fx.SetChecked(QStringLiteral("CheckBoxTcpClient"), true);
    QTcpSocket* first = server.Next();
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(fx.LastLogLine().startsWith(QStringLiteral("bağlandı")), kWaitMs);

    auto* address = fx.Get<QLineEdit>(QStringLiteral("EditIP"));
    address->setFocus();
    QTest::keyClick(address, Qt::Key_End);
    QTest::keyClick(address, Qt::Key_Backspace); // "127.0.0."
    QVERIFY(!fx.Checked(QStringLiteral("CheckBoxTcpClient")));
    QCOMPARE(fx.LastLogLine(), QStringLiteral("B.Sonlandı"));
    QTRY_COMPARE_WITH_TIMEOUT(first->state(), QAbstractSocket::UnconnectedState, kWaitMs);

    QTest::keyClicks(address, QStringLiteral("1"));
    QTest::keyClick(address, Qt::Key_Return);
    QVERIFY(fx.Checked(QStringLiteral("CheckBoxTcpClient")));
    QVERIFY(server.Next());
    QTRY_COMPARE_WITH_TIMEOUT(
        fx.LogLines().filter(QRegularExpression(QStringLiteral("^bağlandı"))).size(), 2, kWaitMs);
}

// 5000 bytes sent at once: each read event shows at most 2048 bytes and the rest follows
// without new data arriving; sent just before the server closes, all of them still come
// before the end.
void TestTcpClient::bigReplyIsShownInPiecesOf2048_data() {
    QTest::addColumn<bool>("newLines");
    QTest::addColumn<bool>("closeAtOnce");
    QTest::newRow("new lines, stays open") << true << false;
    QTest::newRow("new lines, closed at once") << true << true;
    QTest::newRow("appended, closed at once") << false << true;
}

void TestTcpClient::bigReplyIsShownInPiecesOf2048() {
    QFETCH(bool, newLines);
    QFETCH(bool, closeAtOnce);
    TWindowFixture fx;
    TServerPeer server;
    fx.SetChecked(QStringLiteral("CheckBoxAlmaHexString"), false); // hex form
    fx.SetChecked(QStringLiteral("CheckBoxYeniSatiraEkle"), newLines);
    Aim(fx, server.Port());
    fx.SetChecked(QStringLiteral("CheckBoxTcpClient"), true);
    QTcpSocket* peer = server.Next();
    QVERIFY(peer);
    const QByteArray data = BytePattern(5000);
    const QString hex = HexPairs(data);
    peer->write(data); // before the window has even named the peer
    if (closeAtOnce) {
        peer->disconnectFromHost();
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(fx.Log()->Text().remove(u'\n').contains(hex), kWaitMs);
        QVERIFY(fx.Checked(QStringLiteral("CheckBoxTcpClient")));
        peer->disconnectFromHost();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!fx.Checked(QStringLiteral("CheckBoxTcpClient")), kWaitMs);

    QStringList lines = fx.LogLines();
    QCOMPARE(lines.takeLast(), QStringLiteral("B.Sonlandı"));
    const QString connected = QStringLiteral("bağlandı ") + LoopbackName();
    if (!newLines) {
        QCOMPARE(lines.last(), connected + hex);
        return;
    }
    const qsizetype first = lines.indexOf(connected) + 1;
    QVERIFY(first > 0);
    const QStringList pieces = lines.mid(first);
    QVERIFY(pieces.size() >= 3);
    for (const QString& piece : pieces)
        QVERIFY(piece.size() <= 2048 * 3);
    QCOMPARE(pieces.join(QString()), hex);
}

// The port is read at every check; a text that is no number ends in the error box with the
// box left as the user set it and no connection.
void TestTcpClient::badPortEndsInErrorBox() {
    TWindowFixture fx;
    fx.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1"));
    fx.Type(QStringLiteral("Editport"), QStringLiteral("40x1"));
    fx.SetChecked(QStringLiteral("CheckBoxTcpClient"), true);
    QCOMPARE(fx.Dialogs.Errors, QStringList{QStringLiteral("'40x1' is not a valid integer value")});
    QVERIFY(fx.Checked(QStringLiteral("CheckBoxTcpClient")));
    QVERIFY(fx->IsTcpClientIdle());
}

void TestTcpClient::lineExchangeAnswers() {
    TWindowFixture fx;
    TLinePeer peer(0, 0);
    TextLines(fx);
    Aim(fx, peer.Port());
    fx.SetChecked(QStringLiteral("CheckBoxIdTcp"), true);
    QVERIFY(fx->IsIdTcpConnected());
    QCOMPARE(fx.LastLogLine(), QStringLiteral("bağlandı 127.0.0.1"));

    SendRow(fx, QStringLiteral("PING"));
    QCOMPARE(fx.LastLogLine(), QStringLiteral("R:PING"));
    SendRow(fx, QStringLiteral("şu"));
    QCOMPARE(fx.LastLogLine(), QStringLiteral("R:şu")); // through the ANSI code page both ways
    fx.SetChecked(QStringLiteral("CheckBoxXHex"),
                  true); // hex rows bring no line end: the exchange adds it
    SendRow(fx, QStringLiteral("41 42"));
    QCOMPARE(fx.LastLogLine(), QStringLiteral("R:AB"));
    QCOMPARE(peer.Answered(), 3); // one line out per send

    fx.SetChecked(QStringLiteral("CheckBoxIdTcp"), false);
    QVERIFY(!fx->IsIdTcpConnected());
    QCOMPARE(fx.LastLogLine(), QStringLiteral("bağlandı sonlandı 127.0.0.1"));
}

// Each send is one request line: a text row's own CR LF ends it; a hex row's bytes are data,
// a line feed among them included, and CR LF follows them.
void TestTcpClient::lineExchangeRequestLine_data() {
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("text row") << "AT" << false << QByteArray("AT\r\n");
    QTest::newRow("empty text row") << "" << false << QByteArray("\r\n");
    QTest::newRow("hex row") << "41 42" << true << QByteArray("AB\r\n");
    QTest::newRow("hex row ending in LF") << "41 0A" << true << QByteArray("A\n\r\n");
    QTest::newRow("hex row ending in CR LF") << "41 0D 0A" << true << QByteArray("A\r\n\r\n");
    QTest::newRow("empty hex row") << "" << true << QByteArray("\r\n");
}

void TestTcpClient::lineExchangeRequestLine() {
    QFETCH(QString, data);
    QFETCH(bool, hex);
    QFETCH(QByteArray, line);
    TWindowFixture fx;
    TServerPeer server;
    Aim(fx, server.Port());
    fx.SetChecked(QStringLiteral("CheckBoxIdTcp"), true);
    QTcpSocket* peer = server.Next();
    QVERIFY(peer);
    fx.SetChecked(QStringLiteral("CheckBoxXHex"), hex);
    SendRow(fx, data);
    fx.SetChecked(QStringLiteral("CheckBoxXHex"), false);
    SendRow(fx, QStringLiteral("%")); // a second request, to show where the first ended
    const QByteArray both = line + "%\r\n";
    QTRY_VERIFY_WITH_TIMEOUT(peer->bytesAvailable() >= both.size(), kWaitMs);
    QCOMPARE(peer->readAll().toHex(' '), both.toHex(' '));
}

// An answer well after the exchange's time (about 200 ms) is the next exchange's reply.
void TestTcpClient::lateAnswerIsReadByNextExchange() {
    TWindowFixture fx;
    TLinePeer peer(500, 0);
    TextLines(fx);
    Aim(fx, peer.Port());
    fx.SetChecked(QStringLiteral("CheckBoxIdTcp"), true);

    SendRow(fx, QStringLiteral("one"));
    QCOMPARE(fx.LastLogLine(), QString()); // the empty reply still makes its line
    QTRY_COMPARE_WITH_TIMEOUT(peer.Answered(), 1, kWaitMs);
    SendRow(fx, QStringLiteral("two"));
    QCOMPARE(fx.LastLogLine(), QStringLiteral("R:one"));
}

// A server that pushes far more than a line between exchanges: the window holds 64 KiB of it
// and TCP holds the server back beyond that. A line longer than what is held comes in pieces
// of that size, so the exchange never waits on a buffer that cannot take a line end.
void TestTcpClient::lineConnectionHoldsABoundedAmount() {
    TWindowFixture fx;
    TServerPeer server;
    TextLines(fx);
    Aim(fx, server.Port());
    fx.SetChecked(QStringLiteral("CheckBoxIdTcp"), true);
    QTcpSocket* peer = server.Next();
    QVERIFY(peer);
    const qint64 bound = TIdTcpClient::HeldBound;
    QCOMPARE(bound, 64 * 1024);
    const QByteArray flood(32 << 20, 'x'); // more than the system's buffers take
    peer->write(flood);
    QTRY_COMPARE_WITH_TIMEOUT(LineClient(fx)->Held(), bound, kWaitMs);

    SendRow(fx, QStringLiteral("PING"));
    QCOMPARE(fx.LastLogLine(), QString(bound, u'x'));
    QTRY_COMPARE_WITH_TIMEOUT(LineClient(fx)->Held(), bound, kWaitMs);
    QVERIFY(peer->bytesToWrite() > 0);
}

// The server dropped the connection between two sends: the next exchange finds it gone and
// connects again; the window still counts itself connected, so the next click disconnects.
void TestTcpClient::serverThatClosedMakesExchangeReconnect() {
    TWindowFixture fx;
    TLinePeer peer(0, 1);
    TextLines(fx);
    Aim(fx, peer.Port());
    fx.SetChecked(QStringLiteral("CheckBoxIdTcp"), true);
    QTRY_COMPARE_WITH_TIMEOUT(peer.Dropped(), 1, kWaitMs);

    SendRow(fx, QStringLiteral("lost"));
    QCOMPARE(fx.Dialogs.Errors, QStringList());
    QVERIFY(fx->IsIdTcpConnected());
    QVERIFY(LineClient(fx)->Connected());
    QCOMPARE(fx.LogLines().filter(QStringLiteral("bağlandı 127.0.0.1")).size(), 2);

    SendRow(fx, QStringLiteral("again"));
    QCOMPARE(fx.LastLogLine(), QStringLiteral("R:again"));

    fx.SetChecked(QStringLiteral("CheckBoxIdTcp"), false);
    QVERIFY(!fx->IsIdTcpConnected());
    QCOMPARE(fx.LastLogLine(), QStringLiteral("bağlandı sonlandı 127.0.0.1"));
}

void TestTcpClient::failedBlockingConnectIsSilent() {
    TWindowFixture fx;
    Aim(fx, FreeTcpPort());
    const QStringList before = fx.LogLines();
    fx.SetChecked(QStringLiteral("CheckBoxIdTcp"), true);
    QVERIFY(fx.Checked(QStringLiteral("CheckBoxIdTcp")));
    QVERIFY(!fx->IsIdTcpConnected());
    QVERIFY(!LineClient(fx)->Connected());
    QCOMPARE(fx.LogLines(), before);
    QCOMPARE(fx.Dialogs.Errors, QStringList());
    QCOMPARE(fx.Dialogs.Messages, QStringList());

    // A row now sends nothing on it, silently.
    SendRow(fx, QStringLiteral("x"));
    QCOMPARE(fx.Dialogs.Errors, QStringList());
}

QTEST_MAIN(TestTcpClient)
#include "tst_tcpclient.moc"
