// "Port Ac" / "Port Kapat" on a pty found by "listele", the open failures, a port that goes
// away under the window, "Temizle" and the panel layout actions.

#include "serial/ComPort.h"
#include "tests/support/PtyPair.h"
#include "tests/support/WindowFixture.h"
#include "window/Controls.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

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
};

void OpenThroughWindow(TWindowFixture& w, TDeviceFolder& dev) {
    w->SerialDeviceDir = dev.Dir.path();
    w->Button33Click(w->Button33);
    QCOMPARE(w->ComboBox5->count(), 1);
    QCOMPARE(w->ComboBox5->currentIndex(), -1);
    w->ComboBox5->setCurrentIndex(0);
    w->ComboBox1->setCurrentText(QStringLiteral("115200"));
    w->Button3Click(w->Button3);
}

} // namespace

class TestPortControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensReceivesAndCloses() {
        TWindowFixture w;
        TDeviceFolder dev;
        OpenThroughWindow(w, dev);
        QVERIFY(w->SerialPortOpen);
        QVERIFY(!w->Button3->isEnabled());
        QVERIFY(w->Button4->isEnabled());
        QCOMPARE(w->ComPort1->Port(), dev.Path);
        QCOMPARE(w->ComPort1->Baud(), 115200u);

        dev.Pty.Write(QByteArray("\x41\xFD\x0D", 3));
        QTRY_COMPARE(w.LastLogLine(), QStringLiteral("41 FD 0D "));

        TComPort* before = w->ComPort1;
        w->Button4Click(w->Button4);
        QVERIFY(!w->SerialPortOpen);
        QVERIFY(w->Button3->isEnabled());
        QVERIFY(!w->Button4->isEnabled());
        QVERIFY(w->ComPort1 != before);
        QVERIFY(!w->ComPort1->IsOpen());
        // Closed: the fixed line asks for a port to be opened.
        w->Edit4->setText(QStringLiteral("AT"));
        w->Button9Click(w->Button9);
        QCOMPARE(w.LastLogLine(), QStringLiteral("Portu, tcp, usb  ya da udp'yi Aç"));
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
        w->ComboBox5->addItem(port);
        w->ComboBox5->setCurrentIndex(w->ComboBox5->count() - 1);
        w->Button3Click(w->Button3);
        QCOMPARE(w.Dialogs.Messages, QStringList{QStringLiteral("Hata!, port açılamadı")});
        QVERIFY(!w->SerialPortOpen);
        QVERIFY(w->Button3->isEnabled());
        QVERIFY(!w->Button4->isEnabled());
    }

    void noSelectionEndsInTheErrorBox() {
        TWindowFixture w; // first run: no port selected
        Guarded([&] { w->Button3Click(w->Button3); });
        QCOMPARE(w.Dialogs.Errors.size(), 1);
        QVERIFY(w.Dialogs.Errors[0].contains(QStringLiteral("index")));
        QVERIFY(!w->SerialPortOpen);
    }

    void portThatGoesAwayClosesCleanly() {
        TWindowFixture w;
        TDeviceFolder dev;
        OpenThroughWindow(w, dev);
        QVERIFY(w->SerialPortOpen);
        dev.Pty.CloseMaster(); // the adapter is unplugged
        QTRY_VERIFY(!w->SerialPortOpen);
        QVERIFY(w->Button3->isEnabled());
        QVERIFY(!w->Button4->isEnabled());
        QVERIFY(w.LastLogLine().startsWith(QStringLiteral("Port kapandı")));
        QVERIFY(!w->ComPort1->IsOpen());
        w->Button4Click(w->Button4); // the user may still press it: nothing breaks
        QVERIFY(w.Dialogs.Messages.isEmpty());
    }

    void closingWhatIsNotOpen() {
        TWindowFixture w;
        TComPort* before = w->ComPort1;
        w->Button4Click(w->Button4);
        QVERIFY(w.Dialogs.Messages.isEmpty());
        QVERIFY(w->Button3->isEnabled());
        QVERIFY(!w->Button4->isEnabled());
        QVERIFY(w->ComPort1 != before);
    }

    void clearEmptiesTheLog() {
        TWindowFixture w;
        w->Memo1->AddLine(QStringLiteral("x"));
        w->Button6Click(w->Button6);
        QCOMPARE(w->Memo1->LineCount(), 0);
    }

    void panelsCollapseAndRestore() {
        TWindowFixture w;
        const int panel2 = w->Panel2->height();
        w->BitBtn1Click(w->BitBtn1);
        QCOMPARE(w->Panel2->height(), 35);
        QCOMPARE(w->BitBtn1->text(), QStringLiteral("+"));
        w->BitBtn1Click(w->BitBtn1);
        QCOMPARE(w->Panel2->height(), panel2);
        QCOMPARE(w->BitBtn1->text(), QStringLiteral("-"));

        w->BitBtn2Click(w->BitBtn2);
        QCOMPARE(w->Panel3->width(), 35);
        w->BitBtn2Click(w->BitBtn2);
        QCOMPARE(w->Panel3->width(), 419);

        const int border = w->frameGeometry().width() - w->width();
        w->resize(1000 - border, 600);
        QTRY_COMPARE(w->frameGeometry().width(), 1000);
        w->BitBtn3Click(w->BitBtn3);
        QCOMPARE(w->Panel3->width(), 955);
        w->BitBtn3Click(w->BitBtn3);
        QCOMPARE(w->Panel3->width(), 419);

        w->Panel2DblClick(w->Panel2);
        QCOMPARE(w->Panel1->height(), 100);
        QCOMPARE(w->Splitter1->y(), 100);
    }

    void panel1RestoresFromDataIni() {
        TWindowFixture w([](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Data.ini"),
                                      "[Durum]\r\npanel1Width=824\r\npanel1Height=200\r\n");
        });
        w->Panel2DblClick(w->Panel2);
        QCOMPARE(w->Panel1->height(), 100);
        w->Panel1DblClick(w->Panel1);
        QCOMPARE(w->Panel1->height(), 200);
    }
};

QTEST_MAIN(TestPortControl)
#include "tst_portcontrol.moc"
