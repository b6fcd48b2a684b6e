// SPDX-License-Identifier: GPL-3.0-or-later
// "Port Ac" / "Port Kapat" on a pty found by "listele", the open failures, a port that goes
// away under the window, "Temizle" and the panel layout actions.

#include "tests/support/FakePort.h"
#include "tests/support/PtyPair.h"
#include "tests/support/WindowFixture.h"
#include "window/Controls.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <termios.h>

namespace {

// A folder of device nodes holding one adapter, ttyUSB9, that is a pty.
struct TDeviceFolder {
    TPtyPair Pty;
    QTemporaryDir Dir;
    QString Path;
    TDeviceFolder() {
        Path = Dir.filePath(QStringLiteral("ttyUSB9"));
        QFile::link(Pty.SlavePath(), Path);
    }
    // The rate the program set on the line.
    speed_t Speed() const {
        termios tio{};
        return tcgetattr(Pty.MasterFd(), &tio) == 0 ? cfgetospeed(&tio) : B0;
    }
};

// "listele" on the device folder: the adapter is listed (it is free), nothing chosen yet.
void ListPorts(const TWindowFixture& w, const TDeviceFolder& dev) {
    w->SetSerialDeviceFolder(dev.Dir.path());
    w.Click(QStringLiteral("Button33"));
    auto* ports = w.Get<QComboBox>(QStringLiteral("ComboBox5"));
    QCOMPARE(ports->count(), 1);
    QCOMPARE(ports->itemText(0), dev.Path);
    QCOMPARE(ports->currentIndex(), -1);
}

void OpenThroughWindow(const TWindowFixture& w, const TDeviceFolder& dev) {
    ListPorts(w, dev);
    w.Choose(QStringLiteral("ComboBox5"), dev.Path);
    w.Choose(QStringLiteral("ComboBox1"), QStringLiteral("115200"));
    w.Click(QStringLiteral("Button3"));
}

void ExpectPortButtons(const TWindowFixture& w, bool open) {
    QCOMPARE(w.Enabled(QStringLiteral("Button3")), !open);
    QCOMPARE(w.Enabled(QStringLiteral("Button4")), open);
}

// A line of the window's own in the log: the fixed line's send with nothing open asks for a
// port.
void SendFixedLine(const TWindowFixture& w, const QString& text) {
    w.Type(QStringLiteral("Edit4"), text);
    w.Click(QStringLiteral("Button9"));
}

const QString AskForAPort = QStringLiteral("Portu, tcp, usb  ya da udp'yi Aç");

} // namespace

class TestPortControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensReceivesAndCloses() {
        TWindowFixture w;
        TDeviceFolder dev;
        OpenThroughWindow(w, dev);
        QVERIFY(w->IsSerialPortOpen());
        ExpectPortButtons(w, true);
        QCOMPARE(dev.Speed(), speed_t(B115200));

        dev.Pty.Write(QByteArray("\x41\xFD\x0D", 3));
        QTRY_COMPARE(w.LastLogLine(), QStringLiteral("41 FD 0D "));

        w.CloseSerialPort();
        QVERIFY(!w->IsSerialPortOpen());
        ExpectPortButtons(w, false);
        // Closed and its lock given back: "listele" finds the adapter free again, and a fresh
        // "Port Ac" on it works.
        ListPorts(w, dev);
        QVERIFY(w.OpenSerialPort(dev.Path));
        dev.Pty.Write("\x42");
        QTRY_COMPARE(w.LastLogLine(), QStringLiteral("41 FD 0D 42 "));
        w.CloseSerialPort();

        // Closed: the fixed line asks for a port to be opened.
        SendFixedLine(w, QStringLiteral("AT"));
        QCOMPARE(w.LastLogLine(), AskForAPort);
        QVERIFY(w.Dialogs.Messages.isEmpty());
    }

    void openFailuresChangeNothing_data() {
        QTest::addColumn<QString>("port");
        QTest::newRow("COM10 needs the long form") << QStringLiteral("COM10");
        QTest::newRow("no such device") << QStringLiteral("/nonexistent/ttyUSB0");
    }
    void openFailuresChangeNothing() {
        QFETCH(QString, port);
        TWindowFixture w;
        QVERIFY(!w.OpenSerialPort(port));
        QCOMPARE(w.Dialogs.Messages, QStringList{QStringLiteral("Hata!, port açılamadı")});
        ExpectPortButtons(w, false);
    }

    void noSelectionEndsInTheErrorBox() {
        TWindowFixture w; // first run: no port selected
        w.Click(QStringLiteral("Button3"));
        QCOMPARE(w.Dialogs.Errors.size(), 1);
        QVERIFY(w.Dialogs.Errors[0].contains(QStringLiteral("index")));
        QVERIFY(!w->IsSerialPortOpen());
    }

    // The fake line, unlike a pty, tells whether the program still holds the device.
    void portThatGoesAwayClosesCleanly() {
        TFakePort fake;
        TWindowFixture w;
        QVERIFY(fake.Open(w));
        fake.Line->Unplug();
        QTRY_VERIFY(!w->IsSerialPortOpen());
        ExpectPortButtons(w, false);
        QVERIFY(w.LastLogLine().startsWith(QStringLiteral("Port kapandı")));
        QVERIFY(!fake.Line->IsOpen());
        w.CloseSerialPort(); // the user may still reach for it: nothing breaks
        QVERIFY(w.Dialogs.Messages.isEmpty());
    }

    // "Port Kapat" with nothing open is out of use; a click on it changes nothing.
    void closingWhatIsNotOpen() {
        TWindowFixture w;
        w.CloseSerialPort();
        QVERIFY(w.Dialogs.Messages.isEmpty());
        QVERIFY(w.Dialogs.Errors.isEmpty());
        ExpectPortButtons(w, false);
    }

    void clearEmptiesTheLog() {
        TWindowFixture w;
        SendFixedLine(w, QStringLiteral("x"));
        QVERIFY(w.Log()->LineCount() > 0);
        w.Click(QStringLiteral("Button6"));
        QCOMPARE(w.Log()->LineCount(), 0);
    }

    void panelsCollapseAndRestore() {
        TWindowFixture w;
        auto* panel1 = w.Get<TPanel>(QStringLiteral("Panel1"));
        auto* panel2 = w.Get<TPanel>(QStringLiteral("Panel2"));
        auto* panel3 = w.Get<TPanel>(QStringLiteral("Panel3"));
        auto* bitBtn1 = w.Get<QPushButton>(QStringLiteral("BitBtn1"));
        const int panel2Height = panel2->height();
        w.Click(bitBtn1);
        QCOMPARE(panel2->height(), 35);
        QCOMPARE(bitBtn1->text(), QStringLiteral("+"));
        w.Click(bitBtn1);
        QCOMPARE(panel2->height(), panel2Height);
        QCOMPARE(bitBtn1->text(), QStringLiteral("-"));

        w.Click(QStringLiteral("BitBtn2"));
        QCOMPARE(panel3->width(), 35);
        w.Click(QStringLiteral("BitBtn2"));
        QCOMPARE(panel3->width(), 419);

        const int border = w->frameGeometry().width() - w->width();
        w->resize(1000 - border, 600);
        QTRY_COMPARE(w->frameGeometry().width(), 1000);
        w.Click(QStringLiteral("BitBtn3"));
        QCOMPARE(panel3->width(), 955);
        w.Click(QStringLiteral("BitBtn3"));
        QCOMPARE(panel3->width(), 419);

        w.DoubleClick(QStringLiteral("Panel2"));
        QCOMPARE(panel1->height(), 100);
        QCOMPARE(w.Get<TSplitterBar>(QStringLiteral("Splitter1"))->y(), 100);
    }

    void panel1RestoresFromDataIni() {
        TWindowFixture w([](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Data.ini"),
                                      "[Durum]\r\npanel1Width=824\r\npanel1Height=200\r\n");
        });
        auto* panel1 = w.Get<TPanel>(QStringLiteral("Panel1"));
        w.DoubleClick(QStringLiteral("Panel2"));
        QCOMPARE(panel1->height(), 100);
        w.DoubleClick(QStringLiteral("Panel1"));
        QCOMPARE(panel1->height(), 200);
    }
};

QTEST_MAIN(TestPortControl)
#include "tst_portcontrol.moc"
