// SPDX-License-Identifier: GPL-3.0-or-later
// The port component on a pty: raw mode, bytes in and out, line settings, opening and
// closing in every order, long transfers, a peer that floods, and a port that vanishes.

#include "serial/ComPort.h"
#include "serial/LineTermios.h"
#include "tests/support/PtyPair.h"

#include <QTest>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// A component on the slave end of a pty, with what its callbacks saw.
struct TPortOnPty {
    TPtyPair Pty;
    TComPort Port;
    QStringList Received;
    int Opens = 0;
    int Closes = 0;

    TPortOnPty() {
        Port.SetPort(Pty.SlavePath());
        Port.ReceiveCallBack = [this](const QString& data) { Received << data; };
        Port.OnPortOpen = [this](QObject* sender) {
            QCOMPARE(sender, &Port);
            ++Opens;
        };
        Port.OnPortClose = [this](QObject* sender) {
            QCOMPARE(sender, &Port);
            ++Closes;
        };
    }
    QString AllReceived() const { return Received.join(QString()); }
    qsizetype ReceivedSize() const {
        qsizetype size = 0;
        for (const QString& piece : Received)
            size += piece.size();
        return size;
    }
};

// A second descriptor on the slave, taken before the component opens it, to look at the
// tty's settings from outside.
class TSlaveView {
public:
    explicit TSlaveView(const QString& path)
        : FFd(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~TSlaveView() {
        if (FFd >= 0)
            ::close(FFd);
    }
    int Fd() const { return FFd; }

    // The state a fresh pty starts in: echo and line editing on.
    void MakeCooked() const {
        termios tio{};
        tcgetattr(FFd, &tio);
        tio.c_lflag |= ICANON | ECHO | ISIG;
        tio.c_iflag |= ICRNL;
        tio.c_oflag |= OPOST | ONLCR;
        tcsetattr(FFd, TCSANOW, &tio);
    }

private:
    int FFd;
};

QByteArray Pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

QString SerialText(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

// The device side writing from a thread of its own, so the test's thread stays free to
// run the component's events. Floods until stopped when no data is given.
class TPeerWriter {
public:
    TPeerWriter(int masterFd, QByteArray data)
        : FThread([this, masterFd, data] { Run(masterFd, data); }) {}
    ~TPeerWriter() {
        FStop = true;
        FThread.join();
    }
    qint64 Written() const { return FWritten; }

private:
    void Run(int fd, const QByteArray& data) {
        const QByteArray flood = Pattern(4096);
        const QByteArray& source = data.isEmpty() ? flood : data;
        qsizetype at = 0;
        while (!FStop && (data.isEmpty() || at < data.size())) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            ssize_t n = ::write(fd, source.constData() + at, size_t(source.size() - at));
            if (n > 0) {
                FWritten += n;
                at = data.isEmpty() ? 0 : at + n;
            }
        }
    }

    std::atomic<bool> FStop{false};
    std::atomic<qint64> FWritten{0};
    std::thread FThread;
};

// The device side reading a known amount in a thread of its own.
class TPeerReader {
public:
    TPeerReader(int masterFd, qsizetype count)
        : FThread([this, masterFd, count] { Run(masterFd, count); }) {}
    ~TPeerReader() {
        if (FThread.joinable())
            FThread.join();
    }
    QByteArray Result() {
        FThread.join();
        return FData;
    }

private:
    void Run(int fd, qsizetype count) {
        char buffer[65536];
        while (FData.size() < count) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 30000) <= 0)
                return;
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                FData.append(buffer, n);
        }
    }

    QByteArray FData;
    std::thread FThread;
};

} // namespace

class TestComPort : public QObject {
    Q_OBJECT

private slots:
    void rawModeBytesInAndOut();
    void lineSettings_data();
    void lineSettings();
    void openWhileOpenAndCloseWhileClosedDoNothing();
    void openFailureThenOpen();
    void portInUseFails();
    void longSendArrivesWholeAndInOrder();
    void outputBound_data();
    void outputBound();
    void receiveLargerThanBufferLosesNothing();
    void receiveAsBytesKeepsEveryChunk();
    void closeWhilePeerFloods();
    void closeFromReceiveCallback();
    void vanishedPortClosesItself_data();
    void vanishedPortClosesItself();
    void destroyingOpenComponentCloses();
};

void TestComPort::rawModeBytesInAndOut() {
    TPortOnPty t;
    TSlaveView view(t.Pty.SlavePath());
    view.MakeCooked();
    QVERIFY(!IsRawMode(view.Fd()));
    t.Port.Open();
    QVERIFY(t.Port.IsOpen());
    QCOMPARE(t.Opens, 1);
    QVERIFY(IsRawMode(view.Fd()));

    // In line mode the CR would become LF and wait for the end of the line.
    QVERIFY(t.Pty.Write(QByteArray("\x41\xFD\x0D", 3)));
    QTRY_COMPARE(t.AllReceived(), QStringLiteral("A\u00FD\r"));

    // Echo off: the first bytes the device gets are those sent.
    t.Port.Send(QStringLiteral("AB\u015F\u20AC"));
    t.Port.Send(QString());
    QCOMPARE(t.Pty.Read(4), QByteArray("\x41\x42\x5F\xAC", 4));
    t.Port.Close();
    QCOMPARE(t.Closes, 1);
}

void TestComPort::lineSettings_data() {
    QTest::addColumn<uint>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<TParity>("parity");
    QTest::addColumn<TStopBit>("stopBits");
    QTest::addColumn<bool>("taken");
    // What another program (stty) reads as the rate: the standard code, or the custom code.
    QTest::addColumn<speed_t>("seenByOthers");
    QTest::newRow("115200 8N1") << 115200u << 8 << ptNONE << sbONE << true << speed_t(B115200);
    QTest::newRow("1200, the smallest on the list")
        << 1200u << 8 << ptNONE << sbONE << true << speed_t(B1200);
    QTest::newRow("4000000, the largest code")
        << 4000000u << 8 << ptNONE << sbONE << true << speed_t(B4000000);
    QTest::newRow("rate without a constant, 2 stop bits")
        << 250000u << 8 << ptNONE << snTWO << true << speed_t(CBAUDEX);
    QTest::newRow("12000000, the top of the accepted range")
        << 12000000u << 8 << ptNONE << sbONE << true << speed_t(CBAUDEX);
    // A pty is always 8 bits without parity, as some drivers are: the read-back finds out.
    QTest::newRow("parity the driver refuses")
        << 115200u << 8 << ptEVEN << sbONE << false << speed_t(0);
    QTest::newRow("7 bits the driver refuses")
        << 115200u << 7 << ptNONE << sbONE << false << speed_t(0);
    // Combinations no UART does are not even tried.
    QTest::newRow("8 bits with 1.5 stop bits")
        << 115200u << 8 << ptNONE << sbONE5 << false << speed_t(0);
    QTest::newRow("rate 0") << 0u << 8 << ptNONE << sbONE << false << speed_t(0);
}

// What cannot be set leaves the port as the opening left it; on a pty, which refuses the
// opening's even parity too, that is the pty's own rate and framing, in raw mode.
void TestComPort::lineSettings() {
    QFETCH(uint, baud);
    QFETCH(int, dataBits);
    QFETCH(TParity, parity);
    QFETCH(TStopBit, stopBits);
    QFETCH(bool, taken);
    TPortOnPty t;
    TSlaveView view(t.Pty.SlavePath());
    const auto before = ReadLineSettings(view.Fd());
    QVERIFY(before);
    t.Port.SetBaud(baud);
    t.Port.SetDataBits(uint8_t(dataBits));
    t.Port.SetParity(parity);
    t.Port.SetStopBits(stopBits);
    t.Port.Open();
    const auto settings = ReadLineSettings(view.Fd());
    QVERIFY(settings);
    const TLineSettings wanted{baud, uint8_t(dataBits), parity, stopBits};
    QVERIFY(*settings == (taken ? wanted : *before));
    // The component tells the rate the device took, not the one it was given.
    QCOMPARE(t.Port.LineBaud(), std::optional(settings->Baud));
    QVERIFY(IsRawMode(view.Fd()));
    if (taken) {
        QFETCH(speed_t, seenByOthers);
        termios tio{};
        QCOMPARE(tcgetattr(view.Fd(), &tio), 0);
        QCOMPARE(cfgetospeed(&tio), seenByOthers);
        QCOMPARE(cfgetispeed(&tio), seenByOthers);
    }
}

void TestComPort::openWhileOpenAndCloseWhileClosedDoNothing() {
    TPortOnPty t;
    t.Port.Close();
    t.Port.Send(QStringLiteral("X"));
    QCOMPARE(t.Closes, 0);
    t.Port.Open();
    // A second opening would fail on the lock the first one holds.
    t.Port.Open();
    QCOMPARE(t.Opens, 1);
    t.Port.Send(QStringLiteral("Y"));
    QCOMPARE(t.Pty.Read(1), QByteArray("Y"));
    t.Port.Close();
    t.Port.Close();
    QCOMPARE(t.Closes, 1);
    // Reopening runs the whole opening again.
    t.Port.Open();
    QVERIFY(t.Pty.Write("Z"));
    QTRY_COMPARE(t.AllReceived(), QStringLiteral("Z"));
    QCOMPARE(t.Opens, 2);
}

void TestComPort::openFailureThenOpen() {
    TPortOnPty t;
    const QString missing = QStringLiteral("/nonexistent/ttyUSB0");
    t.Port.SetPort(missing);
    try {
        t.Port.Open();
        QFAIL("no error raised");
    } catch (const EComError& e) {
        QCOMPARE(e.Message(), QStringLiteral("TCOMPORT : cannot open ") + missing + u'\r' +
                                  QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
    QVERIFY(!t.Port.IsOpen());
    QCOMPARE(t.Opens, 0);
    t.Port.Close();
    QCOMPARE(t.Closes, 0);

    t.Port.SetPort(t.Pty.SlavePath());
    t.Port.Open();
    QVERIFY(t.Port.IsOpen());
    QCOMPARE(t.Opens, 1);
}

void TestComPort::portInUseFails() {
    TPortOnPty t;
    const QString inUse = QStringLiteral("TCOMPORT : cannot open ") + t.Pty.SlavePath() + u'\r' +
                          QString::fromLocal8Bit(std::strerror(EWOULDBLOCK));
    {
        // Another program holds the port.
        TSlaveView other(t.Pty.SlavePath());
        QCOMPARE(flock(other.Fd(), LOCK_EX | LOCK_NB), 0);
        QVERIFY_THROWS_EXCEPTION(EComError, t.Port.Open());
        QVERIFY(!t.Port.IsOpen());
    }
    t.Port.Open();
    // A second component of this program.
    TComPort second;
    second.SetPort(t.Pty.SlavePath());
    try {
        second.Open();
        QFAIL("no error raised");
    } catch (const EComError& e) {
        QCOMPARE(e.Message(), inUse);
    }
    QVERIFY(!second.IsOpen());
    QVERIFY(t.Port.IsOpen());
}

void TestComPort::longSendArrivesWholeAndInOrder() {
    TPortOnPty t;
    t.Port.Open();
    const QByteArray data = Pattern(1024 * 1024);
    // The pty takes a few kilobytes at once; a Send that waited for the rest would never
    // return, as nobody reads the other end until it does.
    QCOMPARE(t.Port.OutputQueued(), 0);
    t.Port.Send(SerialText(data));
    // What the pty did not take is counted as queued.
    const qint64 queued = t.Port.OutputQueued();
    QVERIFY2(queued > 0 && queued <= data.size(), qPrintable(QString::number(queued)));
    // More sends while the worker is busy writing out the first one.
    QByteArray more;
    for (int i = 0; i < 64; ++i)
        more += QByteArray::number(i).rightJustified(4, '0') + Pattern(5000);
    TPeerReader reader(t.Pty.MasterFd(), data.size() + more.size());
    for (qsizetype at = 0; at < more.size(); at += 5004)
        t.Port.Send(SerialText(more.mid(at, 5004)));
    const QByteArray got = reader.Result();
    QCOMPARE(got.size(), data.size() + more.size());
    QVERIFY(got == data + more);
    QTRY_COMPARE(t.Port.OutputQueued(), 0);
}

// 1 MiB, or two seconds of the line when that is more (ten bit times a byte).
void TestComPort::outputBound_data() {
    QTest::addColumn<uint>("baud");
    QTest::addColumn<qint64>("bound");
    QTest::newRow("9600") << 9600u << qint64(1 << 20);
    QTest::newRow("4 Mbaud, still below 1 MiB") << 4000000u << qint64(1 << 20);
    QTest::newRow("12 Mbaud") << 12000000u << qint64(2400000);
}

void TestComPort::outputBound() {
    QFETCH(uint, baud);
    QFETCH(qint64, bound);
    TComPort port;
    port.SetBaud(baud);
    QCOMPARE(port.OutputBound(), bound);
    QCOMPARE(port.OutputQueued(), 0); // closed
}

void TestComPort::receiveLargerThanBufferLosesNothing() {
    TPortOnPty t;
    t.Port.Open();
    const QByteArray data = Pattern(300 * 1000);
    TPeerWriter writer(t.Pty.MasterFd(), data);
    QTRY_COMPARE_WITH_TIMEOUT(t.ReceivedSize(), data.size(), 30000);
    QCOMPARE(t.AllReceived(), SerialText(data));
}

// The bytes receiver is called instead of the text one, and the chunks it keeps stay as they
// came while the component reads the next ones.
void TestComPort::receiveAsBytesKeepsEveryChunk() {
    TPortOnPty t;
    QList<QByteArray> chunks;
    qsizetype size = 0;
    t.Port.ReceiveBytesCallBack = [&](const QByteArray& data) {
        chunks << data;
        size += data.size();
    };
    t.Port.Open();
    const QByteArray data = Pattern(300 * 1000);
    TPeerWriter writer(t.Pty.MasterFd(), data);
    QTRY_COMPARE_WITH_TIMEOUT(size, data.size(), 30000);
    QCOMPARE(chunks.join(), data);
    QVERIFY(t.Received.isEmpty());
}

void TestComPort::closeWhilePeerFloods() {
    TPortOnPty t;
    t.Port.Open();
    TPeerWriter flood(t.Pty.MasterFd(), QByteArray());
    QTRY_VERIFY_WITH_TIMEOUT(t.ReceivedSize() > 256 * 1024, 30000);
    // The worker is forever in a hand-off or about to start one.
    t.Port.Close();
    QCOMPARE(t.Closes, 1);
    QVERIFY(!t.Port.IsOpen());
    const qsizetype atClose = t.ReceivedSize();
    QCoreApplication::processEvents();
    QCOMPARE(t.ReceivedSize(), atClose);
}

void TestComPort::closeFromReceiveCallback() {
    TPortOnPty t;
    t.Port.ReceiveCallBack = [&t](const QString& data) {
        t.Received << data;
        t.Port.Close();
    };
    t.Port.Open();
    QVERIFY(t.Pty.Write("x"));
    QTRY_COMPARE(t.Closes, 1);
    QVERIFY(!t.Port.IsOpen());
    QCOMPARE(t.AllReceived(), QStringLiteral("x"));
    // The worker of the first opening is gone; a new one serves the next.
    t.Port.ReceiveCallBack = [&t](const QString& data) { t.Received << data; };
    t.Port.Open();
    QVERIFY(t.Pty.Write("y"));
    QTRY_COMPARE(t.AllReceived(), QStringLiteral("xy"));
}

void TestComPort::vanishedPortClosesItself_data() {
    QTest::addColumn<bool>("outputQueued");
    QTest::newRow("idle") << false;
    QTest::newRow("output still queued") << true;
}

void TestComPort::vanishedPortClosesItself() {
    QFETCH(bool, outputQueued);
    TPortOnPty t;
    t.Port.Open();
    if (outputQueued)
        t.Port.Send(SerialText(Pattern(256 * 1024)));
    // An unplugged adapter: the tty hangs up and reads nothing for ever.
    t.Pty.CloseMaster();
    QTRY_COMPARE(t.Closes, 1);
    QVERIFY(!t.Port.IsOpen());
    // Closed means the worker was joined; nothing else runs after it.
    QCoreApplication::processEvents();
    QCOMPARE(t.Closes, 1);
    QVERIFY(t.Received.isEmpty());
    t.Port.Close();
    QCOMPARE(t.Closes, 1);
}

void TestComPort::destroyingOpenComponentCloses() {
    TPtyPair pty;
    int closes = 0;
    auto* port = new TComPort;
    port->SetPort(pty.SlavePath());
    port->OnPortClose = [&closes](QObject*) { ++closes; };
    port->Open();
    QVERIFY(pty.Write("pending"));
    delete port;
    QCOMPARE(closes, 1);
    // The device was given back: it can be opened again.
    TComPort again;
    again.SetPort(pty.SlavePath());
    again.Open();
    QVERIFY(again.IsOpen());
}

QTEST_GUILESS_MAIN(TestComPort)
#include "tst_comport.moc"
