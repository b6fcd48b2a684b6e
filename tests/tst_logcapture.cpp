// SPDX-License-Identifier: GPL-3.0-or-later
// The capture file: a flood of every byte value in chunks of every size lands whole and in
// order (compared by checksum), a failed write ends the capture with its reason, a new
// capture starts its file afresh unless it appends, and parts lose no byte at their
// boundaries.

#include "log/LogCapture.h"
#include "tests/support/FileBytes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <thread>

namespace {

// Hands bytes over in chunks of random sizes, as a window would. Settled, each chunk is on
// disk before the next one comes, so the writer sees every chunk alone, not a batch of them.
void WriteInChunks(TLogCapture& capture, const QByteArray& bytes, quint32 seed, bool settled) {
    QRandomGenerator random(seed);
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype n = qMin<qsizetype>(bytes.size() - at, 1 + random.bounded(300));
        capture.Write(QByteArrayView(bytes).sliced(at, n));
        at += n;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (settled && capture.BytesWritten() < at &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
}

// The sizes of the parts of a capture into path, in order, and their bytes joined.
QList<qsizetype> PartSizes(const QString& path, QByteArray* joined) {
    QList<qsizetype> sizes;
    for (int part = 0; QFile::exists(TLogCapture::PartPath(path, part)); ++part) {
        const QByteArray bytes = FileBytes(TLogCapture::PartPath(path, part));
        sizes << bytes.size();
        *joined += bytes;
    }
    return sizes;
}

QByteArray Lines(int count, int length) {
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += QByteArray(length - 1, char('a' + i % 26)) + '\n';
    return lines;
}

} // namespace

class TestLogCapture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 64 MB in chunks of 1 byte to 64 KB, as fast as the caller can hand them over.
    void floodIsCapturedWholeAndInOrder() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("flood.bin"));
        QByteArray source(64 << 20, Qt::Uninitialized);
        QRandomGenerator random(20261217);
        random.fillRange(reinterpret_cast<quint32*>(source.data()), source.size() / 4);

        TLogCapture capture;
        QVERIFY(capture.Start(path));
        QVERIFY(capture.Running());
        QCryptographicHash sent(QCryptographicHash::Sha256);
        qsizetype at = 0;
        while (at < source.size()) {
            const qsizetype n = qMin<qsizetype>(source.size() - at, 1 + random.bounded(64 * 1024));
            const QByteArrayView chunk(source.constData() + at, n);
            capture.Write(chunk);
            sent.addData(chunk);
            at += n;
        }
        QCOMPARE(capture.BytesTaken(), source.size());
        QVERIFY(capture.Stop());
        QVERIFY(!capture.Running());
        QCOMPARE(capture.BytesWritten(), source.size());
        const QByteArray written = FileBytes(path);
        QCOMPARE(written.size(), source.size());
        QCOMPARE(Sha256(written), sent.result());
    }

    void writeErrorEndsTheCapture() {
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        TLogCapture capture;
        QVERIFY(capture.Start(QStringLiteral("/dev/full")));
        capture.Write(QByteArray(100000, 'x'));
        QTRY_VERIFY(capture.Failed());
        QVERIFY(!capture.Error().isEmpty());
        const qint64 taken = capture.BytesTaken();
        capture.Write("more"); // nothing is taken once it has failed
        QCOMPARE(capture.BytesTaken(), taken);
        QVERIFY(!capture.Stop());
        QVERIFY(!capture.Running());
    }

    void fileThatCannotBeMade() {
        QTemporaryDir dir;
        TLogCapture capture;
        QVERIFY(!capture.Start(dir.filePath(QStringLiteral("no/such/folder/x.bin"))));
        QVERIFY(!capture.Running());
        QVERIFY(capture.Failed());
        QVERIFY(!capture.Error().isEmpty());
        capture.Write("x");
        QCOMPARE(capture.BytesTaken(), 0);
    }

    // Binary bytes as they are; a second capture into the same file starts it empty.
    void newCaptureStartsTheFileAfresh() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c.bin"));
        TLogCapture capture;
        QVERIFY(capture.Start(path));
        capture.Write(QByteArray("\0\r\n\xFF first", 10));
        QVERIFY(capture.Stop());
        QCOMPARE(FileBytes(path), QByteArray("\0\r\n\xFF first", 10));
        QVERIFY(capture.Start(path));
        QCOMPARE(capture.BytesTaken(), 0);
        capture.Write("second");
        QVERIFY(capture.Stop());
        QCOMPARE(FileBytes(path), QByteArray("second"));
    }

    void partNames_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("name");
        QTest::newRow("first part") << "/d/kayit.log" << 0 << "/d/kayit.log";
        QTest::newRow("extension kept") << "/d/kayit.log" << 1 << "/d/kayit-001.log";
        QTest::newRow("last extension") << "/d/a.tar.gz" << 12 << "/d/a.tar-012.gz";
        QTest::newRow("no extension") << "/d/kayit" << 2 << "/d/kayit-002";
        QTest::newRow("dot in the folder") << "/d.x/kayit" << 3 << "/d.x/kayit-003";
        QTest::newRow("hidden file") << "/d/.kayit" << 1 << "/d/.kayit-001";
        QTest::newRow("past three digits") << "k.bin" << 1234 << "k-1234.bin";
    }
    void partNames() {
        QFETCH(QString, path);
        QFETCH(int, part);
        QFETCH(QString, name);
        QCOMPARE(TLogCapture::PartPath(path, part), name);
    }

    // Joined, the parts give back exactly what was written, whatever the chunks: raw parts
    // end exactly at the size, text parts at their last line end, where a line longer than
    // a part is split at the size.
    void partsLoseNothingAtTheBoundary_data() {
        QTest::addColumn<bool>("lines");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QList<qsizetype>>("sizes");
        QByteArray random(2500, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(random.data()), 2500 / 4);
        QTest::newRow("raw, split at the size")
            << false << random << QList<qsizetype>{1000, 1000, 500};
        QTest::newRow("raw, the last part full")
            << false << random.first(2000) << QList<qsizetype>{1000, 1000};
        QTest::newRow("text, lines moved whole")
            << true << Lines(100, 30) << QList<qsizetype>{990, 990, 990, 30};
        QTest::newRow("text, a line longer than a part")
            << true << "short\n" + QByteArray(2500, 'x') + "\nend\n"
            << QList<qsizetype>{6, 1000, 1000, 505};
        QTest::newRow("text, no line end at all")
            << true << QByteArray(2100, 'y') << QList<qsizetype>{1000, 1000, 100};
    }
    void partsLoseNothingAtTheBoundary() {
        QFETCH(bool, lines);
        QFETCH(QByteArray, source);
        QFETCH(QList<qsizetype>, sizes);
        for (const quint32 seed : {1u, 2u, 3u, 4u}) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("kayit.log"));
            TLogCapture capture;
            QVERIFY(capture.Start(path, {.PartBytes = 1000, .PartsEndAtLines = lines}));
            WriteInChunks(capture, source, seed, seed % 2 == 0);
            QVERIFY(capture.Stop());
            QByteArray joined;
            QCOMPARE(PartSizes(path, &joined), sizes);
            QCOMPARE(joined, source);
            QCOMPARE(capture.BytesWritten(), source.size());
            QCOMPARE(capture.PartCount(), sizes.size());
        }
    }

    // Appending keeps what the files held: the first goes on after it, and one that is
    // already past the part size is left as it is.
    void appendContinuesExistingFiles() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("k.log"));
        const QByteArray old = Lines(4, 50);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        TLogCapture capture;
        QVERIFY(capture.Start(path, {.Append = true}));
        capture.Write("new\n");
        QVERIFY(capture.Stop());
        QCOMPARE(FileBytes(path), old + "new\n");

        QVERIFY(capture.Start(path, {.Append = true, .PartBytes = 100, .PartsEndAtLines = true}));
        capture.Write(Lines(3, 40));
        QVERIFY(capture.Stop());
        QCOMPARE(FileBytes(path), old + "new\n");
        QCOMPARE(FileBytes(TLogCapture::PartPath(path, 1)), Lines(2, 40));
        QCOMPARE(FileBytes(TLogCapture::PartPath(path, 2)), Lines(3, 40).sliced(80));
    }
};

QTEST_GUILESS_MAIN(TestLogCapture)
#include "tst_logcapture.moc"
