// The tools beside the designed window, driven in the real window: where the bar sits at
// every width, its choices in Settings.ini [Ekler], the capture file fed by every transport,
// the modem lines on the fake device, reconnect on a pty that goes and comes back under its
// link name, and the port list's extras.

#include "hid/HID_Intf.h"
#include "log/LogView.h"
#include "serial/ComPort.h"
#include "serial/NodeWatcher.h"
#include "serial/fake/FakeSerialDevice.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowPort.h"
#include "window/Extensions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

// Every byte value, many times over, in an order that shows reordering.
QByteArray Pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xFF);
    return bytes;
}

// The window's serial port on a fake line at "/dev/fake0".
struct TFakePortWindow {
    std::shared_ptr<TFakeSerialLine> Line = std::make_shared<TFakeSerialLine>();
    TWindowFixture W;
    TFakePortWindow() { InstallFakeSerialLine(Line); }
    ~TFakePortWindow() {
        W->Button4Click(W->Button4);
        InstallFakeSerialLine(nullptr);
    }
    void Open() {
        W->ComboBox5->addItem(QStringLiteral("/dev/fake0"));
        W->ComboBox5->setCurrentIndex(W->ComboBox5->count() - 1);
        W->Button3Click(W->Button3);
    }
    TExtensions& X() { return *W->Extensions; }
    TLineLamp::TState Lamp(TExtensions::TLine line) { return X().Lamps[size_t(line)]->State(); }
};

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
        TWindowFixture w;
        TExtensions& x = *w->Extensions;
        for (QCheckBox* box : {x.Timestamps, x.SentData, x.Dtr, x.Rts, x.Reconnect})
            QVERIFY(!box->isChecked());
        QVERIFY(!w->LogTimestamps && !w->LogSentData);
        QVERIFY(!x.Break->isEnabled());
        for (TLineLamp* lamp : x.Lamps)
            QCOMPARE(lamp->State(), TLineLamp::NoPort);
        for (QObject* c : w->Components())
            QVERIFY2(c != x.Bar && !x.Bar->isAncestorOf(qobject_cast<QWidget*>(c)),
                     qPrintable(c->objectName()));

        const QList<QWidget*> designed = {w->Find<QWidget>(QStringLiteral("Label1")),
                                          w->CheckBoxSureGoster, w->CheckBoxYeniSatiraEkle,
                                          w->Memo1};
        for (int width : {824, 1280, 640, 400, 150}) {
            w->resize(width, 600);
            QTRY_COMPARE(w->width(), std::max(width, w->minimumWidth()));
            const QRect bar = x.Bar->isVisible() ? x.Bar->geometry() : QRect();
            for (QWidget* d : designed)
                QVERIFY2(!bar.intersects(d->geometry()),
                         qPrintable(QStringLiteral("%1 at %2").arg(d->objectName()).arg(width)));
            if (width >= 824) {
                QVERIFY(bar.left() <= designed[0]->geometry().right() + 8);
                QVERIFY(bar.right() >= w->CheckBoxSureGoster->x() - 8);
                // Everything in it fits at the designed width and wider.
                QVERIFY(x.CaptureButton->geometry().right() < bar.width());
            }
        }
    }

    // The section is written by "Kaydet" once something is on, read at the next start, and
    // a file that never had it keeps its designed form.
    void choicesAreKeptInTheirOwnSection() {
        QString dir;
        {
            TWindowFixture w;
            dir = w.Dir.path();
            w.Dir.setAutoRemove(false);
            w->Button2Click(w->Button2);
            QVERIFY(!FileBytes(dir + QStringLiteral("/Settings.ini")).contains("[Ekler]"));
            w->Extensions->Timestamps->setChecked(true);
            w->Extensions->Rts->setChecked(true);
            w->Extensions->Reconnect->setChecked(true);
            QVERIFY(w->LogTimestamps && !w->LogSentData);
            w->Button2Click(w->Button2);
            const QByteArray file = FileBytes(dir + QStringLiteral("/Settings.ini"));
            for (const char* entry :
                 {"[Ekler]", "Zaman=1", "GonderileniGoster=0", "DTR=0", "RTS=1", "YenidenBaglan=1"})
                QVERIFY2(file.contains(entry), entry);
            w->Extensions->SentData->setChecked(true);
            w.CloseAndDestroy(); // the close writes it too
        }
        TWindowFixture again([&](const QString& newDir) {
            QFile::copy(dir + QStringLiteral("/Settings.ini"),
                        newDir + QStringLiteral("/Settings.ini"));
        });
        QDir(dir).removeRecursively();
        TExtensions& x = *again->Extensions;
        QVERIFY(x.Timestamps->isChecked() && x.SentData->isChecked() && x.Rts->isChecked() &&
                x.Reconnect->isChecked());
        QVERIFY(!x.Dtr->isChecked());
        QVERIFY(again->LogTimestamps && again->LogSentData);
        // Switched off again, the section stays and says so.
        x.Timestamps->setChecked(false);
        again->Button2Click(again->Button2);
        QVERIFY(FileBytes(again.Dir.filePath(QStringLiteral("Settings.ini"))).contains("Zaman=0"));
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
        QCOMPARE(w->ComboBox1->itemText(7), QStringLiteral("115200"));
        QCOMPARE(w->ComboBox1->itemText(8), QStringLiteral("230400"));
        QCOMPARE(w->ComboBox1->count(), 18);
        QCOMPARE(w->ComboBox1->currentText(), baud);
        if (!nodeThere) {
            QCOMPARE(w->ComboBox5->currentIndex(), -1);
            QCOMPARE(w->ComboBox5->count(), 20);
            return;
        }
        QCOMPARE(w->ComboBox5->currentText(), port);
        w->Button3Click(w->Button3);
        QVERIFY(w->SerialPortOpen);
        QCOMPARE(w->ComPort1->Baud(), baud.toUInt());
    }

    // Every received byte from serial, UDP, TCP and HID reaches the file as it arrived, in
    // arrival order, while the log shows its own form of it.
    void captureTakesEveryTransportInOrder() {
        TWindowFixture w;
        TExtensions& x = *w->Extensions;
        const QString file = w.Dir.filePath(QStringLiteral("kayit.bin"));
        x.AskCaptureFile = [&] { return file; };
        x.CaptureButton->click();
        QVERIFY(x.Capture.Running());
        QVERIFY(x.CaptureButton->isChecked());
        // The name as far as it fits (the test platform's fonts are wide), whole in the tip.
        QCOMPARE(x.CaptureStatus->toolTip(), file);
        QTRY_VERIFY(x.CaptureStatus->text().endsWith(QStringLiteral("\n0 bayt")));

        QByteArray expected;
        TPtyPair pty;
        QVERIFY(OpenPortOnPty(*w, pty));
        // The device floods from a thread of its own while the window serves its events.
        const QByteArray flood = Pattern(4 << 20);
        bool written = false;
        std::thread device([&] { written = pty.Write(flood); });
        expected += flood;
        QTRY_VERIFY_WITH_TIMEOUT(x.Capture.BytesTaken() == expected.size(), 60000);
        device.join();
        QVERIFY(written);

        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        const quint16 udpPort = probe.localPort();
        probe.close();
        w->Button4Click(w->Button4);
        w->ComboBox5->setCurrentIndex(w->ComboBox5->findText(QStringLiteral("Udp")));
        w->EditIP->setText(QStringLiteral("127.0.0.1"));
        w->Editport->setText(QString::number(udpPort));
        w->Button3Click(w->Button3);
        QUdpSocket peer;
        const QByteArray datagram("\x00udp\xFE\r\n", 7);
        peer.writeDatagram(datagram, QHostAddress::LocalHost, udpPort);
        expected += datagram;
        QTRY_COMPARE(x.Capture.BytesTaken(), expected.size());
        w->Button4Click(w->Button4);

        w->Editport->setText(QStringLiteral("0"));
        w->CheckBoxTcpServer->setChecked(true);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, w->ServerSocket1->serverPort());
        QVERIFY(client.waitForConnected(5000));
        const QByteArray tcp = Pattern(100000).mid(3);
        client.write(tcp);
        expected += tcp;
        QTRY_COMPARE(x.Capture.BytesTaken(), expected.size());

        THIDReport report{};
        report.ReportID = 0;
        for (uint8_t i = 0; i < 5; ++i)
            report.Data[i] = uint8_t(0xF0 + i);
        w->HIDReceiveCallBack(report, 5);
        expected += QByteArray(reinterpret_cast<const char*>(report.Data), 5);

        x.CaptureButton->click();
        QVERIFY(!x.Capture.Running());
        QVERIFY(!x.CaptureButton->isChecked());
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
        TExtensions& x = *w->Extensions;
        const QString file = w.Dir.filePath(QStringLiteral("http.bin"));
        x.AskCaptureFile = [&] { return file; };
        x.CaptureButton->click();
        w->SendHttpRequest(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()),
                           QStringLiteral("istek"));
        x.CaptureButton->click();
        QCOMPARE(FileBytes(file), body);
    }

    // A cancelled choice starts nothing; a file that cannot be made, and one that fails
    // while it runs, end in a message.
    void captureFailuresAreShown() {
        TWindowFixture w;
        TExtensions& x = *w->Extensions;
        x.AskCaptureFile = [] { return QString(); };
        x.CaptureButton->click();
        QVERIFY(!x.Capture.Running() && !x.CaptureButton->isChecked());
        QVERIFY(w.Dialogs.Messages.isEmpty());

        x.AskCaptureFile = [&] { return w.Dir.filePath(QStringLiteral("no/folder/x.bin")); };
        x.CaptureButton->click();
        QVERIFY(!x.CaptureButton->isChecked());
        QCOMPARE(w.Dialogs.Messages.size(), 1);
        QVERIFY(w.Dialogs.Messages[0].startsWith(QStringLiteral("Kayıt dosyası açılamadı: ")));

        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        x.AskCaptureFile = [] { return QStringLiteral("/dev/full"); };
        x.CaptureButton->click();
        QVERIFY(x.Capture.Running());
        w->ShowReceived(QByteArray(70000, 'x'), TByteRule::Ansi);
        QTRY_COMPARE(w.Dialogs.Messages.size(), 2);
        QVERIFY(w.Dialogs.Messages[1].startsWith(QStringLiteral("Kayıt durdu: /dev/full")));
        QVERIFY(!x.Capture.Running() && !x.CaptureButton->isChecked());
        QCOMPARE(w.LastLogLine(), w.Dialogs.Messages[1]);
    }

    // DTR and RTS: the choice applies at once and again after every opening; the lamps
    // follow the line events; "Break" holds the line for a while; grey without a port.
    void modemLinesOnTheFakeDevice() {
        TFakePortWindow f;
        TExtensions& x = f.X();
        x.BreakMs = 40;
        x.Dtr->setChecked(true); // before opening: remembered
        QVERIFY(f.Line->Dtr());  // nothing open yet: the fake's idle state, untouched
        f.Line->SetInputLines(MS_CTS_ON | MS_RLSD_ON);
        f.Open();
        QVERIFY(f.W->SerialPortOpen);
        QVERIFY(f.Line->Dtr() && !f.Line->Rts());
        QCOMPARE(f.Lamp(TExtensions::CTS), TLineLamp::On);
        QCOMPARE(f.Lamp(TExtensions::DSR), TLineLamp::Off);
        QCOMPARE(f.Lamp(TExtensions::DCD), TLineLamp::On);
        QCOMPARE(f.Lamp(TExtensions::RI), TLineLamp::Off);
        x.Rts->setChecked(true);
        QVERIFY(f.Line->Rts());
        x.Dtr->setChecked(false);
        QVERIFY(!f.Line->Dtr());

        f.Line->SetInputLines(MS_DSR_ON | MS_RING_ON);
        QTRY_COMPARE(f.Lamp(TExtensions::DSR), TLineLamp::On);
        QTRY_COMPARE(f.Lamp(TExtensions::CTS), TLineLamp::Off);
        QTRY_COMPARE(f.Lamp(TExtensions::RI), TLineLamp::On);
        QCOMPARE(f.Lamp(TExtensions::DCD), TLineLamp::Off);

        QVERIFY(x.Break->isEnabled());
        x.Break->click();
        QVERIFY(f.Line->Breaking());
        QVERIFY(!x.Break->isEnabled());
        QTRY_VERIFY(!f.Line->Breaking());
        QVERIFY(x.Break->isEnabled());
        QCOMPARE(f.Line->BreakCount(), 1);

        f.W->Button4Click(f.W->Button4);
        for (TLineLamp* lamp : x.Lamps)
            QCOMPARE(lamp->State(), TLineLamp::NoPort);
        QVERIFY(!x.Break->isEnabled());
        // The next opening clears the lines and puts the choice back.
        f.W->Button3Click(f.W->Button3);
        QVERIFY(!f.Line->Dtr() && f.Line->Rts());
        QVERIFY(f.W.Dialogs.Messages.isEmpty() && f.W.Dialogs.Errors.isEmpty());
    }

    // A port that cannot tell its lines (a pty) leaves the lamps grey, without an error.
    void portWithoutModemLines() {
        TFakePortWindow f;
        f.Line->SetHasModemLines(false);
        f.Open();
        QVERIFY(f.W->SerialPortOpen);
        for (TLineLamp* lamp : f.X().Lamps)
            QCOMPARE(lamp->State(), TLineLamp::NoPort);
        QVERIFY(f.W.Dialogs.Messages.isEmpty() && f.W.Dialogs.Errors.isEmpty());
    }

    // Unplugged and plugged in again under the same name: opened again with the same
    // settings, with a line each way; the user's "Port Kapat" ends the wait.
    void reconnectAfterUnplug() {
        TWindowFixture w;
        TExtensions& x = *w->Extensions;
        x.Watcher->StayedMs = 60000;
        x.Reconnect->setChecked(true);
        TLinkedPty dev;
        w->ComboBox5->addItem(dev.Link);
        w->ComboBox5->setCurrentIndex(w->ComboBox5->count() - 1);
        w->ComboBox1->setCurrentText(QStringLiteral("57600"));
        w->Button3Click(w->Button3);
        QVERIFY(w->SerialPortOpen);

        dev.Unplug();
        QTRY_VERIFY(!w->SerialPortOpen);
        QCOMPARE(w.LastLogLine(), QStringLiteral("Yeniden bağlan: %1 bekleniyor").arg(dev.Link));
        QVERIFY(x.Watcher->Watching());
        QVERIFY(w->Button4->isEnabled()); // "Port Kapat" ends the wait
        dev.PlugIn();
        QTRY_VERIFY(w->SerialPortOpen);
        QCOMPARE(w.LastLogLine(), QStringLiteral("Port yeniden açıldı (%1)").arg(dev.Link));
        QVERIFY(!w->Button3->isEnabled() && w->Button4->isEnabled());
        QCOMPARE(w->ComPort1->Baud(), 57600u);
        dev.Pty->Write("\x41\x42");
        QTRY_VERIFY(w.LastLogLine().endsWith(QStringLiteral("41 42 ")));

        // Lost again, then the user closes: nothing is opened when it comes back.
        dev.Unplug();
        QTRY_VERIFY(!w->SerialPortOpen);
        QVERIFY(x.Watcher->Watching());
        w->Button4->click();
        QVERIFY(!x.Watcher->Watching());
        dev.PlugIn();
        QCoreApplication::processEvents();
        QVERIFY(!w->SerialPortOpen);
        QVERIFY(w.Dialogs.Messages.isEmpty());
    }

    // With the box off an unplug closes the port as designed and nothing waits.
    void noReconnectWhenOff() {
        TWindowFixture w;
        TLinkedPty dev;
        w->ComboBox5->addItem(dev.Link);
        w->ComboBox5->setCurrentIndex(w->ComboBox5->count() - 1);
        w->Button3Click(w->Button3);
        QVERIFY(w->SerialPortOpen);
        dev.Unplug();
        QTRY_VERIFY(!w->SerialPortOpen);
        QVERIFY(w.LastLogLine().startsWith(QStringLiteral("Port kapandı")));
        QVERIFY(!w->Extensions->Watcher->Watching());
    }

    // The designed box stays; a log line before it says why and what to do.
    void openFailuresSayWhy() {
        {
            TFakePortWindow f;
            f.Line->FailOpenWith(EACCES);
            f.Open();
            QCOMPARE(f.W.Dialogs.Messages, QStringList{QStringLiteral("Hata!, port açılamadı")});
            QVERIFY(f.W.LastLogLine().startsWith(
                QStringLiteral("Port açılamadı (/dev/fake0): erişim izni yok. ")));
            QVERIFY(f.W.LastLogLine().contains(QStringLiteral("sudo usermod -aG ")));
        }
        TWindowFixture w;
        w->ComboBox5->addItem(QStringLiteral("/nonexistent/ttyUSB0"));
        w->ComboBox5->setCurrentIndex(w->ComboBox5->count() - 1);
        w->Button3Click(w->Button3);
        QCOMPARE(w.LastLogLine(),
                 QStringLiteral("Port açılamadı (/nonexistent/ttyUSB0): aygıt yok"));

        // Another program holds it: named with its process id.
        TPtyPair pty;
        const int held =
            ::open(QFile::encodeName(pty.SlavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(held >= 0);
        QCOMPARE(flock(held, LOCK_EX | LOCK_NB), 0);
        w->ComboBox5->addItem(pty.SlavePath());
        w->ComboBox5->setCurrentIndex(w->ComboBox5->count() - 1);
        w->Button3Click(w->Button3);
        ::close(held);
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
        TExtensions& x = *w->Extensions;
        TPtyPair pty;
        TTempDir dev, byId;
        QVERIFY(QFile::link(pty.SlavePath(), dev.filePath(QStringLiteral("ttyUSB9"))));
        QFile locked(dev.filePath(QStringLiteral("ttyUSB4")));
        QVERIFY(locked.open(QIODevice::WriteOnly));
        const QString byIdName = byId.filePath(QStringLiteral("usb-Maker_Board_42-if00-port0"));
        QVERIFY(QFile::link(pty.SlavePath(), byIdName));
        w->SerialDeviceDir = dev.path();
        x.SerialByIdDir = byId.path();
        x.AccessProbe = [](const QString& path) {
            return path.endsWith(QStringLiteral("ttyUSB4")) ? EACCES : 0;
        };
        const qsizetype linesBefore = w->Memo1->LineCount();
        w->Button33Click(w->Button33);
        QCOMPARE(w->ComboBox5->count(), 1);
        QCOMPARE(w->ComboBox5->itemData(0, Qt::ToolTipRole).toString(), byIdName);
        QCOMPARE(w->Memo1->LineCount(), linesBefore + 1);
        QVERIFY(w.LastLogLine().startsWith(
            QStringLiteral("listele: açma izniniz olmayan seri portlar var (%1): erişim izni yok.")
                .arg(dev.filePath(QStringLiteral("ttyUSB4")))));
        w->Button33Click(w->Button33);
        QCOMPARE(w->Memo1->LineCount(), linesBefore + 1);
    }
};

QTEST_MAIN(TestExtensions)
#include "tst_extensions.moc"
