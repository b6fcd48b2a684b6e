// SPDX-License-Identifier: GPL-3.0-or-later
// "Tcp Server " against a hostile peer, under a descriptor limit far below what the peer
// opens: the program stays alive, says what happened, never spins, and serves again once
// the peer has gone. The peer is a process of its own, so its sockets are not ours.

#include "net/Descriptors.h"
#include "tests/support/WindowFixture.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr rlim_t kLowLimit = 256;
constexpr int kPeerConnections = 2000;

const QString BoundLine =
    QStringLiteral("Tcp Server: bağlantı sınırı (64) aşıldı, en eski bağlantı kapatıldı");
const QString PausedLine =
    QStringLiteral("Tcp Server: dosya tanıtıcısı kalmadı, bağlantı kabulü bekletiliyor");
const QString ResumedLine = QStringLiteral("Tcp Server: bağlantı kabulü yeniden başladı");

rlim_t SoftLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

bool SetSoftLimit(rlim_t soft) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = soft;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// CPU time of this process, every thread.
qint64 CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// The window with "Tcp Server " switched on as the user does it.
class TServerWindow {
public:
    explicit TServerWindow(quint16 port) : Port(port) {
        auto* edit = W->findChild<QLineEdit*>(QStringLiteral("Editport"));
        edit->clear();
        QTest::keyClicks(edit, QString::number(port));
        W->findChild<QCheckBox*>(QStringLiteral("CheckBoxTcpServer"))->click();
        Server = W->findChild<QTcpServer*>(QStringLiteral("ServerSocket1"));
    }

    bool LogHas(const QString& line) const { return W.LogLines().contains(line); }
    bool LogShows(const QString& text) const { return W.LogLines().join(u'\n').contains(text); }
    int ConnectedPeers() const {
        int n = 0;
        for (const QTcpSocket* s : Server->findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly))
            n += s->state() == QAbstractSocket::ConnectedState;
        return n;
    }
    void SendRow(const QString& text) {
        auto* data = W->findChild<QLineEdit*>(QStringLiteral("EditXData"));
        data->clear();
        QTest::keyClicks(data, text);
        W->findChild<QPushButton*>(QStringLiteral("ButtonXGonder"))->click();
    }

    TWindowFixture W;
    quint16 Port;
    QTcpServer* Server = nullptr;
};

// The hostile peer: it connects when told to, reports how many connections it holds, and
// closes them all when its input closes.
class TFloodPeer {
public:
    TFloodPeer(quint16 port, int connections, int deadlineMs) {
        FProcess.start(
            QStringLiteral(TELYOLU_FLOOD_PEER),
            {QString::number(port), QString::number(connections), QString::number(deadlineMs)});
    }
    ~TFloodPeer() { Close(); }

    bool Started() { return FProcess.waitForStarted(10000); }
    void Go() { FProcess.write("go\n"); }
    bool Reported() { return FProcess.canReadLine(); }
    int Connected() {
        const QByteArray line = FProcess.readLine().trimmed();
        return line.startsWith("connected ") ? line.mid(10).toInt() : -1;
    }
    bool Close() {
        FProcess.closeWriteChannel();
        return FProcess.waitForFinished(30000);
    }

private:
    QProcess FProcess;
};

// Every descriptor this process could still open, taken, but for a few.
class TDescriptorFiller {
public:
    explicit TDescriptorFiller(int leaveFree) {
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            FHeld.push_back(fd);
        for (int i = 0; i < leaveFree && !FHeld.empty(); ++i)
            CloseLast();
    }
    ~TDescriptorFiller() { Release(); }
    void Release() {
        while (!FHeld.empty())
            CloseLast();
    }

private:
    void CloseLast() {
        close(FHeld.back());
        FHeld.pop_back();
    }
    std::vector<int> FHeld;
};

// After the flood: a new peer is accepted, what it sends is shown, and rows go to it.
void CheckServesANewPeer(TServerWindow& w) {
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, w.Port);
    QVERIFY(peer.waitForConnected(10000));
    peer.write("merhaba");
    // Shown as hex by default.
    QTRY_VERIFY_WITH_TIMEOUT(w.LogShows(QStringLiteral("6D 65 72 68 61 62 61")), 10000);
    w.SendRow(QStringLiteral("cevap"));
    QTRY_VERIFY_WITH_TIMEOUT(peer.bytesAvailable() > 0, 10000);
    QVERIFY(peer.readAll().startsWith("cevap"));
}

} // namespace

class TestHostile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        FOriginalLimit = SoftLimit();
        QVERIFY(SetSoftLimit(kLowLimit));
    }
    void cleanupTestCase() { SetSoftLimit(FOriginalLimit); }

    void startRaisesTheSoftLimitToTheHardOne() {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        QVERIFY(RaiseDescriptorLimit());
        QCOMPARE(SoftLimit(), limit.rlim_max);
        QVERIFY(SetSoftLimit(kLowLimit));
    }

    // Far more peers than descriptors: past the bound the oldest goes, the newest is served.
    void floodOfConnectionsClosesTheOldest() {
        TServerWindow w(FreePort());
        TFloodPeer peer(w.Port, kPeerConnections, 60000);
        QVERIFY(peer.Started());
        peer.Go();
        QTRY_VERIFY_WITH_TIMEOUT(peer.Reported(), 90000);
        const int connected = peer.Connected();
        QVERIFY2(connected > int(kLowLimit), qPrintable(QString::number(connected)));
        QVERIFY(w.LogHas(BoundLine));
        QVERIFY2(w.ConnectedPeers() <= 64, qPrintable(QString::number(w.ConnectedPeers())));
        QVERIFY(peer.Close());
        CheckServesANewPeer(w);
    }

    // No descriptor left for a peer: accepting waits without spinning, the rest of the
    // program can still open files, and accepting resumes once descriptors are free again.
    void acceptWaitsWhileNoDescriptorIsLeft() {
        TServerWindow w(FreePort());
        TFloodPeer peer(w.Port, 300, 2000);
        QVERIFY(peer.Started());
        TDescriptorFiller filler(8);
        peer.Go();
        QTRY_VERIFY_WITH_TIMEOUT(w.LogHas(PausedLine), 30000);
        // The peer still knocks until its time is up; meanwhile the program idles.
        QElapsedTimer wall;
        wall.start();
        const qint64 cpuBefore = CpuMs();
        QTRY_VERIFY_WITH_TIMEOUT(peer.Reported(), 30000);
        const qint64 cpu = CpuMs() - cpuBefore;
        QVERIFY2(cpu * 2 < wall.elapsed() + 20,
                 qPrintable(QStringLiteral("%1 ms CPU in %2 ms").arg(cpu).arg(wall.elapsed())));
        QTemporaryFile file;
        QVERIFY2(file.open(), qPrintable(file.errorString()));
        file.close();

        filler.Release();
        QTRY_VERIFY_WITH_TIMEOUT(w.LogHas(ResumedLine), 10000);
        QVERIFY(peer.Close());
        CheckServesANewPeer(w);
    }

private:
    rlim_t FOriginalLimit = 0;
};

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
