// SPDX-License-Identifier: GPL-3.0-or-later
// The port component on a fake device, for what a pty cannot play: modem lines, line
// errors, port names that stand for the machine's own ports, and events whose boundaries
// the test decides (line delivery in terminator mode).

#include "serial/ComPort.h"
#include "serial/ModemWatcher.h"
#include "serial/fake/FakeSerialDevice.h"

#include <QTest>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

struct TLineEvent {
    QString Handler;
    bool State;
    bool operator==(const TLineEvent&) const = default;
};

// A component whose every opening lands on one fake line, with what its callbacks saw.
struct TPortOnFake {
    std::shared_ptr<TFakeSerialLine> Line = std::make_shared<TFakeSerialLine>();
    TComPort Port;
    QStringList Received;
    QList<TLineEvent> LineEvents;
    int Closes = 0;

    TPortOnFake() {
        InstallFakeSerialLine(Line);
        Port.SetPort(QStringLiteral("/dev/fake0"));
        Port.ReceiveCallBack = [this](const QString& data) { Received << data; };
        Port.OnPortClose = [this](QObject*) { ++Closes; };
        Port.OnCTSChanged = Recorder(QStringLiteral("CTS"));
        Port.OnDSRChanged = Recorder(QStringLiteral("DSR"));
        Port.OnRLSDChanged = Recorder(QStringLiteral("RLSD"));
        Port.OnRingChanged = Recorder(QStringLiteral("Ring"));
        Port.OnError = [this](QObject* sender) {
            QCOMPARE(sender, &Port);
            LineEvents.append({QStringLiteral("Error"), true});
        };
    }
    ~TPortOnFake() {
        Port.Close();
        InstallFakeSerialLine(nullptr);
    }
    TStatusChanged Recorder(const QString& name) {
        return [this, name](bool state) { LineEvents.append({name, state}); };
    }
    // Sends from the far end and waits until the component has read it all: one event.
    bool PeerSendOneEvent(const QByteArray& bytes) {
        if (!Line->PeerWrite(bytes))
            return false;
        return QTest::qWaitFor([this] { return Line->Unread() == 0; }, 5000);
    }
};

// Each 4-byte word is its own position, so a piece repeated, dropped or moved shows.
QByteArray CountingBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(quint32(i / 4) >> (8 * (i % 4)));
    return bytes;
}

// A far end that writes from a thread of its own, then unplugs; the receiver can wait for
// how far it got.
class TFarEnd {
public:
    TFarEnd(TFakeSerialLine& line, const QByteArray& data)
        : FThread([this, &line, data] {
              for (qsizetype at = 0; at < data.size(); at += kPiece) {
                  if (!line.PeerWrite(data.mid(at, kPiece)))
                      break;
                  Advance(std::min(data.size(), at + kPiece));
              }
              line.Unplug();
              Advance(-1);
          }) {}
    ~TFarEnd() { FThread.join(); }
    // Until at least this much was written (-1: written and unplugged), at most 10 s.
    bool WaitFor(qsizetype written) {
        std::unique_lock lock(FMutex);
        return FChanged.wait_for(lock, std::chrono::seconds(10), [&] {
            return FWritten < 0 || (written >= 0 && FWritten >= written);
        });
    }

private:
    static constexpr qsizetype kPiece = 64 * 1024;
    void Advance(qsizetype written) {
        std::lock_guard lock(FMutex);
        FWritten = written;
        FChanged.notify_all();
    }
    std::mutex FMutex;
    std::condition_variable FChanged;
    qsizetype FWritten = 0;
    std::thread FThread;
};

QString OpenError(const QString& name, int error) {
    return QStringLiteral("TCOMPORT : cannot open ") + name + u'\r' +
           QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

Q_DECLARE_METATYPE(TLineCounters)

class TestComPortLines : public QObject {
    Q_OBJECT

private slots:
    void outputLinesOffAfterOpening();
    void lineSettings_data();
    void lineSettings();
    void portNamesOpenTheirDevices();
    void plainCom10OpensNothing();
    void inputLineChanges();
    void lineErrors_data();
    void lineErrors();
    void terminatorModeOneLinePerEvent();
    void terminatorSplitOverEvents();
    void receiveMoreThanBufferInOneEvent();
    void unpluggedDeviceClosesPort();
    void slowReceiverAndUnplugLoseNothing();
    void modemWatcherWakesAndStops();
};

void TestComPortLines::outputLinesOffAfterOpening() {
    TPortOnFake t;
    t.Port.SetBaud(115200);
    t.Port.Open();
    QVERIFY(!t.Line->Dtr());
    QVERIFY(!t.Line->Rts());
    QCOMPARE(t.Line->PurgeCount(), 1);
    QVERIFY((t.Line->Settings() == TLineSettings{115200, 8, ptNONE, sbONE}));
    t.Port.SetDTR(true);
    QVERIFY(t.Line->Dtr() && !t.Line->Rts());
    t.Port.SetRTS(true);
    QVERIFY(t.Line->Rts());
    t.Port.SetRTS(false);
    QVERIFY(!t.Line->Rts());
    t.Port.Close();
    t.Port.SetDTR(false);
    QVERIFY(t.Line->Dtr());
    // Every opening clears them again.
    t.Port.Open();
    QVERIFY(!t.Line->Dtr());
}

void TestComPortLines::lineSettings_data() {
    QTest::addColumn<uint>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<TParity>("parity");
    QTest::addColumn<TStopBit>("stopBits");
    QTest::addColumn<bool>("taken");
    QTest::newRow("7O2") << 19200u << 7 << ptODD << snTWO << true;
    QTest::newRow("5 bits, mark, 1.5 stop bits") << 1200u << 5 << ptMARK << sbONE5 << true;
    QTest::newRow("6 bits, space") << 57600u << 6 << ptSPACE << sbONE << true;
    QTest::newRow("5 bits with 2 stop bits") << 1200u << 5 << ptNONE << snTWO << false;
    QTest::newRow("6 bits with 1.5 stop bits") << 1200u << 6 << ptNONE << sbONE5 << false;
    QTest::newRow("9 data bits") << 115200u << 9 << ptNONE << sbONE << false;
    QTest::newRow("4 data bits") << 115200u << 4 << ptNONE << sbONE << false;
    QTest::newRow("no such parity") << 115200u << 8 << TParity(5) << sbONE << false;
    QTest::newRow("no such stop bits") << 115200u << 8 << ptNONE << TStopBit(3) << false;
    QTest::newRow("rate the device refuses") << 250000u << 8 << ptNONE << sbONE << false;
}

void TestComPortLines::lineSettings() {
    QFETCH(uint, baud);
    QFETCH(int, dataBits);
    QFETCH(TParity, parity);
    QFETCH(TStopBit, stopBits);
    QFETCH(bool, taken);
    TPortOnFake t;
    t.Line->RefuseBaud(250000);
    t.Port.SetBaud(baud);
    t.Port.SetDataBits(uint8_t(dataBits));
    t.Port.SetParity(parity);
    t.Port.SetStopBits(stopBits);
    t.Port.Open();
    QVERIFY(t.Port.IsOpen());
    const TLineSettings wanted{baud, uint8_t(dataBits), parity, stopBits};
    const TLineSettings opening{9600, 8, ptEVEN, sbONE};
    QVERIFY(t.Line->Settings() == (taken ? wanted : opening));
    QCOMPARE(t.Port.LineBaud(), std::optional(t.Line->Settings().Baud));
}

void TestComPortLines::portNamesOpenTheirDevices() {
    TPortOnFake t;
    t.Port.SetPort(QStringLiteral("COM2"));
    t.Port.Open();
    t.Port.Close();
    t.Port.SetPort(QStringLiteral("\\\\.\\COM12"));
    t.Port.Open();
    const std::vector<QByteArray> expected{"/dev/ttyS1", "/dev/ttyS11"};
    QCOMPARE(t.Line->OpenedPaths(), expected);

    t.Port.Close();
    t.Line->FailOpenWith(EACCES);
    try {
        t.Port.Open();
        QFAIL("no error raised");
    } catch (const EComError& e) {
        QCOMPARE(e.Message(), OpenError(QStringLiteral("\\\\.\\COM12"), EACCES));
    }
    QVERIFY(!t.Port.IsOpen() && !t.Line->IsOpen());
}

void TestComPortLines::plainCom10OpensNothing() {
    TPortOnFake t;
    t.Port.SetPort(QStringLiteral("COM10"));
    try {
        t.Port.Open();
        QFAIL("no error raised");
    } catch (const EComError& e) {
        QCOMPARE(e.Message(), OpenError(QStringLiteral("COM10"), ENOENT));
    }
    QVERIFY(t.Line->OpenedPaths().empty());
    QVERIFY(!t.Port.IsOpen());
}

void TestComPortLines::inputLineChanges() {
    TPortOnFake t;
    t.Port.Open();
    t.Line->SetInputLines(MS_CTS_ON);
    QTRY_COMPARE(t.LineEvents, (QList<TLineEvent>{{"CTS", true}}));
    t.LineEvents.clear();
    t.Line->SetInputLines(MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON | MS_RING_ON);
    QTRY_COMPARE(t.LineEvents, (QList<TLineEvent>{{"DSR", true}, {"RLSD", true}, {"Ring", true}}));
    t.LineEvents.clear();
    t.Line->SetInputLines(MS_DSR_ON);
    QTRY_COMPARE(t.LineEvents,
                 (QList<TLineEvent>{{"CTS", false}, {"RLSD", false}, {"Ring", false}}));
    t.LineEvents.clear();
    // A wake-up that finds nothing changed reports nothing.
    t.Line->SetInputLines(MS_DSR_ON);
    t.Line->SetInputLines(0);
    QTRY_COMPARE(t.LineEvents, (QList<TLineEvent>{{"DSR", false}}));
}

void TestComPortLines::lineErrors_data() {
    QTest::addColumn<TLineCounters>("errors");
    QTest::newRow("frame") << TLineCounters{1, 0, 0, 0, 0};
    QTest::newRow("overrun") << TLineCounters{0, 1, 0, 0, 0};
    QTest::newRow("parity") << TLineCounters{0, 0, 1, 0, 0};
    QTest::newRow("break") << TLineCounters{0, 0, 0, 1, 0};
    QTest::newRow("buffer overrun") << TLineCounters{0, 0, 0, 0, 2};
}

void TestComPortLines::lineErrors() {
    QFETCH(TLineCounters, errors);
    TPortOnFake t;
    t.Line->AddLineErrors({5, 5, 5, 5, 5}); // from before the opening: not reported
    t.Port.Open();
    QVERIFY(t.PeerSendOneEvent("a"));
    QCOMPARE(t.Received, QStringList{"a"});
    QVERIFY(t.LineEvents.isEmpty());

    // Errors come with the byte they spoiled.
    t.Line->AddLineErrors(errors);
    QVERIFY(t.PeerSendOneEvent("b"));
    QCOMPARE(t.Received, (QStringList{"a", "b"}));
    QCOMPARE(t.LineEvents, (QList<TLineEvent>{{"Error", true}}));
    QVERIFY(t.PeerSendOneEvent("c"));
    QCOMPARE(t.LineEvents.size(), 1);
}

void TestComPortLines::terminatorModeOneLinePerEvent() {
    TPortOnFake t;
    t.Port.SetReceiveMode(rmTERM);
    t.Port.Open();
    QVERIFY(t.PeerSendOneEvent("AB\r\nCD\r\n"));
    QCOMPARE(t.Received, QStringList{"AB\r\n"});
    // The next event appends its own text first, then delivers the first line found.
    QVERIFY(t.PeerSendOneEvent("E"));
    QCOMPARE(t.Received, (QStringList{"AB\r\n", "CD\r\n"}));
    QVERIFY(t.PeerSendOneEvent("F\r\n"));
    QCOMPARE(t.Received, (QStringList{"AB\r\n", "CD\r\n", "EF\r\n"}));
}

void TestComPortLines::terminatorSplitOverEvents() {
    TPortOnFake t;
    t.Port.SetReceiveMode(rmTERM);
    t.Port.Open();
    QVERIFY(t.PeerSendOneEvent("AB"));
    QVERIFY(t.PeerSendOneEvent("\r"));
    QVERIFY(t.Received.isEmpty());
    QVERIFY(t.PeerSendOneEvent("\n"));
    QCOMPARE(t.Received, QStringList{"AB\r\n"});

    // The terminator is read anew at every event.
    t.Port.SetTerminator(QStringLiteral("#59"));
    QVERIFY(t.PeerSendOneEvent("x\r\ny;z"));
    QCOMPARE(t.Received.last(), QStringLiteral("x\r\ny;"));
    // Bytes that come while nobody listens are dropped, not kept for later.
    t.Port.ReceiveCallBack = nullptr;
    QVERIFY(t.PeerSendOneEvent("lost;"));
    t.Port.ReceiveCallBack = [&t](const QString& data) { t.Received << data; };
    QVERIFY(t.PeerSendOneEvent("w;"));
    QCOMPARE(t.Received.last(), QStringLiteral("zw;"));
}

void TestComPortLines::receiveMoreThanBufferInOneEvent() {
    TPortOnFake t;
    QByteArray data(20000, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(255 - i % 256);
    // Waiting before the opening, so the first event finds all of it.
    QVERIFY(t.Line->PeerWrite(data));
    t.Port.Open();
    QTRY_COMPARE(t.Received.size(), 1);
    QCOMPARE(t.Received.front(), QString::fromLatin1(data));
}

void TestComPortLines::unpluggedDeviceClosesPort() {
    TPortOnFake t;
    t.Port.Open();
    t.Line->Unplug();
    QTRY_COMPARE(t.Closes, 1);
    QVERIFY(!t.Port.IsOpen() && !t.Line->IsOpen());
}

// The receiver stops twice while the far end goes on: first while 3 MiB come, which the
// port's worker holds for it (and its buffer then wraps round as the rest follows), then
// until the device is unplugged with megabytes still held. Every byte comes, in order,
// before the port closes.
void TestComPortLines::slowReceiverAndUnplugLoseNothing() {
    TPortOnFake t;
    const QByteArray data = CountingBytes(8 * 1024 * 1024);
    QByteArray got;
    bool firstStop = false, secondStop = false, closedEarly = false;
    std::optional<TFarEnd> farEnd;
    t.Port.ReceiveBytesCallBack = [&](const QByteArray& bytes) {
        closedEarly = closedEarly || t.Closes > 0;
        got += bytes;
        if (!firstStop)
            firstStop = farEnd->WaitFor(3 * 1024 * 1024);
        else if (!secondStop && got.size() >= 5 * 1024 * 1024)
            secondStop = farEnd->WaitFor(-1);
    };
    t.Port.Open();
    farEnd.emplace(*t.Line, data);
    QTRY_COMPARE_WITH_TIMEOUT(t.Closes, 1, 30000);
    QVERIFY(firstStop && secondStop && !closedEarly);
    QCOMPARE(got.size(), data.size());
    QVERIFY(got == data);
}

void TestComPortLines::modemWatcherWakesAndStops() {
    int pipeFds[2];
    QCOMPARE(pipe(pipeFds), 0);
    {
        TModemWatcher watcher;
        // A wait that blocks in the kernel as the modem-line wait does.
        QVERIFY(watcher.Start([fd = pipeFds[0]] {
            char c;
            ssize_t n = ::read(fd, &c, 1);
            return n == 1 ? 0 : n < 0 ? -errno : -EIO;
        }));
        QCOMPARE(::write(pipeFds[1], "x", 1), ssize_t(1));
        pollfd p{watcher.Fd(), POLLIN, 0};
        QCOMPARE(::poll(&p, 1, 5000), 1);
        watcher.Acknowledge();
        // Back in the blocking wait now, or about to be: Stop must get it out.
        watcher.Stop();
        QCOMPARE(watcher.Fd(), -1);
    }
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

QTEST_GUILESS_MAIN(TestComPortLines)
#include "tst_comportlines.moc"
