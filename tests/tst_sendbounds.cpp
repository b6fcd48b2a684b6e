// SPDX-License-Identifier: GPL-3.0-or-later
// Outgoing queues toward a peer that does not read: row timers fill each transport's queue up
// to its bound and no further, a user's send that does not fit is refused with a log line,
// and everything accepted reaches the peer whole and in order once it reads.

#include "hid/fake/FakeHid.h"
#include "tests/support/Loopback.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowPort.h"
#include "window/HexText.h"
#include "window/RowSend.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

constexpr int kWaitMs = 20000;
constexpr int kSequenceDigits = 8;
constexpr qsizetype kFillerSize = 30 * 1000;
// What one accepted send puts on the line: its number, the filler, CR LF.
constexpr qsizetype kMessageSize = kSequenceDigits + kFillerSize + 2;

const QString kQueueFull = QStringLiteral("gönderilemedi: çıkış kuyruğu dolu");

QString RowText(int sequence) {
    return QStringLiteral("%1").arg(sequence, kSequenceDigits, 10, QLatin1Char('0')) +
           QString(kFillerSize, u'a');
}

// A window that shows each send it accepts in the log ("Giden"), so that a test sees which
// of the timer's ticks went out.
void ShowSentData(const QString& dir) {
    TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"),
                              "[Ekler]\r\nGonderileniGoster=1\r\n");
}

// One transport with a peer that reads nothing until told to.
struct TSink {
    virtual ~TSink() = default;
    virtual qint64 Queued() const = 0;
    virtual qint64 Bound() const = 0;
    // Everything that reached the peer, once it reads, up to count bytes.
    virtual QByteArray ReadAll(qsizetype count) = 0;
    // The peer sends something back (what ends the timing of a send).
    virtual void Answer(const QByteArray& bytes) = 0;
};

struct TSerialSink : TSink {
    TSerialSink(TWindowFixture& w) : W(w) { Opened = OpenPortOnPty(w, Pty); }
    qint64 Queued() const override { return W->OutputQueues().Serial; }
    qint64 Bound() const override { return W->OutputQueues().SerialBound; }
    QByteArray ReadAll(qsizetype count) override { return ReadServingEvents(Pty, count, kWaitMs); }
    void Answer(const QByteArray& bytes) override { Pty.Write(bytes); }
    TWindowFixture& W;
    TPtyPair Pty;
    bool Opened = false;
};

// A socket that takes a few kilobytes and then holds its peer back; reads on request.
void HoldBack(QTcpSocket& socket) {
    socket.setReadBufferSize(4096);
}

// The window's socket writes only while its event loop runs.
QByteArray ReadFrom(QTcpSocket& socket, qsizetype count) {
    socket.setReadBufferSize(0);
    QByteArray got;
    const QDeadlineTimer deadline(kWaitMs);
    while (got.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        got += socket.readAll();
    }
    return got;
}

// "Tcp Client" toward a server that accepts and does not read.
struct TClientSink : TSink {
    TClientSink(TWindowFixture& w) : W(w) {
        Server.listen(QHostAddress::LocalHost);
        w.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1"));
        w.Type(QStringLiteral("Editport"), QString::number(Server.serverPort()));
        w.SetChecked(QStringLiteral("CheckBoxTcpClient"), true);
        if (Server.waitForNewConnection(kWaitMs))
            Peer = Server.nextPendingConnection();
        if (Peer)
            HoldBack(*Peer);
    }
    qint64 Queued() const override { return W->OutputQueues().Client; }
    qint64 Bound() const override { return SocketOutputBound; }
    QByteArray ReadAll(qsizetype count) override { return ReadFrom(*Peer, count); }
    void Answer(const QByteArray& bytes) override { Peer->write(bytes); }
    TWindowFixture& W;
    QTcpServer Server;
    QTcpSocket* Peer = nullptr;
};

// "Tcp Server " with a peer that connects and does not read. The server alone does not let
// row timers run; an open serial port does, and gets nothing while a row transport is on.
struct TServerSink : TSink {
    TServerSink(TWindowFixture& w) : W(w) {
        OpenPortOnPty(w, Pty);
        const quint16 port = FreeTcpPort();
        w.Type(QStringLiteral("Editport"), QString::number(port));
        w.SetChecked(QStringLiteral("CheckBoxTcpServer"), true);
        Peer.connectToHost(QHostAddress::LocalHost, port);
        if (Peer.waitForConnected(kWaitMs))
            HoldBack(Peer);
    }
    qint64 Queued() const override { return W->OutputQueues().ServerPeer; }
    qint64 Bound() const override { return SocketOutputBound; }
    QByteArray ReadAll(qsizetype count) override { return ReadFrom(Peer, count); }
    void Answer(const QByteArray& bytes) override { Peer.write(bytes); }
    TWindowFixture& W;
    TPtyPair Pty;
    QTcpSocket Peer;
};

// Lets the peer answer, so that the window no longer times a send; a later send that is
// refused must not start the timing again.
bool EndTiming(TWindowFixture& w, TSink& sink) {
    w.SetChecked(QStringLiteral("CheckBoxSureGoster"), true);
    sink.Answer("x");
    return QTest::qWaitFor([&] { return !w->IsTimingResponse(); }, kWaitMs);
}

} // namespace

class TestSendBounds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { FakeHid::Reset(); }

    void timedRowsStopAtTheBound_data() {
        QTest::addColumn<QString>("transport");
        QTest::newRow("serial port") << "serial";
        QTest::newRow("Tcp Client") << "client";
        QTest::newRow("Tcp Server ") << "server";
    }
    void timedRowsStopAtTheBound() {
        QFETCH(QString, transport);
        TWindowFixture w(ShowSentData);
        std::unique_ptr<TSink> sink;
        if (transport == u"serial") {
            auto serial = std::make_unique<TSerialSink>(w);
            QVERIFY(serial->Opened);
            sink = std::move(serial);
        } else if (transport == u"client") {
            auto client = std::make_unique<TClientSink>(w);
            QVERIFY(client->Peer);
            QTRY_VERIFY_WITH_TIMEOUT(w.LastLogLine().startsWith(QStringLiteral("bağlandı")),
                                     kWaitMs);
            sink = std::move(client);
        } else {
            auto server = std::make_unique<TServerSink>(w);
            QVERIFY(w->IsSerialPortOpen());
            QTRY_VERIFY_WITH_TIMEOUT(w.LastLogLine().startsWith(QStringLiteral("Bağlandı:")),
                                     kWaitMs);
            sink = std::move(server);
        }

        // Each accepted tick (its send shown in the log) gets the next number, so that what
        // arrives shows any loss or change of order.
        int ticks = 0, accepted = 0;
        qint64 mostQueued = 0;
        qsizetype logLines = w.Log()->LineCount();
        auto* dataField = w.Get<QLineEdit>(QStringLiteral("EditXData"));
        connect(w.Get<QTimer>(QStringLiteral("TimerX")), &QTimer::timeout, this, [&] {
            ++ticks;
            mostQueued = qMax(mostQueued, sink->Queued());
            if (w.Log()->LineCount() != logLines) {
                TWindowFixture::TypeInto(dataField, RowText(++accepted));
                logLines = w.Log()->LineCount();
            }
        });
        w.Type(QStringLiteral("EditXData"), RowText(0));
        w.Type(QStringLiteral("EditXTimer"), QStringLiteral("1"));
        w.SetChecked(QStringLiteral("CheckBoxXTimer"), true);
        QTRY_VERIFY_WITH_TIMEOUT(ticks - accepted >= 20, kWaitMs);
        w.SetChecked(QStringLiteral("CheckBoxXTimer"), false);

        const qint64 queued = sink->Queued();
        QVERIFY2(mostQueued <= sink->Bound(), qPrintable(QString::number(mostQueued)));
        QVERIFY2(queued > sink->Bound() - kMessageSize, qPrintable(QString::number(queued)));

        // The user's own send is refused with a word, and changes nothing else. Waiting for
        // the answer ran the event loop, which may have handed more of the queue to the
        // kernel; clicks then go out until the queue is full again.
        QVERIFY(EndTiming(w, *sink));
        bool refused = false;
        for (int click = 0; click < 1000 && !refused; ++click) {
            const QStringList before = w.LogLines();
            const qint64 held = sink->Queued();
            const bool timing = w->IsTimingResponse();
            w.Click(QStringLiteral("ButtonXGonder"));
            refused = w.LogLines() == before + QStringList{kQueueFull};
            if (refused) {
                QCOMPARE(w->IsTimingResponse(), timing);
                QCOMPARE(sink->Queued(), held);
            } else {
                TWindowFixture::TypeInto(dataField, RowText(++accepted));
            }
        }
        QVERIFY(refused);

        // What arrives is what the log shows as sent: whole, in order, numbers rising.
        QByteArray shown;
        int messages = 0, lastNumber = -1;
        for (const QString& line : w.LogLines())
            if (line.startsWith(QStringLiteral("> "))) {
                const QByteArray message = HexTextToBytes(QStringView(line).mid(2));
                const int number = message.left(kSequenceDigits).toInt();
                QVERIFY(number > lastNumber);
                QVERIFY(message.endsWith("a\r\n"));
                lastNumber = number;
                shown += message;
                ++messages;
            }
        QVERIFY(messages > 1);
        QCOMPARE(sink->ReadAll(shown.size()), shown);
        QTRY_COMPARE_WITH_TIMEOUT(sink->Queued(), 0, kWaitMs); // the count follows the device
    }

    // An empty queue takes any one send, however long: a text longer than the bound still
    // goes out, and the next one waits for it.
    void longTextGoesOutWhenNothingWaits() {
        TWindowFixture w;
        TSerialSink sink(w);
        QVERIFY(sink.Opened);
        const qsizetype size = sink.Bound() + sink.Bound() / 2;
        w.Type(QStringLiteral("Edit4"), QString(size, u'b'));
        w.Click(QStringLiteral("Button9"));
        QVERIFY(w->IsTimingResponse());
        QVERIFY(sink.Queued() > sink.Bound());
        QVERIFY(EndTiming(w, sink));
        w.Type(QStringLiteral("Edit4"), QStringLiteral("c"));
        w.Click(QStringLiteral("Button9"));
        QCOMPARE(w.LastLogLine(), kQueueFull);
        QVERIFY(!w->IsTimingResponse());
        QCOMPARE(sink.ReadAll(size + 2).size(), size + 2);
    }
};

QTEST_MAIN(TestSendBounds)
#include "tst_sendbounds.moc"
