// The real HID library in the running window: on a machine without HID devices the scan
// says so.

#include "hid/HID_Intf.h"
#include "tests/support/WindowFixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

class TestUsbReal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scanWithoutDevices() {
        if (!QDir(QStringLiteral("/sys/class/hidraw"))
                 .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                 .isEmpty())
            QSKIP("this machine has HID devices");
        TWindowFixture w;
        w->ScanBut->click();
        QCOMPARE(w.LogLines(), QStringList({"usb cihaz yok"}));
        QCOMPARE(w->USBDeviceCount, 0);
        QVERIFY(!w->CloseButton->isEnabled());
        QVERIFY(w.Dialogs.Errors.isEmpty());
        // Nothing to open: "usb ac" leaves everything as it is.
        w->NumberBox->setText(QStringLiteral("0"));
        w->OpenBut->click();
        QVERIFY(!w->USBDeviceOpen);
        QCOMPARE(w.LogLines(), QStringList({"usb cihaz yok"}));
    }
};

QTEST_MAIN(TestUsbReal)
#include "tst_usb_real.moc"
