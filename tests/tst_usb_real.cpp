// SPDX-License-Identifier: GPL-3.0-or-later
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
        w.Click(QStringLiteral("ScanBut"));
        QCOMPARE(w.LogLines(), QStringList({"usb cihaz yok"}));
        QVERIFY(!w.Enabled(QStringLiteral("CloseButton")));
        QVERIFY(w.Dialogs.Errors.isEmpty());
        // Nothing to open: "usb ac" leaves everything as it is.
        w.Type(QStringLiteral("NumberBox"), QStringLiteral("0"));
        w.Click(QStringLiteral("OpenBut"));
        QVERIFY(!w->IsUSBDeviceOpen());
        QCOMPARE(w.LogLines(), QStringList({"usb cihaz yok"}));
    }
};

QTEST_MAIN(TestUsbReal)
#include "tst_usb_real.moc"
