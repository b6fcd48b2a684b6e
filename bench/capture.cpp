// SPDX-License-Identifier: GPL-3.0-or-later
// Capture benchmark. First the capture file alone, bytes handed over in 4 KB chunks as the
// window does, into a file in the given folder (default: the system's temporary folder):
// 256 MB paced at 20 MB/s, then 512 MB as fast as the caller can: MB/s on the caller's
// side, MB/s to the disk, the longest single hand-over, exactness.
// Then the real window: a pty peer floods 64 MB into the open serial port, in the text form
// appended, without a capture, with a capture of raw bytes and with one of the log's text:
// MB/s received and the ratio to no capture, the longest gap between two user-interface
// timer ticks, and for raw bytes whether the file holds exactly what was sent (SHA-256).
//
//   capture [FOLDER]

#include "log/LogCapture.h"
#include "tests/support/PtyPair.h"
#include "window/ExtCapture.h"
#include "window/ExtHost.h"
#include "window/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <random>
#include <thread>

namespace {

constexpr qint64 MiB = 1024 * 1024;

QByteArray Random(qint64 size) {
    QByteArray out(size, Qt::Uninitialized);
    std::mt19937 rng(777);
    for (qint64 i = 0; i < size; ++i)
        out[i] = char(rng() & 0xFF);
    return out;
}

QByteArray FileHash(const QString& path) {
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (f.open(QIODevice::ReadOnly))
        hash.addData(&f);
    return hash.result();
}

// rateMBps 0: as fast as the caller can; otherwise paced to that rate, 4 KB at a time.
void CaptureAlone(const QString& folder, qint64 total, int rateMBps) {
    const QByteArray block = Random(4 * MiB);
    const QString path = QDir(folder).filePath(QStringLiteral("bench_capture.bin"));
    TLogCapture capture;
    if (!capture.Start(path)) {
        std::printf("capture alone: cannot make %s\n", qPrintable(path));
        return;
    }
    QCryptographicHash sent(QCryptographicHash::Sha256);
    QElapsedTimer all, one;
    all.start();
    qint64 handing = 0, longest = 0;
    for (qint64 at = 0; at < total; at += 4096) {
        if (rateMBps > 0)
            while (all.nsecsElapsed() < at * 1000000 / rateMBps * 1000 / MiB)
                std::this_thread::yield();
        const QByteArrayView chunk(block.constData() + at % block.size(), 4096);
        one.start();
        capture.Write(chunk);
        const qint64 ns = one.nsecsElapsed();
        handing += ns;
        longest = std::max(longest, ns);
        sent.addData(chunk);
    }
    const bool ok = capture.Stop();
    const double seconds = all.nsecsElapsed() / 1e9;
    if (rateMBps > 0)
        std::printf("capture alone: %lld MB in 4 KB chunks at %d MB/s\n", total / MiB, rateMBps);
    else
        std::printf("capture alone: %lld MB in 4 KB chunks, as fast as they come\n", total / MiB);
    std::printf("  caller side       %8.0f MB/s (longest hand-over %.3f ms)\n",
                total / MiB / (handing / 1e9), longest / 1e6);
    std::printf("  to the disk       %8.0f MB/s (until closed)\n", total / MiB / seconds);
    std::printf("  exact             %s\n", ok && FileHash(path) == sent.result() ? "yes" : "NO");
    QFile::remove(path);
}

enum class TCaptureMode { None, Raw, Text };

// MB/s received.
double CaptureInWindow(const QString& folder, TCaptureMode mode, double withoutMBps) {
    QTemporaryDir exeDir;
    TForm1 form(exeDir.path());
    form.show();
    form.Find<QCheckBox>(QStringLiteral("CheckBoxAlmaHexString"))->setChecked(true); // text
    const QString path = QDir(folder).filePath(QStringLiteral("bench_capture_window.bin"));
    auto* capture = form.findChild<TCapture*>();
    auto* captureButton = form.findChild<QPushButton*>(QStringLiteral("ButtonKayit"));
    if (mode == TCaptureMode::Text)
        form.findChild<QAction*>(QStringLiteral("ActionKayitMetin"))->trigger();
    capture->AskFile = [&] { return path; };
    if (mode != TCaptureMode::None)
        captureButton->click();
    qint64 received = 0;
    QObject::connect(form.findChild<TExtensionHost*>(), &TExtensionHost::Received, &form,
                     [&](QByteArrayView bytes) { received += bytes.size(); });
    TPtyPair pty;
    form.SelectStartPort(pty.SlavePath(), QString());
    form.PressPortOpen();
    if (!pty.IsValid() || !form.IsSerialPortOpen()) {
        std::printf("window: cannot open the pty\n");
        return 0;
    }
    const qint64 total = 64 * MiB;
    const QByteArray payload = Random(total);
    qint64 longestGap = 0;
    QElapsedTimer tick;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, &form,
                     [&] { longestGap = std::max(longestGap, tick.restart()); });
    QElapsedTimer all;
    all.start();
    tick.start();
    ticker.start();
    std::thread device([&] { pty.Write(payload); });
    while (received < total && all.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double seconds = all.nsecsElapsed() / 1e9;
    device.join();
    ticker.stop();
    if (mode != TCaptureMode::None)
        captureButton->click();
    const char* what = mode == TCaptureMode::None  ? "no capture"
                       : mode == TCaptureMode::Raw ? "a capture of raw bytes"
                                                   : "a capture of the log's text";
    const double mbps = received / double(MiB) / seconds;
    std::printf("window: %lld MB from a pty into the log (text, appended), %s\n", total / MiB,
                what);
    std::printf("  received          %8.1f MB/s", mbps);
    if (withoutMBps > 0)
        std::printf(" (%.2f of no capture)", mbps / withoutMBps);
    std::printf("\n  longest UI gap    %8lld ms\n", longestGap);
    if (mode == TCaptureMode::Raw)
        std::printf("  exact             %s\n",
                    FileHash(path) == QCryptographicHash::hash(payload, QCryptographicHash::Sha256)
                        ? "yes"
                        : "NO");
    if (mode == TCaptureMode::Text)
        std::printf("  file              %8.1f MB of UTF-8\n",
                    QFileInfo(path).size() / double(MiB));
    QFile::remove(path);
    return mbps;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    CaptureAlone(folder, 256 * MiB, 20);
    CaptureAlone(folder, 512 * MiB, 0);
    const double without = CaptureInWindow(folder, TCaptureMode::None, 0);
    CaptureInWindow(folder, TCaptureMode::Raw, without);
    CaptureInWindow(folder, TCaptureMode::Text, without);
    return 0;
}
