// SPDX-License-Identifier: GPL-3.0-or-later
// The log on disk: appends GiBs straight to a log store and prints, at each GiB, the cost per
// byte of that GiB and the memory the process holds (resident in all, of it file pages and
// anonymous memory); then the same at rest, after a read of the whole log and after a drop.
//
//   bench_logdisk [GiB (16)] [text|hex|stamped (text)] [limit in MiB (0: the store's own)]
//
// The store's file goes to the cache folder ($XDG_CACHE_HOME, ~/.cache, /var/tmp), which
// must have room for the log.

#include "bench/ProcStatus.h"
#include "log/LogStore.h"
#include "tests/support/Latin1Table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr qint64 kGiB = qint64(1) << 30;
constexpr qint64 kMiB = qint64(1) << 20;

// CPU time of the process, user and system: unlike the clock, it leaves out the waits for a
// disk that other programs share.
qint64 CpuNs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ns = [](const timeval& t) {
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_usec * 1000;
    };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

void PrintMemory(const char* when) {
    std::printf("%-40s RSS %6lld MiB (file %6lld, anon %5lld)\n", when,
                ProcStatusKiB("VmRSS:") / 1024, ProcStatusKiB("RssFile:") / 1024,
                ProcStatusKiB("RssAnon:") / 1024);
}

// A MiB of printable lines of 80 characters and CR LF.
QByteArray Chunk() {
    QByteArray chunk;
    for (int line = 0; chunk.size() < kMiB; ++line) {
        QByteArray text = QByteArray::number(line).rightJustified(8, '0') + ' ';
        while (text.size() < 80)
            text += char('A' + (text.size() + line) % 26);
        chunk += text + "\r\n";
    }
    chunk.resize(kMiB);
    return chunk;
}

void Append(TLogStore& store, const QByteArray& chunk, const QString& form) {
    if (form == u"hex") {
        store.AppendBytes(chunk, TLogByteForm::Hex());
        return;
    }
    if (form == u"stamped") {
        // A time stamp before each line, as the log's "Zaman" writes: two stretches a line.
        for (qsizetype at = 0; at < chunk.size(); at += 82) {
            store.AppendText(u"12:34:56.789 ");
            store.AppendBytes(chunk.mid(at, 82), TLogByteForm::Text(Latin1Table()));
        }
        return;
    }
    store.AppendBytes(chunk, TLogByteForm::Text(Latin1Table()));
}

// Reads every line back as the search and the save do.
qint64 ReadAll(const TLogStore& store) {
    qint64 sum = 0;
    std::vector<char16_t> buffer;
    for (qsizetype line = 0; line < store.LineCount(); ++line) {
        const qsizetype length = std::min<qsizetype>(store.LineLength(line), 4096);
        buffer.resize(size_t(length));
        store.Render(line, 0, length, buffer.data());
        sum += length ? buffer[size_t(length) / 2] : 0;
    }
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    const qint64 gib = args.size() > 1 ? args[1].toLongLong() : 16;
    const QString form = args.size() > 2 ? args[2] : QStringLiteral("text");
    const qint64 limitMiB = args.size() > 3 ? args[3].toLongLong() : 0;

    TLogStore store;
    store.SetLimit(limitMiB * kMiB);
    const QByteArray chunk = Chunk();
    std::printf("appending %lld GiB, form %s\n", gib, qPrintable(form));
    PrintMemory("start");
    QElapsedTimer clock;
    clock.start();
    qint64 lastNs = 0;
    qint64 lastCpu = CpuNs();
    for (qint64 mib = 1; mib <= gib * 1024; ++mib) {
        Append(store, chunk, form);
        if (mib % 1024 != 0)
            continue;
        const qint64 ns = clock.nsecsElapsed();
        const qint64 cpu = CpuNs();
        char when[80];
        std::snprintf(when, sizeof when, "at %lld GiB, %.2f ns/B (cpu %.2f)", mib / 1024,
                      double(ns - lastNs) / double(kGiB), double(cpu - lastCpu) / double(kGiB));
        PrintMemory(when);
        lastNs = ns;
        lastCpu = cpu;
        const TLogDrop drop = store.TakeDrop();
        if (drop.Any())
            std::printf("  dropped %lld MiB (%s)\n", drop.bytes / kMiB,
                        drop.diskFull ? "disk full" : "limit");
    }
    std::printf("lines %lld, kept %lld MiB, dropped %lld MiB, limit %lld MiB\n",
                qlonglong(store.LineCount()), store.StoredBytes() / kMiB,
                store.DroppedBytes() / kMiB, store.Limit() / kMiB);
    PrintMemory("at rest");
    QElapsedTimer reading;
    reading.start();
    const qint64 sum = ReadAll(store);
    std::printf("read every line in %.1f s (%lld)\n", double(reading.elapsed()) / 1000, sum);
    PrintMemory("after reading all");
    store.ReleaseMemory();
    PrintMemory("at rest again");
    store.DropOldest(store.StoredBytes() / 2);
    PrintMemory("after dropping half");
    return 0;
}
