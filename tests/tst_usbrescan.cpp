// SPDX-License-Identifier: GPL-3.0-or-later
// A device plugged in or out lists the devices again. What another transport brought into
// the log stays there; the user's own "Usb Tara" clears the log as designed.

#include "hid/fake/FakeHid.h"
#include "hid/fake/HidFixture.h"
#include "tests/support/WindowFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

const QString Rule(40, u'-');

THidFixtureDevice Device(const QString& manufacturer, const QString& product) {
    THidFixtureDevice d;
    d.Manufacturer(manufacturer);
    d.Product(product);
    return d;
}

quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

class TestUsbRescan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { FakeHid::Reset(); }

    void deviceChangeKeepsAnotherTransportsData() {
        THidFixture hid;
        hid.Add(Device(QStringLiteral("A"), QStringLiteral("Kart")));
        TWindowFixture w;
        const quint16 port = FreePort();
        auto* editPort = w->findChild<QLineEdit*>(QStringLiteral("Editport"));
        editPort->clear();
        QTest::keyClicks(editPort, QString::number(port));
        w->findChild<QCheckBox*>(QStringLiteral("CheckBoxTcpServer"))->click();
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(peer.waitForConnected(5000));
        peer.write("olcum 42");
        // Shown as hex by default: "olcum 42" arrives as 6F 6C 63 75 6D 20 34 32.
        QTRY_VERIFY(w.LogLines().join(u'\n').contains(QStringLiteral("6F 6C 63 75 6D 20 34 32")));
        const QStringList received = w.LogLines();

        hid.Add(Device(QStringLiteral("B"), QStringLiteral("Röle")));
        QVERIFY(FakeHid::InjectDeviceChange());
        const QStringList list{"2 cihaz bulundu", Rule, "0, A, Kart", QStringLiteral("1, B, Röle"),
                               Rule};
        QCOMPARE(w.LogLines(), received + list);

        w->findChild<QPushButton*>(QStringLiteral("ScanBut"))->click();
        QCOMPARE(w.LogLines(), list);
        // Nothing else came since: a device change clears the log again, as designed.
        QVERIFY(FakeHid::InjectDeviceChange());
        QCOMPARE(w.LogLines(), list);
    }
};

QTEST_MAIN(TestUsbRescan)
#include "tst_usbrescan.moc"
