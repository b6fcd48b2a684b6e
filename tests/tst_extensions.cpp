// SPDX-License-Identifier: GPL-3.0-or-later
// The tools beside the designed window, driven in the real window as a user drives them:
// where the bar sits at every width, its choices in Settings.ini [Ekler], the capture file
// fed by every transport, the modem lines on the fake device, reconnect on a pty that goes
// and comes back under its link name, the port list's extras, and the host's hooks for the
// tools still to come.

#include "hid/fake/FakeHid.h"
#include "hid/fake/HidFixture.h"
#include "log/LogView.h"
#include "serial/ComPort.h"
#include "serial/NodeWatcher.h"
#include "tests/support/FakePort.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Loopback.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowPort.h"
#include "window/ExtCapture.h"
#include "window/ExtHost.h"
#include "window/ExtModemLines.h"
#include "window/ExtPortList.h"
#include "window/ExtReconnect.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

const QString Zaman = QStringLiteral("CheckBoxZaman");
const QString Giden = QStringLiteral("CheckBoxGiden");
const QString Dtr = QStringLiteral("CheckBoxDTR");
const QString Rts = QStringLiteral("CheckBoxRTS");
const QString Break = QStringLiteral("ButtonBreak");
const QString YenidenBaglan = QStringLiteral("CheckBoxYenidenBaglan");
const QString Kayit = QStringLiteral("ButtonKayit");
const QStringList Boxes = {Zaman, Giden, Dtr, Rts, YenidenBaglan};

// The extension widgets and the features' test seams, found in the window by name and kind.
QAbstractButton* Button(const TWindowFixture& w, const QString& name) {
    return w.Child<QAbstractButton>(name);
}
void Tick(const TWindowFixture& w, const QString& name, bool on) {
    if (Button(w, name)->isChecked() != on)
        w.Click(Button(w, name));
}
TLineLamp::TState Lamp(const TWindowFixture& w, const char* line) {
    return w.Child<TLineLamp>(QStringLiteral("Lamba") + QLatin1String(line))->State();
}
template <class Feature> Feature& FeatureOf(const TWindowFixture& w) {
    auto* feature = w->findChild<Feature*>();
    if (!feature)
        qFatal("the window has no %s", Feature::staticMetaObject.className());
    return *feature;
}

// Starts the capture into file, as a user who picks that file does.
void StartCapture(const TWindowFixture& w, const QString& file) {
    FeatureOf<TCapture>(w).AskFile = [file] { return file; };
    w.Click(Button(w, Kayit));
}
qint64 CapturedBytes(const TWindowFixture& w) {
    return FeatureOf<TCapture>(w).File().BytesTaken();
}

// What the log shows on the open fake port, in either form (text or hex): a received line
// with the wall-clock time before it, and a send of the send line.
bool LogStampsReceived(const TWindowFixture& w, const TFakePort& port) {
    w.Click(QStringLiteral("Button6")); // "Temizle": hex continues the last line otherwise
    if (!port.Receive(w, "rx\r\n"))
        return false;
    static const QRegularExpression received(QStringLiteral("rx|72 78"));
    static const QRegularExpression stamped(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (rx|72 78)"));
    const QStringList lines = w.LogLines();
    const auto line = std::find_if(lines.rbegin(), lines.rend(),
                                   [](const QString& l) { return received.match(l).hasMatch(); });
    return line != lines.rend() && stamped.match(*line).hasMatch();
}
bool LogShowsSent(const TWindowFixture& w) {
    w.Type(QStringLiteral("Edit4"), QStringLiteral("tx"));
    w.Click(QStringLiteral("Button9"));
    static const QRegularExpression sent(QStringLiteral("> (tx|74 78)"));
    const QStringList lines = w.LogLines();
    return std::any_of(lines.begin(), lines.end(),
                       [](const QString& l) { return sent.match(l).hasMatch(); });
}

// The link name a device goes by, pointing at a pty that can be unplugged and made anew.
struct TLinkedPty {
    TTempDir Dir;
    QString Link = Dir.filePath(QStringLiteral("ttyUSB7"));
    std::unique_ptr<TPtyPair> Pty = std::make_unique<TPtyPair>();
    TLinkedPty() { QFile::link(Pty->SlavePath(), Link); }
    void Unplug() {
        Pty->CloseMaster();
        QFile::remove(Link);
    }
    void PlugIn() {
        Pty = std::make_unique<TPtyPair>();
        QFile::link(Pty->SlavePath(), Link);
    }
};

} // namespace

class TestExtensions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Off at the first start; between the log's caption and "Süre Göster" at any width,
    // never over a designed control, and none of its widgets among the owned components.
    void barLeavesTheDesignedWindowAlone() {
        TFakePort port;
        TWindowFixture w;
        for (const QString& box : Boxes)
            QVERIFY2(!Button(w, box)->isChecked(), qPrintable(box));
        QVERIFY(!Button(w, Break)->isEnabled());
        for (const char* line : {"CTS", "DSR", "DCD", "RI"})
            QCOMPARE(Lamp(w, line), TLineLamp::NoPort);
        auto* bar = w.Child<QWidget>(QStringLiteral("EklerBar"));
        for (QObject* c : w->Components())
            QVERIFY2(c != bar && !bar->isAncestorOf(qobject_cast<QWidget*>(c)),
                     qPrintable(c->objectName()));

        const QList<QWidget*> designed = {w.Get(QStringLiteral("Label1")),
                                          w.Get(QStringLiteral("CheckBoxSureGoster")),
                                          w.Get(QStringLiteral("CheckBoxYeniSatiraEkle")), w.Log()};
        for (int width : {824, 1280, 640, 400, 150}) {
            w->resize(width, 600);
            QTRY_COMPARE(w->width(), std::max(width, w->minimumWidth()));
            const QRect area = bar->isVisible() ? bar->geometry() : QRect();
            for (QWidget* d : designed)
                QVERIFY2(!area.intersects(d->geometry()),
                         qPrintable(QStringLiteral("%1 at %2").arg(d->objectName()).arg(width)));
            if (width >= 824) {
                QVERIFY(area.left() <= designed[0]->geometry().right() + 8);
                QVERIFY(area.right() >= designed[1]->x() - 8);
                // Everything in it fits at the designed width and wider.
                QVERIFY(Button(w, Kayit)->geometry().right() < area.width());
            }
        }
        // Untouched, the log shows neither time stamps nor sends.
        QVERIFY(port.Open(w));
        QVERIFY(!LogStampsReceived(w, port));
        QVERIFY(!LogShowsSent(w));
    }

    // The section is written by "Kaydet" once something is on, read at the next start, and
    // a file that never had it keeps its designed form. The log obeys the choices.
    void choicesAreKeptInTheirOwnSection() {
        TFakePort port;
        QString dir;
        {
            TWindowFixture w;
            dir = w.Dir.path();
            w.Dir.setAutoRemove(false);
            w.Click(QStringLiteral("Button2"));
            QVERIFY(!FileBytes(dir + QStringLiteral("/Settings.ini")).contains("[Ekler]"));
            Tick(w, Zaman, true);
            Tick(w, Rts, true);
            Tick(w, YenidenBaglan, true);
            w.Click(QStringLiteral("Button2"));
            const QByteArray file = FileBytes(dir + QStringLiteral("/Settings.ini"));
            for (const char* entry :
                 {"[Ekler]", "Zaman=1", "GonderileniGoster=0", "DTR=0", "RTS=1", "YenidenBaglan=1"})
                QVERIFY2(file.contains(entry), entry);
            QVERIFY(port.Open(w));
            QVERIFY(LogStampsReceived(w, port));
            QVERIFY(!LogShowsSent(w));
            Tick(w, Giden, true);
            w.CloseSerialPort();
            w.CloseAndDestroy(); // the close writes it too
        }
        TWindowFixture again([&](const QString& newDir) {
            QFile::copy(dir + QStringLiteral("/Settings.ini"),
                        newDir + QStringLiteral("/Settings.ini"));
        });
        QDir(dir).removeRecursively();
        for (const QString& box : {Zaman, Giden, Rts, YenidenBaglan})
            QVERIFY2(Button(again, box)->isChecked(), qPrintable(box));
        QVERIFY(!Button(again, Dtr)->isChecked());
        QVERIFY(port.Open(again));
        QVERIFY(LogShowsSent(again));
        QVERIFY(LogStampsReceived(again, port));
        // Switched off again, the section stays and says so.
        Tick(again, Zaman, false);
        QVERIFY(!LogStampsReceived(again, port));
        again.Click(QStringLiteral("Button2"));
        QVERIFY(FileBytes(again.Dir.filePath(QStringLiteral("Settings.ini"))).contains("Zaman=0"));
        again.CloseSerialPort();
    }

    // Fast rates follow the designed ones; a stored rate of either kind is selected; the
    // last port is put in the list and selected only while its node is there.
    void fastBaudsAndLastPort_data() {
        QTest::addColumn<QString>("baud");
        QTest::addColumn<bool>("nodeThere");
        QTest::newRow("designed rate, port there") << QStringLiteral("9600") << true;
        QTest::newRow("fast rate, port there") << QStringLiteral("921600") << true;
        QTest::newRow("fastest rate, port gone") << QStringLiteral("4000000") << false;
    }
    void fastBaudsAndLastPort() {
        QFETCH(QString, baud);
        QFETCH(bool, nodeThere);
        TPtyPair pty;
        const QString port = nodeThere ? pty.SlavePath() : QStringLiteral("/nonexistent/ttyUSB0");
        TWindowFixture w([&](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"),
                                      QStringLiteral("[Genel]\r\nBaudrate=%1\r\nTelyolu=%2\r\n")
                                          .arg(baud, port)
                                          .toUtf8());
        });
        auto* bauds = w.Get<QComboBox>(QStringLiteral("ComboBox1"));
        auto* ports = w.Get<QComboBox>(QStringLiteral("ComboBox5"));
        QCOMPARE(bauds->itemText(7), QStringLiteral("115200"));
        QCOMPARE(bauds->itemText(8), QStringLiteral("230400"));
        QCOMPARE(bauds->count(), 18);
        QCOMPARE(bauds->currentText(), baud);
        if (!nodeThere) {
            QCOMPARE(ports->currentIndex(), -1);
            QCOMPARE(ports->count(), 20);
            return;
        }
        QCOMPARE(ports->currentText(), port);
        w.Click(QStringLiteral("Button3"));
        QVERIFY(w->IsSerialPortOpen());
        QCOMPARE(w.Child<TComPort>(QStringLiteral("ComPort1"))->Baud(), baud.toUInt());
    }

    // Every received byte from serial, UDP, TCP and HID reaches the file as it arrived, in
    // arrival order, while the log shows its own form of it.
    void captureTakesEveryTransportInOrder() {
        FakeHid::Reset();
        THidFixture hid;
        hid.AddAll({THidFixtureDevice()});
        TWindowFixture w;
        const QString file = w.Dir.filePath(QStringLiteral("kayit.bin"));
        StartCapture(w, file);
        QVERIFY(FeatureOf<TCapture>(w).File().Running());
        QVERIFY(Button(w, Kayit)->isChecked());
        // The name as far as it fits (the test platform's fonts are wide), whole in the tip.
        auto* status = w.Child<QLabel>(QStringLiteral("KayitDurumu"));
        QCOMPARE(status->toolTip(), file);
        QTRY_VERIFY(status->text().endsWith(QStringLiteral("\n0 bayt")));

        QByteArray expected;
        TPtyPair pty;
        QVERIFY(OpenPortOnPty(w, pty));
        // The device floods from a thread of its own while the window serves its events.
        const QByteArray flood = BytePattern(4 << 20);
        bool written = false;
        std::thread device([&] { written = pty.Write(flood); });
        expected += flood;
        QTRY_VERIFY_WITH_TIMEOUT(CapturedBytes(w) == expected.size(), 60000);
        device.join();
        QVERIFY(written);

        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        const quint16 udpPort = probe.localPort();
        probe.close();
        w.CloseSerialPort();
        w.Choose(QStringLiteral("ComboBox5"), QStringLiteral("Udp"));
        w.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1"));
        w.Type(QStringLiteral("Editport"), QString::number(udpPort));
        w.Click(QStringLiteral("Button3"));
        QUdpSocket peer;
        const QByteArray datagram("\x00udp\xFE\r\n", 7);
        peer.writeDatagram(datagram, QHostAddress::LocalHost, udpPort);
        expected += datagram;
        QTRY_COMPARE(CapturedBytes(w), expected.size());
        w.CloseSerialPort();

        w.Type(QStringLiteral("Editport"), QStringLiteral("0"));
        w.SetChecked(QStringLiteral("CheckBoxTcpServer"), true);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, w->TcpServerPort());
        QVERIFY(client.waitForConnected(5000));
        const QByteArray tcp = BytePattern(100000).mid(3);
        client.write(tcp);
        expected += tcp;
        QTRY_COMPARE(CapturedBytes(w), expected.size());

        w.Click(QStringLiteral("ScanBut"));
        w.Type(QStringLiteral("NumberBox"), QStringLiteral("0"));
        w.Click(QStringLiteral("OpenBut"));
        QVERIFY(FakeHid::IsOpen());
        const QByteArray report("\xF0\xF1\xF2\xF3\xF4", 5);
        QVERIFY(FakeHid::InjectInputReport(0, report));
        expected += report;

        w.Click(Button(w, Kayit));
        QVERIFY(!FeatureOf<TCapture>(w).File().Running());
        QVERIFY(!Button(w, Kayit)->isChecked());
        const QByteArray captured = FileBytes(file);
        QCOMPARE(captured.size(), expected.size());
        QCOMPARE(Sha256(captured), Sha256(expected));
        QVERIFY(w.LastLogLine().startsWith(QStringLiteral("Kayıt bitti: ") + file));
        QVERIFY(w.Dialogs.Messages.isEmpty());
    }

    // An HTTP answer's body is captured as the server sent it, before it is read as text.
    void captureTakesHttpAnswers() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QByteArray body("ok\xFE\x00\r\n", 6);
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            QTcpSocket* s = server.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [s, body] {
                if (!s->readAll().contains("\r\n\r\n"))
                    return;
                s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n"
                         "Connection: close\r\n\r\n" +
                         body);
                s->disconnectFromHost();
            });
        });
        TWindowFixture w;
        const QString file = w.Dir.filePath(QStringLiteral("http.bin"));
        StartCapture(w, file);
        w.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1:%1/").arg(server.serverPort()));
        w.SetChecked(QStringLiteral("CheckBoxHttpRequest"), true);
        w.Type(QStringLiteral("EditXData"), QStringLiteral("istek"));
        w.Click(QStringLiteral("ButtonXGonder"));
        w.Click(Button(w, Kayit));
        QCOMPARE(FileBytes(file), body);
    }

    // A cancelled choice starts nothing; a file that cannot be made, and one that fails
    // while it runs, end in a message.
    void captureFailuresAreShown() {
        TFakePort port;
        TWindowFixture w;
        TCapture& capture = FeatureOf<TCapture>(w);
        StartCapture(w, QString());
        QVERIFY(!capture.File().Running() && !Button(w, Kayit)->isChecked());
        QVERIFY(w.Dialogs.Messages.isEmpty());

        StartCapture(w, w.Dir.filePath(QStringLiteral("no/folder/x.bin")));
        QVERIFY(!Button(w, Kayit)->isChecked());
        QCOMPARE(w.Dialogs.Messages.size(), 1);
        QVERIFY(w.Dialogs.Messages[0].startsWith(QStringLiteral("Kayıt dosyası açılamadı: ")));

        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        StartCapture(w, QStringLiteral("/dev/full"));
        QVERIFY(capture.File().Running());
        QVERIFY(port.Open(w));
        QVERIFY(port.Receive(w, QByteArray(70000, 'x')));
        QTRY_COMPARE(w.Dialogs.Messages.size(), 2);
        QVERIFY(w.Dialogs.Messages[1].startsWith(QStringLiteral("Kayıt durdu: /dev/full")));
        QVERIFY(!capture.File().Running() && !Button(w, Kayit)->isChecked());
        QCOMPARE(w.LastLogLine(), w.Dialogs.Messages[1]);
        w.CloseSerialPort();
    }

    // DTR and RTS: the choice applies at once and again after every opening; the lamps
    // follow the line events; "Break" holds the line for a while; grey without a port.
    void modemLinesOnTheFakeDevice() {
        TFakePort port;
        TWindowFixture w;
        FeatureOf<TModemLines>(w).BreakMs = 40;
        Tick(w, Dtr, true);        // before opening: remembered
        QVERIFY(port.Line->Dtr()); // nothing open yet: the fake's idle state, untouched
        port.Line->SetInputLines(MS_CTS_ON | MS_RLSD_ON);
        QVERIFY(port.Open(w));
        QVERIFY(port.Line->Dtr() && !port.Line->Rts());
        QCOMPARE(Lamp(w, "CTS"), TLineLamp::On);
        QCOMPARE(Lamp(w, "DSR"), TLineLamp::Off);
        QCOMPARE(Lamp(w, "DCD"), TLineLamp::On);
        QCOMPARE(Lamp(w, "RI"), TLineLamp::Off);
        Tick(w, Rts, true);
        QVERIFY(port.Line->Rts());
        Tick(w, Dtr, false);
        QVERIFY(!port.Line->Dtr());

        port.Line->SetInputLines(MS_DSR_ON | MS_RING_ON);
        QTRY_COMPARE(Lamp(w, "DSR"), TLineLamp::On);
        QTRY_COMPARE(Lamp(w, "CTS"), TLineLamp::Off);
        QTRY_COMPARE(Lamp(w, "RI"), TLineLamp::On);
        QCOMPARE(Lamp(w, "DCD"), TLineLamp::Off);

        QAbstractButton* breakButton = Button(w, Break);
        QVERIFY(breakButton->isEnabled());
        w.Click(breakButton);
        QVERIFY(port.Line->Breaking());
        QVERIFY(!breakButton->isEnabled());
        QTRY_VERIFY(!port.Line->Breaking());
        QVERIFY(breakButton->isEnabled());
        QCOMPARE(port.Line->BreakCount(), 1);

        w.CloseSerialPort();
        for (const char* line : {"CTS", "DSR", "DCD", "RI"})
            QCOMPARE(Lamp(w, line), TLineLamp::NoPort);
        QVERIFY(!Button(w, Break)->isEnabled());
        // The next opening clears the lines and puts the choice back.
        w.Click(QStringLiteral("Button3"));
        QVERIFY(!port.Line->Dtr() && port.Line->Rts());
        QVERIFY(w.Dialogs.Messages.isEmpty() && w.Dialogs.Errors.isEmpty());
        w.CloseSerialPort();
    }

    // A port that cannot tell its lines (a pty) leaves the lamps grey, without an error.
    void portWithoutModemLines() {
        TFakePort port;
        TWindowFixture w;
        port.Line->SetHasModemLines(false);
        QVERIFY(port.Open(w));
        for (const char* line : {"CTS", "DSR", "DCD", "RI"})
            QCOMPARE(Lamp(w, line), TLineLamp::NoPort);
        QVERIFY(w.Dialogs.Messages.isEmpty() && w.Dialogs.Errors.isEmpty());
        w.CloseSerialPort();
    }

    // Unplugged and plugged in again under the same name: opened again with the same
    // settings, with a line each way; the user's "Port Kapat" ends the wait.
    void reconnectAfterUnplug() {
        TWindowFixture w;
        TNodeWatcher& watcher = *FeatureOf<TReconnect>(w).Watcher();
        watcher.StayedMs = 60000;
        Tick(w, YenidenBaglan, true);
        TLinkedPty dev;
        w.Choose(QStringLiteral("ComboBox1"), QStringLiteral("57600"));
        QVERIFY(w.OpenSerialPort(dev.Link));

        dev.Unplug();
        QTRY_VERIFY(!w->IsSerialPortOpen());
        QCOMPARE(w.LastLogLine(), QStringLiteral("Yeniden bağlan: %1 bekleniyor").arg(dev.Link));
        QVERIFY(watcher.Watching());
        QVERIFY(w.Enabled(QStringLiteral("Button4"))); // "Port Kapat" ends the wait
        dev.PlugIn();
        QTRY_VERIFY(w->IsSerialPortOpen());
        QCOMPARE(w.LastLogLine(), QStringLiteral("Port yeniden açıldı (%1)").arg(dev.Link));
        QVERIFY(!w.Enabled(QStringLiteral("Button3")) && w.Enabled(QStringLiteral("Button4")));
        QCOMPARE(w.Child<TComPort>(QStringLiteral("ComPort1"))->Baud(), 57600u);
        dev.Pty->Write("\x41\x42");
        QTRY_VERIFY(w.LastLogLine().endsWith(QStringLiteral("41 42 ")));

        // Lost again, then the user closes: nothing is opened when it comes back.
        dev.Unplug();
        QTRY_VERIFY(!w->IsSerialPortOpen());
        QVERIFY(watcher.Watching());
        w.CloseSerialPort();
        QVERIFY(!FeatureOf<TReconnect>(w).Watcher()->Watching());
        dev.PlugIn();
        QCoreApplication::processEvents();
        QVERIFY(!w->IsSerialPortOpen());
        QVERIFY(w.Dialogs.Messages.isEmpty());
    }

    // With the box off an unplug closes the port as designed and nothing waits.
    void noReconnectWhenOff() {
        TWindowFixture w;
        TLinkedPty dev;
        QVERIFY(w.OpenSerialPort(dev.Link));
        dev.Unplug();
        QTRY_VERIFY(!w->IsSerialPortOpen());
        QVERIFY(w.LastLogLine().startsWith(QStringLiteral("Port kapandı")));
        QVERIFY(!FeatureOf<TReconnect>(w).Watcher()->Watching());
    }

    // The designed box stays; a log line before it says why and what to do.
    void openFailuresSayWhy() {
        {
            TFakePort port;
            TWindowFixture w;
            port.Line->FailOpenWith(EACCES);
            QVERIFY(!port.Open(w));
            QCOMPARE(w.Dialogs.Messages, QStringList{QStringLiteral("Hata!, port açılamadı")});
            QVERIFY(w.LastLogLine().startsWith(
                QStringLiteral("Port açılamadı (/dev/fake0): erişim izni yok. ")));
            QVERIFY(w.LastLogLine().contains(QStringLiteral("sudo usermod -aG ")));
        }
        TWindowFixture w;
        QVERIFY(!w.OpenSerialPort(QStringLiteral("/nonexistent/ttyUSB0")));
        QCOMPARE(w.LastLogLine(),
                 QStringLiteral("Port açılamadı (/nonexistent/ttyUSB0): aygıt yok"));

        // Another program holds it: named with its process id.
        TPtyPair pty;
        const int held =
            ::open(QFile::encodeName(pty.SlavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(held >= 0);
        QCOMPARE(flock(held, LOCK_EX | LOCK_NB), 0);
        const bool opened = w.OpenSerialPort(pty.SlavePath());
        ::close(held);
        QVERIFY(!opened);
        QVERIFY2(w.LastLogLine().contains(QStringLiteral("başka bir program kullanıyor (")) &&
                     w.LastLogLine().contains(
                         QStringLiteral("süreç %1").arg(QCoreApplication::applicationPid())),
                 qPrintable(w.LastLogLine()));
        QCOMPARE(w.Dialogs.Messages.size(), 2);
    }

    // "listele": each entry's tool tip says what the device is; ports the user may not
    // open are mentioned once, with the remedy.
    void listeleToolTipsAndDeniedHint() {
        TWindowFixture w;
        TPortListExtras& extras = FeatureOf<TPortListExtras>(w);
        TPtyPair pty;
        TTempDir dev, byId;
        QVERIFY(QFile::link(pty.SlavePath(), dev.filePath(QStringLiteral("ttyUSB9"))));
        QFile locked(dev.filePath(QStringLiteral("ttyUSB4")));
        QVERIFY(locked.open(QIODevice::WriteOnly));
        const QString byIdName = byId.filePath(QStringLiteral("usb-Maker_Board_42-if00-port0"));
        QVERIFY(QFile::link(pty.SlavePath(), byIdName));
        w->SetSerialDeviceFolder(dev.path());
        extras.SerialByIdDir = byId.path();
        extras.AccessProbe = [](const QString& path) {
            return path.endsWith(QStringLiteral("ttyUSB4")) ? EACCES : 0;
        };
        const qsizetype linesBefore = w.Log()->LineCount();
        w.Click(QStringLiteral("Button33"));
        auto* ports = w.Get<QComboBox>(QStringLiteral("ComboBox5"));
        QCOMPARE(ports->count(), 1);
        QCOMPARE(ports->itemData(0, Qt::ToolTipRole).toString(), byIdName);
        QCOMPARE(w.Log()->LineCount(), linesBefore + 1);
        QVERIFY(w.LastLogLine().startsWith(
            QStringLiteral("listele: açma izniniz olmayan seri portlar var (%1): erişim izni yok.")
                .arg(dev.filePath(QStringLiteral("ttyUSB4")))));
        w.Click(QStringLiteral("Button33"));
        QCOMPARE(w.Log()->LineCount(), linesBefore + 1);
    }

    // What the tools still to come listen to: each send with its transport and row, the
    // first reply after a timed send with its time (later replies are no response), and
    // entries of their own in the log's menu after the log's.
    void hostTellsSendsRepliesAndTakesMenuEntries() {
        TFakePort port;
        TWindowFixture w;
        TExtensionHost& host = *w->findChild<TExtensionHost*>();
        QSignalSpy sent(&host, &TExtensionHost::Sent);
        QSignalSpy timed(&host, &TExtensionHost::ResponseTimed);
        QVERIFY(port.Open(w));
        w.Type(QStringLiteral("EditXData"), QStringLiteral("ping"));
        w.Click(QStringLiteral("ButtonXGonder"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0][1].value<TTransport>(), TTransport::Serial);
        QCOMPARE(sent[0][2].toString(), QStringLiteral("ButtonXGonder"));
        QVERIFY(port.Receive(w, "pong"));
        QVERIFY(port.Receive(w, "more"));
        QCOMPARE(timed.size(), 1);
        QVERIFY(timed[0][0].toLongLong() >= 0);
        QCOMPARE(timed[0][1].value<TTransport>(), TTransport::Serial);
        QCOMPARE(timed[0][2].toString(), QStringLiteral("ButtonXGonder"));
        w.CloseSerialPort();

        auto* entry = new QAction(QStringLiteral("Deneme"), &host);
        host.AddLogMenuAction(entry);
        w.ContextMenu(QStringLiteral("Memo1"));
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        QVERIFY2(texts.first() == QStringLiteral("Kopyala") && texts.last() == entry->text(),
                 qPrintable(texts.join(u'|')));
        menu->close();
    }
};

QTEST_MAIN(TestExtensions)
#include "tst_extensions.moc"
