// SPDX-License-Identifier: GPL-3.0-or-later
// Port discovery on folders of device nodes that the test makes: symlinks with serial
// port names that lead to pty slaves, next to names that are no serial port. The machine's
// own ports are never looked at.

#include "serial/ComPort.h"
#include "serial/PortDiscovery.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <deque>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A folder of serial port names, each a symlink to a pty slave of its own.
class TPortFolder {
public:
    TPortFolder() { QVERIFY(FDir.isValid()); }

    QString Path() const { return FDir.path(); }
    QString PathOf(const QString& name) const { return FDir.filePath(name); }

    void AddPort(const QString& name) {
        FPtys.emplace_back();
        QVERIFY(FPtys.back().IsValid());
        LinkTo(name, FPtys.back().SlavePath());
    }
    void LinkTo(const QString& name, const QString& target) const {
        QVERIFY(QFile::link(target, PathOf(name)));
    }
    void AddPlainFile(const QString& name) const {
        QFile file(PathOf(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QStringList Paths(const QStringList& names) const {
        QStringList paths;
        for (const QString& name : names)
            paths << PathOf(name);
        return paths;
    }

private:
    TTempDir FDir;
    std::deque<TPtyPair> FPtys;
};

// Another program holding a port: its descriptor with the lock taken.
class THeldPort {
public:
    explicit THeldPort(const QString& path)
        : FFd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        QVERIFY(FFd >= 0);
        QCOMPARE(flock(FFd, LOCK_EX | LOCK_NB), 0);
    }
    ~THeldPort() { ::close(FFd); }

private:
    int FFd;
};

// A stand-in for the kernel's tty class folder.
class TSysFolder {
public:
    TSysFolder() { QVERIFY(FDir.isValid()); }
    QString Path() const { return FDir.path(); }
    void Write(const QString& relative, const QByteArray& text) const {
        QVERIFY(QDir(FDir.path()).mkpath(QFileInfo(relative).path()));
        QFile file(FDir.filePath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private:
    TTempDir FDir;
};

} // namespace

class TestListComPorts : public QObject {
    Q_OBJECT

private slots:
    void listsFreePortsInNaturalOrder();
    void leavesOutThePortThisProgramHasOpen();
    void neverOpensConsoleOrPortsWithoutUart();
};

void TestListComPorts::listsFreePortsInNaturalOrder() {
    TPortFolder dev;
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM1", "rfcomm0", "ttyUSB3", "ttyUSB0",
                             "ttyUSBx", "console", "ttyUSB04"})
        dev.AddPort(QString::fromLatin1(name));
    dev.LinkTo(QStringLiteral("ttyUSB7"), QStringLiteral("/nonexistent/pts/99"));
    dev.AddPlainFile(QStringLiteral("ttyUSB8"));
    THeldPort held(dev.PathOf(QStringLiteral("ttyUSB3")));

    const QStringList expected =
        dev.Paths({"rfcomm0", "ttyACM1", "ttyUSB0", "ttyUSB2", "ttyUSB04", "ttyUSB10"});
    QStringList ports{QStringLiteral("kept")};
    ListComPorts(&ports, dev.Path(), QStringLiteral("/nonexistent"));
    QCOMPARE(ports, QStringList{"kept"} + expected);

    // Listing again finds the same ports: probing released them.
    QStringList again;
    ListComPorts(&again, dev.Path(), QStringLiteral("/nonexistent"));
    QCOMPARE(again, expected);

    ListComPorts(nullptr, dev.Path());
}

void TestListComPorts::leavesOutThePortThisProgramHasOpen() {
    TPortFolder dev;
    dev.AddPort(QStringLiteral("ttyUSB0"));
    dev.AddPort(QStringLiteral("ttyUSB1"));
    TComPort port;
    port.SetPort(dev.PathOf(QStringLiteral("ttyUSB1")));
    port.Open();
    QStringList ports;
    ListComPorts(&ports, dev.Path(), QStringLiteral("/nonexistent"));
    QCOMPARE(ports, dev.Paths({"ttyUSB0"}));
    QVERIFY(port.IsOpen());

    port.Close();
    ports.clear();
    ListComPorts(&ports, dev.Path(), QStringLiteral("/nonexistent"));
    QCOMPARE(ports, dev.Paths({"ttyUSB0", "ttyUSB1"}));
}

void TestListComPorts::neverOpensConsoleOrPortsWithoutUart() {
    TPortFolder dev;
    for (const char* name : {"ttyS1", "ttyS2", "ttyS3", "ttyUSB1", "ttyUSB4", "ttyAMA0"})
        dev.AddPort(QString::fromLatin1(name));
    TSysFolder sys;
    sys.Write(QStringLiteral("console/active"), "ttyUSB1 ttyAMA0\n");
    sys.Write(QStringLiteral("ttyS1/type"), "0\n");
    sys.Write(QStringLiteral("ttyS2/type"), "4\n");
    // ttyS3 has no type: unknown is not opened either.
    QStringList ports;
    ListComPorts(&ports, dev.Path(), sys.Path());
    QCOMPARE(ports, dev.Paths({"ttyS2", "ttyUSB4"}));
}

QTEST_GUILESS_MAIN(TestListComPorts)
#include "tst_listcomports.moc"
