// SPDX-License-Identifier: GPL-3.0-or-later
// Floods the shown main window over the network and prints what it costs: how fast the data
// reaches the receive log, the longest time the event loop is kept waiting, and whether
// anything is lost. Peers run on threads of their own, never on the window's.
//
//   bench_network [megabytes [datagrams]]   (default 24 MiB per TCP run, 100000 datagrams)
//
// Goals: TCP at least 10 MB/s into the log, no gap over 100 ms, every byte shown in order;
// UDP: every datagram the socket took is shown, and the window stays responsive.

#include "log/LogView.h"
#include "net/NetComponents.h"
#include "platform/Dialogs.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The window's controls by their designed names.
TLogView* Log(const TForm1& form) {
    return form.Find<TLogView>(QStringLiteral("Memo1"));
}
QLineEdit* Field(const TForm1& form, const char* name) {
    return form.Find<QLineEdit>(QString::fromLatin1(name));
}
QCheckBox* Box(const TForm1& form, const char* name) {
    return form.Find<QCheckBox>(QString::fromLatin1(name));
}
void Press(const TForm1& form, const char* name) {
    form.Find<QPushButton>(QString::fromLatin1(name))->click();
}

constexpr qint64 kMiB = qint64(1) << 20;
constexpr int kDatagramBytes = 64;
constexpr int kRunLimitMs = 120000;

// No box may stop a benchmark: say what it would have shown.
class TQuietDialogs : public TDialogs {
public:
    void ShowMessage(const QString& text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    void ShowException(const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
};

// The longest wait between two ticks of a 1-ms timer: how long the user would wait.
class TGapMeter {
public:
    TGapMeter() {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(1);
        QObject::connect(&FTimer, &QTimer::timeout,
                         [this] { FLongest = qMax(FLongest, FClock.restart()); });
    }
    void Start() {
        FLongest = 0;
        FClock.start();
        FTimer.start();
    }
    qint64 Stop() {
        FTimer.stop();
        return qMax(FLongest, FClock.elapsed());
    }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLongest = 0;
};

// Runs the event loop until done() holds or the limit passes; true when done.
bool RunUntil(const std::function<bool()>& done, int limitMs = kRunLimitMs) {
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() > limitMs)
            loop.quit();
    });
    check.start(5);
    loop.exec();
    return done();
}

// Lets the window finish what the last run left (freeing a big log, repaints) so that it
// does not count against the next one.
void Settle() {
    QElapsedTimer clock;
    clock.start();
    RunUntil([&] { return clock.elapsed() >= 200; });
}

QByteArray Pattern(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 997) & 0xFF);
    return bytes;
}

// The bytes the log shows in the hex form, line by line.
QByteArray BytesInLog(const TLogView* log) {
    QByteArray bytes;
    bytes.reserve(log->Length() / 3);
    for (qsizetype i = 0; i < log->LineCount(); ++i) {
        const QString line = log->Line(i);
        for (qsizetype at = 0; at + 1 < line.size(); at += 3)
            bytes.append(char(line.mid(at, 2).toUInt(nullptr, 16)));
    }
    return bytes;
}

sockaddr_in Loopback(quint16 port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// Writes all of data once go is set, giving up when stop is; then waits for stop.
void Flood(int fd, const QByteArray& data, const std::atomic<bool>& go,
           const std::atomic<bool>& stop) {
    const timeval patience{0, 100000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    while (!go && !stop)
        std::this_thread::yield();
    qint64 sent = 0;
    while (sent < data.size() && !stop) {
        const qint64 block = qMin<qint64>(64 * 1024, data.size() - sent);
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(block), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            break;
    }
    while (!stop)
        std::this_thread::yield();
}

struct TTcpResult {
    double seconds = 0;
    qint64 longestGapMs = 0;
    bool complete = false;
    bool intact = false;
};

// Starts the peer (go given by the returned flag), waits for the window's connection line,
// then measures until the whole of data is in the log.
TTcpResult MeasureTcp(TForm1& form, const QByteArray& data, std::atomic<bool>& go,
                      const QString& connectedPrefix) {
    TTcpResult r;
    TLogView* log = Log(form);
    if (!RunUntil(
            [&] {
                const qsizetype n = log->LineCount();
                return n > 0 && log->Line(n - 1).startsWith(connectedPrefix);
            },
            10000))
        return r;
    Press(form, "Button6"); // "Temizle"
    Settle();
    TGapMeter gaps;
    QElapsedTimer clock;
    gaps.Start();
    clock.start();
    go = true;
    r.complete = RunUntil([&] { return log->Length() >= data.size() * 3; });
    r.seconds = double(clock.nsecsElapsed()) / 1e9;
    r.longestGapMs = gaps.Stop();
    r.intact = r.complete && BytesInLog(log) == data;
    return r;
}

void Print(const char* name, qint64 bytes, const TTcpResult& r) {
    std::printf("%-11s %6.1f MiB in %6.2f s = %7.1f MB/s into the log; longest UI gap %4lld ms; "
                "every byte in order: %s\n",
                name, double(bytes) / double(kMiB), r.seconds,
                r.complete ? double(bytes) / 1e6 / r.seconds : 0.0, r.longestGapMs,
                r.intact ? "yes" : (r.complete ? "NO (differs)" : "NO (incomplete)"));
    std::fflush(stdout);
}

// The window's "Tcp Client" connected to a peer that floods it.
void BenchTcpClient(TForm1& form, const QByteArray& data) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::atomic<bool> go{false}, stop{false};
    std::thread peer([&] {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            Flood(fd, data, go, stop);
            ::close(fd);
        }
    });

    Field(form, "Editport")->setText(QString::number(ntohs(a.sin_port)));
    Box(form, "CheckBoxTcpClient")->setChecked(true);
    const TTcpResult r = MeasureTcp(form, data, go, QStringLiteral("bağlandı"));
    stop = true;
    ::shutdown(listener, SHUT_RDWR);
    peer.join();
    ::close(listener);
    Box(form, "CheckBoxTcpClient")->setChecked(false);
    Print("tcp client", data.size(), r);
}

// A peer connected to the window's "Tcp Server " floods it.
void BenchTcpServer(TForm1& form, const QByteArray& data) {
    Field(form, "Editport")->setText(QStringLiteral("0"));
    Box(form, "CheckBoxTcpServer")->setChecked(true);
    // The port the system gave the listening server ("0" asks for any).
    const quint16 port = form.TcpServerPort();
    std::atomic<bool> go{false}, stop{false};
    std::thread peer([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = Loopback(port);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
            Flood(fd, data, go, stop);
        else
            while (!stop)
                std::this_thread::yield();
        ::close(fd);
    });
    const TTcpResult r = MeasureTcp(form, data, go, QStringLiteral("Bağlandı:"));
    stop = true;
    peer.join();
    Box(form, "CheckBoxTcpServer")->setChecked(false);
    Print("tcp server", data.size(), r);
}

// The system's count of UDP datagrams dropped for a full receive buffer.
qint64 UdpReceiveBufferErrors() {
    QFile snmp(QStringLiteral("/proc/net/snmp"));
    if (!snmp.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = snmp.readAll().split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith("Udp:") || !lines[i + 1].startsWith("Udp:"))
            continue;
        const QList<QByteArray> names = lines[i].simplified().split(' ');
        const QList<QByteArray> values = lines[i + 1].simplified().split(' ');
        const qsizetype at = names.indexOf("RcvbufErrors");
        return at >= 0 && at < values.size() ? values[at].toLongLong() : -1;
    }
    return -1;
}

// A peer sends datagrams to the window's UDP endpoint as fast as it can.
void BenchUdp(TForm1& form, int datagrams) {
    Field(form, "EditIP")->setText(QStringLiteral("127.0.0.1"));
    Field(form, "Editport")->setText(QStringLiteral("0"));
    form.SelectStartPort(QStringLiteral("Udp"), QString());
    form.PressPortOpen();
    auto* endpoint = form.Find<TUdpEndpoint>(QStringLiteral("IdUDPServer1"));
    const quint16 port = endpoint->LocalPort();
    TLogView* log = Log(form);
    Press(form, "Button6"); // "Temizle"
    Settle();
    const qint64 takenBefore = endpoint->ReceivedCount();
    const qint64 droppedBefore = UdpReceiveBufferErrors();

    std::atomic<bool> finished{false};
    QElapsedTimer clock;
    TGapMeter gaps;
    gaps.Start();
    clock.start();
    std::thread peer([&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = Loopback(port);
        QByteArray datagram(kDatagramBytes, '\x5A');
        for (int i = 0; i < datagrams; ++i) {
            std::memcpy(datagram.data(), &i, sizeof i);
            ::sendto(fd, datagram.constData(), size_t(datagram.size()), 0,
                     reinterpret_cast<const sockaddr*>(&a), sizeof a);
        }
        ::close(fd);
        finished = true;
    });
    auto shown = [&] { return log->Length() / (kDatagramBytes * 3); };
    auto taken = [&] { return endpoint->ReceivedCount() - takenBefore; };
    // Done when the peer has finished and the window has shown all the socket took, with
    // nothing left waiting in the socket.
    qint64 lastTaken = -1;
    QElapsedTimer quiet;
    quiet.start();
    RunUntil([&] {
        if (taken() != lastTaken) {
            lastTaken = taken();
            quiet.restart();
        }
        return finished && shown() == taken() && quiet.elapsed() > 300;
    });
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const qint64 longestGap = gaps.Stop();
    peer.join();
    const qint64 droppedAfter = UdpReceiveBufferErrors();
    std::printf("udp         %d datagrams of %d bytes sent; %lld taken by the socket, %lld shown "
                "in %.2f s (%.0f/s); %lld dropped by the system for a full buffer; "
                "longest UI gap %lld ms; all taken are shown: %s\n",
                datagrams, kDatagramBytes, taken(), qint64(shown()), seconds,
                double(shown()) / seconds,
                droppedBefore >= 0 && droppedAfter >= 0 ? droppedAfter - droppedBefore : -1,
                longestGap, shown() == taken() ? "yes" : "NO");
    std::fflush(stdout);
    // The endpoint stays open: "Port Kapat" is not enabled by "Udp", and the window closes next.
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 24;
    const int datagrams = argc > 2 ? QByteArray(argv[2]).toInt() : 100000;

    TQuietDialogs dialogs;
    SetDialogs(&dialogs);
    QTemporaryDir dir;
    TForm1 form(dir.path());
    form.show();
    QCoreApplication::processEvents();
    Box(form, "CheckBoxAlmaHexString")->setChecked(false); // the hex form, byte for byte
    Box(form, "CheckBoxYeniSatiraEkle")->setChecked(true);
    Field(form, "EditIP")->setText(QStringLiteral("127.0.0.1"));

    const QByteArray data = Pattern(megabytes * kMiB);
    BenchTcpClient(form, data);
    Press(form, "Button6");
    BenchTcpServer(form, data);
    Press(form, "Button6");
    BenchUdp(form, datagrams);
    SetDialogs(nullptr);
    return 0;
}
