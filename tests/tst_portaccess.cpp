// SPDX-License-Identifier: GPL-3.0-or-later
// Why a port cannot be opened, in the user's words; who holds a port; what a device is
// (tool tips) and which ports this user may not open; and waiting for a device node to
// come back under its name.

#include "serial/NodeWatcher.h"
#include "serial/PortAccess.h"
#include "serial/PortDiscovery.h"
#include "serial/SerialDeviceInfo.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

class TestPortAccess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openFailureLines_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral("Port açılamadı (/dev/ttyUSB0): ");
        QTest::newRow("no rights: the group and the command")
            << int(EACCES)
            << head + QStringLiteral("erişim izni yok. dialout grubuna katılın: sudo usermod -aG "
                                     "dialout $USER, sonra oturumu kapatıp yeniden açın");
        QTest::newRow("locked by another program, with its name and id")
            << int(EWOULDBLOCK)
            << head + QStringLiteral("başka bir program kullanıyor (minicom, süreç 4242)");
        QTest::newRow("busy device") << int(EBUSY)
                                     << head + QStringLiteral("başka bir program kullanıyor "
                                                              "(minicom, süreç 4242)");
        QTest::newRow("no node") << int(ENOENT) << head + QStringLiteral("aygıt yok");
        QTest::newRow("node without a device") << int(ENXIO) << head + QStringLiteral("aygıt yok");
        QTest::newRow("anything else: the system's text")
            << int(EIO) << head + QString::fromLocal8Bit(strerror(EIO));
    }
    void openFailureLines() {
        QFETCH(int, error);
        QFETCH(QString, expected);
        // The node does not exist here, so its group is the usual one.
        QCOMPARE(OpenFailureLine(QStringLiteral("/dev/ttyUSB0"),
                                 QStringLiteral("/nonexistent/ttyUSB0"), error,
                                 {{QStringLiteral("minicom"), 4242}}),
                 expected);
    }

    void inUseWithoutKnownHolder() {
        QCOMPARE(OpenFailureLine(QStringLiteral("COM3"), QStringLiteral("/dev/ttyS2"), EBUSY),
                 QStringLiteral("Port açılamadı (COM3): başka bir program kullanıyor"));
    }

    // The holder is found through /proc by the node it has open, even through a link.
    void holdersOfAPort() {
        TPtyPair pty;
        QVERIFY(pty.IsValid());
        TTempDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyUSB3"));
        QVERIFY(QFile::link(pty.SlavePath(), link));
        const int fd = ::open(QFile::encodeName(pty.SlavePath()).constData(), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
        const auto holders = PortHolders(link);
        ::close(fd);
        const TPortHolder self{QString(), QCoreApplication::applicationPid()};
        QVERIFY(std::any_of(holders.begin(), holders.end(), [&](const TPortHolder& h) {
            return h.Pid == self.Pid && !h.Program.isEmpty();
        }));
        QVERIFY(PortHolders(dir.filePath(QStringLiteral("missing"))).empty());
    }

    void deviceDescriptions_data() {
        QTest::addColumn<QStringList>("identity"); // vendor, product, vid, pid, serial
        QTest::addColumn<QStringList>("byId");
        QTest::addColumn<QString>("expected");
        const QString byId =
            QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0");
        QTest::newRow("USB adapter with by-id name")
            << QStringList{"FTDI", "FT232R USB UART", "0403", "6001", "A50285BI"}
            << QStringList{byId}
            << QStringLiteral("FTDI FT232R USB UART (0403:6001), seri no A50285BI\n") + byId;
        QTest::newRow("no serial number, no by-id")
            << QStringList{"QinHeng Electronics", "CH340 serial converter", "1a86", "7523", ""}
            << QStringList{}
            << QStringLiteral("QinHeng Electronics CH340 serial converter (1a86:7523)");
        QTest::newRow("nothing known")
            << QStringList{"", "", "", "", ""} << QStringList{} << QString();
    }
    void deviceDescriptions() {
        QFETCH(QStringList, identity);
        QFETCH(QStringList, byId);
        QFETCH(QString, expected);
        const TUsbIdentity id{identity[0], identity[1], identity[2], identity[3], identity[4]};
        QCOMPARE(DeviceDescription(id, byId), expected);
    }

    // The by-id names are the links that lead to the same node; a pty is no USB device.
    void byIdNamesOfANode() {
        TPtyPair a, b;
        TTempDir byId;
        const QString aName = byId.filePath(QStringLiteral("usb-Maker_Board_0001-if00"));
        QVERIFY(QFile::link(a.SlavePath(), aName));
        QVERIFY(QFile::link(b.SlavePath(), byId.filePath(QStringLiteral("usb-Other-if00"))));
        TTempDir dev;
        const QString port = dev.filePath(QStringLiteral("ttyACM0"));
        QVERIFY(QFile::link(a.SlavePath(), port));
        QCOMPARE(ByIdNames(port, byId.path()), QStringList{aName});
        QVERIFY(ByIdNames(port, byId.filePath(QStringLiteral("gone"))).isEmpty());
        QVERIFY(UsbIdentity(port).IsEmpty());
    }

    // Ports the user may not open are found without opening them; the console never counts.
    void deniedPorts() {
        TTempDir dev, sys;
        for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyACM2", "video0"}) {
            QFile f(dev.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The console is a pty here, reached through a port-like link: its kernel name counts.
        TPtyPair console;
        QVERIFY(QFile::link(console.SlavePath(), dev.filePath(QStringLiteral("ttyACM5"))));
        QDir(sys.path()).mkpath(QStringLiteral("console"));
        QFile active(sys.filePath(QStringLiteral("console/active")));
        QVERIFY(active.open(QIODevice::WriteOnly));
        active.write(QFileInfo(console.SlavePath()).fileName().toLatin1() + "\n");
        active.close();
        const auto probe = [](const QString& path) {
            return path.endsWith(QStringLiteral("ttyUSB1")) ? 0 : EACCES;
        };
        QStringList denied;
        ListDeniedComPorts(&denied, dev.path(), sys.path(), probe);
        QCOMPARE(denied, (QStringList{dev.filePath(QStringLiteral("ttyACM2")),
                                      dev.filePath(QStringLiteral("ttyUSB0"))}));
        QCOMPARE(DeniedPortsLine(denied, QStringLiteral("uucp")),
                 QStringLiteral("listele: açma izniniz olmayan seri portlar var (%1, %2): erişim "
                                "izni yok. uucp grubuna katılın: sudo usermod -aG uucp $USER, "
                                "sonra oturumu kapatıp yeniden açın")
                     .arg(denied[0], denied[1]));
    }

    // A link that goes away and is made again, to a new pty, under the same name.
    void nodeComesBackUnderItsName() {
        TTempDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyV0"));
        auto first = std::make_unique<TPtyPair>();
        QVERIFY(QFile::link(first->SlavePath(), link));
        TNodeWatcher watcher;
        watcher.StayedMs = 60000;
        QSignalSpy appeared(&watcher, &TNodeWatcher::Appeared);
        watcher.Watch(link);
        QVERIFY(watcher.Watching());
        first.reset();
        QVERIFY(QFile::remove(link));
        QCoreApplication::processEvents(); // the removal is seen: nothing there, no signal
        QCOMPARE(appeared.size(), 0);
        TPtyPair second;
        QVERIFY(QFile::link(second.SlavePath(), link));
        QTRY_COMPARE(appeared.size(), 1);
        QVERIFY(!watcher.Watching());
    }

    // Its folder may go too (as /dev/serial/by-id does with the last device).
    void folderThatComesBackToo() {
        TTempDir dir;
        const QString link = dir.filePath(QStringLiteral("by-id/usb-x"));
        TNodeWatcher watcher;
        watcher.StayedMs = 60000;
        QSignalSpy appeared(&watcher, &TNodeWatcher::Appeared);
        watcher.Watch(link);
        TPtyPair pty;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("by-id")));
        QVERIFY(QFile::link(pty.SlavePath(), link));
        QTRY_COMPARE(appeared.size(), 1);
    }

    // A node that never went away is tried again after a while.
    void nodeThatStays() {
        TPtyPair pty;
        TNodeWatcher watcher;
        watcher.StayedMs = 20;
        QSignalSpy appeared(&watcher, &TNodeWatcher::Appeared);
        watcher.Watch(pty.SlavePath());
        QTRY_COMPARE(appeared.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPortAccess)
#include "tst_portaccess.moc"
