// SPDX-License-Identifier: GPL-3.0-or-later
// The capture file: a flood of every byte value in chunks of every size lands whole and in
// order (compared by checksum), a failed write ends the capture with its reason, and a new
// capture starts its file afresh.

#include "log/LogCapture.h"
#include "tests/support/FileBytes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(TestLogCapture)
#include "tst_logcapture.moc"
