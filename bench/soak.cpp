// SPDX-License-Identifier: GPL-3.0-or-later
// A long session in the real window, sampled as it goes: does anything grow?
//
// The window has its serial port open on a pty and its "Tcp Server " listening. A device on
// the pty and a client of the server each send printable lines at 200 KB/s; other clients
// connect, say one line and leave, several times a second; two send rows go out on their
// 10 ms timers. The peers live in a child process of their own, so that the figures are the
// window's alone.
//
// Every sample (a minute by default) prints the window's CPU over that sample (share of one
// core), its resident memory, the log's size, the connections the server still holds and
// the window's objects. A flat session shows flat CPU and memory that grows only by the log.
//
//   bench_soak [minutes [seconds-per-sample [form [peers]]]]
//       default 30 minutes, 60 s, text-append and all ("bench_soak 2 10" to try); form is one
//       of hex-append, hex-lines, text-append, text-lines; peers "reconnect" keeps only the
//       clients that come and go (no streams, no rows), to tell their cost apart
//   bench_soak peers                             (the child: the peers)

#include "bench/ProcStatus.h"
#include "log/LogView.h"
#include "platform/Dialogs.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kStreamBytesPerSecond = 200 * 1000;
constexpr auto kStreamStep = 10ms;
constexpr auto kReconnectEvery = 80ms; // about 12 connections a second
constexpr int kRowIntervalMs = 10;

// ---- the child: the peers ----

QByteArray Lines(qsizetype size) {
    static const char line[] = "SENSOR 12.345 OK temperature=23.5C humidity=41%\r\n";
    QByteArray out;
    while (out.size() < size)
        out += line;
    return out.left(size);
}

// Sends its share every step and reads whatever comes back, until stop.
void Stream(int fd, const std::atomic<bool>& stop) {
    const QByteArray step = Lines(kStreamBytesPerSecond / (1s / kStreamStep));
    char sink[65536];
    auto next = std::chrono::steady_clock::now();
    while (!stop) {
        for (qsizetype sent = 0; sent < step.size() && !stop;) {
            const ssize_t n = ::write(fd, step.constData() + sent, size_t(step.size() - sent));
            if (n > 0)
                sent += n;
            pollfd p{fd, POLLIN | POLLOUT, 0};
            ::poll(&p, 1, 5);
            while (::read(fd, sink, sizeof sink) > 0) {
            }
        }
        next += kStreamStep;
        while (std::chrono::steady_clock::now() < next && !stop) {
            pollfd p{fd, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                next - std::chrono::steady_clock::now());
            if (::poll(&p, 1, int(std::max<qint64>(0, left.count()))) > 0)
                while (::read(fd, sink, sizeof sink) > 0) {
                }
        }
    }
}

int Connect(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Clients that come, say one line and go; half of them leave with a reset.
void Reconnect(quint16 port, const std::atomic<bool>& stop, std::atomic<qint64>& served) {
    const QByteArray hello = "HELLO\r\n";
    for (qint64 i = 0; !stop; ++i) {
        const int fd = Connect(port);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t n =
                ::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL);
            std::this_thread::sleep_for(kReconnectEvery / 2);
            if (i % 2) {
                const linger abrupt{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
            }
            ::close(fd);
            ++served;
        }
        std::this_thread::sleep_for(kReconnectEvery / 2);
    }
}

// Prints the pty's path, reads the server's port, runs until its input ends.
int RunPeers(bool streams) {
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return 1;
    termios tio{};
    tcgetattr(master, &tio);
    cfmakeraw(&tio);
    tcsetattr(master, TCSANOW, &tio);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::printf("PTY %s\n", name);
    std::fflush(stdout);
    int port = 0;
    std::string word;
    if (!(std::cin >> word >> port) || word != "PORT")
        return 1;

    std::atomic<bool> stop{false};
    std::atomic<qint64> served{0};
    std::vector<std::thread> peers;
    if (streams) {
        peers.emplace_back([&] { Stream(master, stop); });
        peers.emplace_back([&] {
            const int fd = Connect(quint16(port));
            if (fd < 0)
                return;
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            Stream(fd, stop);
            ::close(fd);
        });
    }
    peers.emplace_back([&] { Reconnect(quint16(port), stop, served); });
    while (std::cin >> word) {
    }
    stop = true;
    for (std::thread& peer : peers)
        peer.join();
    std::fprintf(stderr, "peers: %lld short connections served\n", qint64(served));
    ::close(slave);
    ::close(master);
    return 0;
}

// ---- the window ----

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

double CpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

double ResidentMb() {
    return double(ProcStatusKiB("VmRSS:")) / 1024.0;
}

void Serve(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void StartRow(TForm1& form, int row, const QString& data) {
    const QString n = QString::number(row);
    form.Find<QLineEdit>(QStringLiteral("EditXData") + n)->setText(data);
    form.Find<QLineEdit>(QStringLiteral("EditXTimer") + n)
        ->setText(QString::number(kRowIntervalMs));
    form.Find<QCheckBox>(QStringLiteral("CheckBoxXTimer") + n)->setChecked(true);
}

int RunWindow(const char* self, int minutes, int sampleSeconds, const QString& mode, bool streams) {
    QProcess peers;
    peers.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peers.start(
        QString::fromLocal8Bit(self),
        {QStringLiteral("peers"), streams ? QStringLiteral("all") : QStringLiteral("reconnect")});
    if (!peers.waitForReadyRead(10000)) {
        std::printf("the peers did not start\n");
        return 1;
    }
    const QByteArray ptyLine = peers.readLine().trimmed();
    const QString ptyPath = QString::fromLocal8Bit(ptyLine.mid(4));

    QTemporaryDir dir;
    TQuietDialogs dialogs;
    SetDialogs(&dialogs);
    TForm1 form(dir.path());
    form.show();
    Serve(50);
    form.Find<QCheckBox>(QStringLiteral("CheckBoxSureGoster"))->setChecked(true);
    form.Find<QCheckBox>(QStringLiteral("CheckBoxAlmaHexString"))
        ->setChecked(mode.startsWith(QStringLiteral("text")));
    form.Find<QCheckBox>(QStringLiteral("CheckBoxYeniSatiraEkle"))
        ->setChecked(mode.endsWith(QStringLiteral("lines")));
    form.SelectStartPort(ptyPath, QStringLiteral("115200"));
    form.PressPortOpen();
    form.Find<QLineEdit>(QStringLiteral("Editport"))->setText(QStringLiteral("0"));
    form.Find<QCheckBox>(QStringLiteral("CheckBoxTcpServer"))->setChecked(true);
    const quint16 port = form.TcpServerPort();
    if (!form.IsSerialPortOpen() || port == 0) {
        std::printf("the port or the server did not open\n");
        return 1;
    }
    auto* add = form.Find<QPushButton>(QStringLiteral("ButtonEkle1"));
    add->click();
    add->click();
    if (streams) {
        StartRow(form, 0, QStringLiteral("AT+ROW0"));
        StartRow(form, 1, QStringLiteral("AT+ROW1"));
    }
    peers.write("PORT " + QByteArray::number(port) + "\n");

    auto* log = form.Find<TLogView>(QStringLiteral("Memo1"));
    auto* server = form.findChild<QTcpServer*>(QStringLiteral("ServerSocket1"));
    std::printf("soak: %d min, a sample every %d s, %s; %s\n", minutes, sampleSeconds,
                qPrintable(mode),
                streams ? "serial and TCP peers at 200 KB/s each, a short connection every 80 ms, "
                          "two rows on 10 ms timers"
                        : "a short connection every 80 ms alone");
    std::printf("%6s | %6s %8s | %9s %10s | %5s %7s\n", "min", "CPU %", "RSS MB", "log MB", "lines",
                "conns", "objects");
    const int samples = minutes * 60 / sampleSeconds;
    QElapsedTimer wall;
    wall.start();
    double cpu = CpuSeconds();
    double lastWall = 0;
    for (int i = 1; i <= samples; ++i) {
        Serve(int(i * sampleSeconds * 1000 - wall.elapsed()));
        const double nowWall = double(wall.nsecsElapsed()) / 1e9;
        const double nowCpu = CpuSeconds();
        std::printf("%6.1f | %6.1f %8.1f | %9.1f %10lld | %5lld %7lld\n", nowWall / 60,
                    100 * (nowCpu - cpu) / (nowWall - lastWall), ResidentMb(),
                    double(log->Store().StoredBytes()) / 1e6, qint64(log->LineCount()),
                    qint64(server->findChildren<QTcpSocket*>().size()),
                    qint64(form.findChildren<QObject*>().size()));
        std::fflush(stdout);
        cpu = nowCpu;
        lastWall = nowWall;
    }
    peers.closeWriteChannel();
    peers.waitForFinished(10000);
    form.Find<QPushButton>(QStringLiteral("Button4"))->click();
    SetDialogs(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "peers")
        return RunPeers(argc < 3 || QByteArray(argv[2]) != "reconnect");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int minutes = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 30;
    const int sampleSeconds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 60;
    const QString mode = argc > 3 ? QString::fromLatin1(argv[3]) : QStringLiteral("text-append");
    const bool streams = argc < 5 || QByteArray(argv[4]) != "reconnect";
    return RunWindow(argv[0], minutes, sampleSeconds, mode, streams);
}
