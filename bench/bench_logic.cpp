// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the conversions on the receive and send paths, and of a large Data.ini.
// Prints its figures; asserts nothing.

#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "window/HexText.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

// Runs work until at least half a second has passed; returns megabytes per second.
double MegabytesPerSecond(qsizetype bytesPerRun, const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    qint64 runs = 0;
    // do-while runs the work at least once, so a run longer than the half second still yields a
    // figure. Example: 1000 runs of 1 MiB in 0.5 s give 1048576 × 1000 / 0.5 / 1e6 ≈ 2097 MB/s, in
    // decimal megabytes.
    do {
        work();
        ++runs;
    } while (timer.nsecsElapsed() < 500'000'000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    return double(bytesPerRun) * runs / seconds / 1e6;
}

QByteArray SampleBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + 7) & 0xFF);
    return bytes;
}

void Report(const char* what, double mbPerSecond) {
    std::printf("%-44s %10.1f MB/s\n", what, mbPerSecond);
}

void ConversionThroughput() {
    const QByteArray chunk = SampleBytes(1 << 20);
    const QString hex = BytesToHexText(chunk);
    const TCodePage& page = AnsiCodePage();
    const QString text = page.ToUnicode(chunk);
    QString sink;
    // The volatile store keeps each result observable, so the compiler cannot drop the timed work
    // as unused.
    volatile qsizetype keep = 0;

    Report("AppendHexText (received bytes)", MegabytesPerSecond(chunk.size(), [&] {
               sink.clear();
               AppendHexText(sink, chunk);
               keep = sink.size();
           }));
    // These rates count hex text characters consumed, not bytes produced.
    Report("HexTextToBytes (hex text in)",
           MegabytesPerSecond(hex.size(), [&] { keep = HexTextToBytes(hex).size(); }));
    Report("CsumValue (hex text in)",
           MegabytesPerSecond(hex.size(), [&] { keep = CsumValue(hex, TCsumOptions{}); }));
    Report("code page ToUnicode (received bytes)",
           MegabytesPerSecond(chunk.size(), [&] { keep = page.ToUnicode(chunk).size(); }));
    Report("code page FromUnicode (characters)",
           MegabytesPerSecond(text.size(), [&] { keep = page.FromUnicode(text).size(); }));
    (void)keep;
}

// A Data.ini with many send rows: written, saved, loaded and read back.
void IniFileTimes(int rows) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Data.ini");
    QElapsedTimer timer;
    timer.start();
    {
        TIniFile ini(path);
        for (int n = 0; n < rows; ++n) {
            const QString index = QString::number(n);
            ini.WriteString("Component", "EditXData" + index, "02 31 0D 0A");
            ini.WriteString("Component", "CheckBoxXTimer" + index, "0");
            ini.WriteString("Component", "EditXTimer" + index, "1000");
            ini.WriteString("Component", "CheckBoxXHex" + index, "1");
            ini.WriteString("Component", "ButtonXGonder" + index, QStringLiteral("Gönder"));
        }
        ini.UpdateFile();
    }
    const qint64 writeMs = timer.restart();
    int found = 0;
    {
        const TIniFile ini(path);
        // Reading stops at the first missing EditXData index. Each row adds the length of "Gönder"
        // (6 UTF-16 units), so 2000 rows read back print 12000.
        for (int n = 0; ini.ValueExists("Component", "EditXData" + QString::number(n)); ++n)
            found += ini.ReadString("Component", "ButtonXGonder" + QString::number(n), "").size();
    }
    const qint64 readMs = timer.elapsed();
    // Each row writes five keys, hence rows * 5 entries.
    std::printf("Data.ini with %d rows (%d entries): write+save %lld ms, load+read %lld ms (%d)\n",
                rows, rows * 5, static_cast<long long>(writeMs), static_cast<long long>(readMs),
                found);
}

} // namespace

int main() {
    ConversionThroughput();
    IniFileTimes(2000);
    IniFileTimes(20000);
    return 0;
}
