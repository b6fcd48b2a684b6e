// SPDX-License-Identifier: GPL-3.0-or-later
// Capture benchmark. First the capture file alone, bytes handed over in 4 KB chunks as the
// window does, into a file in the given folder (default: the system's temporary folder):
// 256 MB paced at 20 MB/s, then 512 MB as fast as the caller can: MB/s on the caller's
// side, MB/s to the disk, the longest single hand-over, exactness.
// Then the real window: a pty peer floods 64 MB into the open serial port with the capture
// on, in the text form appended: MB/s received, the longest gap between two user-interface
// timer ticks, and whether the file holds exactly what was sent (SHA-256).
//
//   capture [FOLDER]

#include "log/LogCapture.h"
#include "tests/support/PtyPair.h"
#include "window/ExtCapture.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

void CaptureInWindow(const QString& folder) {
    QTemporaryDir exeDir;
    TForm1 form(exeDir.path());
    form.show();
    form.Find<QCheckBox>(QStringLiteral("CheckBoxAlmaHexString"))->setChecked(true); // text
    const QString path = QDir(folder).filePath(QStringLiteral("bench_capture_window.bin"));
    auto* capture = form.findChild<TCapture*>();
    auto* captureButton = form.findChild<QPushButton*>(QStringLiteral("ButtonKayit"));
    capture->AskFile = [&] { return path; };
    captureButton->click();
    TPtyPair pty;
    form.SelectStartPort(pty.SlavePath(), QString());
    form.PressPortOpen();
    if (!pty.IsValid() || !form.IsSerialPortOpen()) {
        std::printf("window: cannot open the pty\n");
        return;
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
    while (capture->File().BytesTaken() < total && all.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double seconds = all.nsecsElapsed() / 1e9;
    device.join();
    ticker.stop();
    captureButton->click();
    const bool exact =
        FileHash(path) == QCryptographicHash::hash(payload, QCryptographicHash::Sha256);
    std::printf("window: %lld MB from a pty into the log (text, appended) with the capture on\n",
                total / MiB);
    std::printf("  received          %8.1f MB/s\n",
                capture->File().BytesWritten() / double(MiB) / seconds);
    std::printf("  longest UI gap    %8lld ms\n", longestGap);
    std::printf("  exact             %s\n", exact ? "yes" : "NO");
    QFile::remove(path);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    CaptureAlone(folder, 256 * MiB, 20);
    CaptureAlone(folder, 512 * MiB, 0);
    CaptureInWindow(folder);
    return 0;
}
