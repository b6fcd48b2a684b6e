// SPDX-License-Identifier: GPL-3.0-or-later
// Floods the shown main window over the network and prints what it costs: how fast the data
// reaches the receive log, the longest time the event loop is kept waiting, and whether
// anything is lost. Peers run on threads of their own, never on the window's.
//
//   bench_network [megabytes [datagrams]]   (default 24 MiB per TCP run, 100000 datagrams)
//   bench_network flood [GiB [form]]        (default 16 GiB, or $BENCH_GIB; text-append)
//
// Goals: TCP at least 10 MB/s into the log, no gap over 100 ms, every byte shown in order;
// UDP: every datagram the socket took is shown, and the window stays responsive.
//
// flood: a peer of "Tcp Server " sends printable lines without pause until GiB have been
// shown, in one of the four forms (hex-append, hex-lines, text-append, text-lines). Printed:
// resident memory at 1, 4, 16 GiB (and at the end), the cost per byte early (the first
// 64 MiB after 16 MiB) and late (the last 64 MiB), as the wall time and as the window
// thread's CPU, and the rate against a plain reader of the same peer (read() into 64 KiB
// and discard) measured in the same run. Goals: the late cost within 10 % of the early one,
// at least 0.75 of the plain reader.

#include "bench/ProcStatus.h"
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

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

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

// ---- the long flood ----

QByteArray PrintableLines(qint64 size) {
    static const char line[] = "SENSOR 12.345 OK temperature=23.5C humidity=41%\r\n";
    QByteArray out;
    out.reserve(size + qint64(sizeof line));
    while (out.size() < size)
        out += line;
    out.truncate(size);
    return out;
}

double ResidentMiB() {
    return double(ProcStatusKiB("VmRSS:")) / 1024.0;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Sends block over and over until total bytes have gone or stop is set.
void SendRepeated(int fd, const QByteArray& block, qint64 total, const std::atomic<bool>& stop) {
    const timeval patience{0, 100000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    for (qint64 sent = 0; sent < total && !stop;) {
        const qint64 at = sent % block.size();
        const qint64 piece = std::min(block.size() - at, total - sent);
        const ssize_t n = ::send(fd, block.constData() + at, size_t(piece), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            break;
    }
}

// The limit the machine sets: the same peer read by a plain loop, MiB/s.
double PlainSocketReaderMiBs(const QByteArray& block, qint64 total) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::atomic<bool> stop{false};
    std::thread peer([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
            SendRepeated(fd, block, total, stop);
        ::close(fd);
    });
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    std::vector<char> buffer(64 * 1024);
    QElapsedTimer clock;
    clock.start();
    qint64 got = 0;
    for (ssize_t n = 1; fd >= 0 && got < total && n > 0; got += std::max<ssize_t>(n, 0))
        n = ::read(fd, buffer.data(), buffer.size());
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    stop = true;
    peer.join();
    if (fd >= 0)
        ::close(fd);
    ::close(listener);
    return got >= total ? double(got) / double(kMiB) / seconds : 0;
}

// The cost of a stretch of the flood: from one mark to another.
struct TFloodMark {
    qint64 bytes = 0;
    double wall = 0;
    double cpu = 0;
};

void PrintCost(const char* name, const TFloodMark& from, const TFloodMark& to) {
    const double bytes = double(to.bytes - from.bytes);
    std::printf("cost %-5s %7.0f..%-7.0f MiB: %6.2f ns/B wall, %6.2f ns/B window thread "
                "(%6.1f MiB/s)\n",
                name, double(from.bytes) / double(kMiB), double(to.bytes) / double(kMiB),
                (to.wall - from.wall) * 1e9 / bytes, (to.cpu - from.cpu) * 1e9 / bytes,
                bytes / double(kMiB) / (to.wall - from.wall));
}

int BenchFlood(TForm1& form, qint64 gib, const QString& mode) {
    const qint64 total = gib * 1024 * kMiB;
    const QByteArray block = PrintableLines(4 * kMiB);
    const qint64 plainBytes = std::min<qint64>(total, 2048 * kMiB);
    std::printf("flood: %lld GiB of printable lines to \"Tcp Server \", shown %s\n", gib,
                qPrintable(mode));
    std::fflush(stdout);
    const double plainBefore = PlainSocketReaderMiBs(block, plainBytes);

    Box(form, "CheckBoxAlmaHexString")->setChecked(mode.startsWith(QStringLiteral("text")));
    Box(form, "CheckBoxYeniSatiraEkle")->setChecked(mode.endsWith(QStringLiteral("lines")));
    Field(form, "Editport")->setText(QStringLiteral("0"));
    Box(form, "CheckBoxTcpServer")->setChecked(true);
    const quint16 port = form.TcpServerPort();
    std::atomic<bool> go{false}, stop{false};
    std::thread peer([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = Loopback(port);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
            while (!go && !stop)
                std::this_thread::yield();
            SendRepeated(fd, block, total, stop);
        }
        while (!stop)
            std::this_thread::yield();
        ::close(fd);
    });
    TLogView* log = Log(form);
    RunUntil([&] { return log->LineCount() > 0; }, 10000); // the "Bağlandı:" line
    Press(form, "Button6");                                // "Temizle"
    Settle();

    // The log's bytes are the received bytes, whatever the form.
    const TLogStore& store = log->Store();
    const qint64 start = store.StoredBytes();
    auto shown = [&] { return store.StoredBytes() - start; };
    QElapsedTimer clock;
    std::vector<TFloodMark> marks; // one per 16 MiB
    const std::vector<qint64> memoryAt{1, 4, 16};
    size_t nextMemory = 0;
    const qint64 step = 16 * kMiB;
    const double cpu0 = ThreadCpuSeconds();
    clock.start();
    go = true;
    const bool complete = RunUntil(
        [&] {
            const qint64 now = shown();
            while (qint64(marks.size()) * step <= now)
                marks.push_back({qint64(marks.size()) * step, double(clock.nsecsElapsed()) / 1e9,
                                 ThreadCpuSeconds() - cpu0});
            while (nextMemory < memoryAt.size() && now >= memoryAt[nextMemory] * 1024 * kMiB) {
                std::printf("RSS at %2lld GiB: %8.1f MiB (log %.2f GiB, %.1f s)\n",
                            memoryAt[nextMemory], ResidentMiB(), double(now) / double(1024 * kMiB),
                            double(clock.elapsed()) / 1e3);
                std::fflush(stdout);
                ++nextMemory;
            }
            return now >= total;
        },
        24 * 3600 * 1000);
    const TFloodMark end{shown(), double(clock.nsecsElapsed()) / 1e9, ThreadCpuSeconds() - cpu0};
    stop = true;
    peer.join();
    std::printf("RSS at the end: %8.1f MiB, %.2f GiB shown in %.1f s%s\n", ResidentMiB(),
                double(end.bytes) / double(1024 * kMiB), end.wall, complete ? "" : " (INCOMPLETE)");
    const double plainAfter = PlainSocketReaderMiBs(block, plainBytes);
    // The early stretch skips the first 16 MiB (fresh memory, caches); the late one is the
    // last 64 MiB.
    const size_t four = 4;
    if (marks.size() > 1 + 2 * four) {
        PrintCost("early", marks[1], marks[1 + four]);
        PrintCost("late", marks[marks.size() - 1 - four], marks.back());
    }
    const double rate = double(end.bytes) / double(kMiB) / end.wall;
    const double plain = std::max(plainBefore, plainAfter);
    std::printf("rate %.1f MiB/s; plain reader %.1f MiB/s before, %.1f after; ratio %.2f\n", rate,
                plainBefore, plainAfter, plain > 0 ? rate / plain : 0);
    Box(form, "CheckBoxTcpServer")->setChecked(false);
    return complete ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool flood = argc > 1 && QByteArray(argv[1]) == "flood";
    if (flood) {
        const qint64 fromEnv = qEnvironmentVariableIntValue("BENCH_GIB");
        const qint64 gib = argc > 2 ? QByteArray(argv[2]).toLongLong() : fromEnv > 0 ? fromEnv : 16;
        const QString mode =
            argc > 3 ? QString::fromLatin1(argv[3]) : QStringLiteral("text-append");
        TQuietDialogs dialogs;
        SetDialogs(&dialogs);
        QTemporaryDir dir;
        TForm1 form(dir.path());
        form.show();
        QCoreApplication::processEvents();
        const int result = BenchFlood(form, std::max<qint64>(1, gib), mode);
        SetDialogs(nullptr);
        return result;
    }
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
