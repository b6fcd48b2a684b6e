// SPDX-License-Identifier: GPL-3.0-or-later
// The log's hex dump form: the line formatter, the store's dump lines (offsets over the
// received stream, partial lines that grow, other lines in between, clearing), what copy,
// search and save see, and the lines against the canonical dump of the system's hexdump.

#include "log/LogDump.h"
#include "log/LogSave.h"
#include "log/LogSearch.h"
#include "log/LogStore.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

TLogCharTable Latin1Table() {
    TLogCharTable table{};
    for (int b = 0; b < 256; ++b)
        table[size_t(b)] = char16_t(b);
    return table;
}

QStringList Lines(const TLogStore& store) {
    return store.Text().split(u'\n');
}

// A script of the store's calls: "D:bytes" appends dump bytes, "d:bytes" adds them on a new
// line, "L:text" adds a line of the log's own, "T:text" appends text, "H:bytes" and
// "S:bytes" append received bytes as hex pairs and as text, "C:n" counts n received bytes
// kept elsewhere, "X" clears.
void Run(TLogStore& store, const QStringList& script) {
    static const TLogCharTable table = Latin1Table();
    for (const QString& step : script) {
        const QString arg = step.mid(2);
        const QByteArray bytes = arg.toLatin1();
        switch (step[0].unicode()) {
        case 'D':
            store.AppendBytes(bytes, TLogByteForm::HexDump());
            break;
        case 'd':
            store.AddBytes(bytes, TLogByteForm::HexDump());
            break;
        case 'L':
            store.AddLine(arg);
            break;
        case 'T':
            store.AppendText(arg);
            break;
        case 'H':
            store.AppendBytes(bytes, TLogByteForm::Hex());
            break;
        case 'S':
            store.AppendBytes(bytes, TLogByteForm::Text(table));
            break;
        case 'C':
            store.CountReceived(arg.toLongLong());
            break;
        case 'X':
            store.Clear();
            break;
        }
    }
}

const QString Abc16 = QStringLiteral("ABCDEFGHIJKLMNOP");

} // namespace

class TestLogDump : public QObject {
    Q_OBJECT

private slots:
    void lineLayout_data() {
        QTest::addColumn<quint64>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        QTest::newRow("whole") << quint64(0) << QByteArray("ABCDEFGHIJKLMNOP")
                               << "00000000  41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50  "
                                  "|ABCDEFGHIJKLMNOP|";
        QTest::newRow("one byte, padded") << quint64(0x1F) << QByteArray("z")
                                          << "0000001F  7A                                      "
                                             "          |z|";
        QTest::newRow("eight: no pair past the gap")
            << quint64(0x10) << QByteArray("01234567")
            << "00000010  30 31 32 33 34 35 36 37                           |01234567|";
        QTest::newRow("nine") << quint64(0xABCDEF) << QByteArray("012345678")
                              << "00ABCDEF  30 31 32 33 34 35 36 37  38                       "
                                 "|012345678|";
        QTest::newRow("not printable")
            << quint64(0) << QByteArray("\x00\x1F\x20\x7E\x7F\x80\xFF\x0D\x0A", 9)
            << "00000000  00 1F 20 7E 7F 80 FF 0D  0A                       |.. ~.....|";
        QTest::newRow("past 4 GiB: eight digits")
            << quint64(0x123456780) << QByteArray("a")
            << "23456780  61                                                |a|";
    }
    void lineLayout() {
        QFETCH(quint64, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        QCOMPARE(DumpLine(offset, bytes), line);
        QCOMPARE(DumpLine(offset, bytes).size(), DumpLineLength(bytes.size()));
        // Any part of the line is that part of the whole.
        for (qsizetype begin : {qsizetype(0), qsizetype(9), qsizetype(59), line.size() - 1}) {
            QString part(line.size() - begin, u'#');
            RenderDumpLine(offset, reinterpret_cast<const unsigned char*>(bytes.constData()),
                           int(bytes.size()), begin, line.size(),
                           reinterpret_cast<char16_t*>(part.data()));
            QCOMPARE(part, line.mid(begin));
        }
    }

    // Dump lines in the store: offsets over every received byte, lines aligned on 16 after
    // a line of another kind, text after a dump line on its own line.
    void storeLines_data() {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("lines");
        const QString row0 = DumpLine(0, Abc16.toLatin1());
        QTest::newRow("partial line grows") << QStringList{"D:ABC", "D:DEFGHIJKLMNOP", "D:q"}
                                            << QStringList{row0, DumpLine(16, "q")};
        QTest::newRow("own line ends the dump line; next starts at its offset up to 16")
            << QStringList{"D:ABCDE", "L:* Port", "D:" + Abc16}
            << QStringList{DumpLine(0, "ABCDE"), "* Port", DumpLine(5, "ABCDEFGHIJK"),
                           DumpLine(16, "LMNOP")};
        QTest::newRow("text appended after dump goes below")
            << QStringList{"D:AB", "T:x", "T:y", "D:C"}
            << QStringList{DumpLine(0, "AB"), "xy", DumpLine(2, "C")};
        QTest::newRow("appended dump takes an empty last line, added one a new line")
            << QStringList{"L:", "D:AB", "d:CD", "T:x\n", "D:E"}
            << QStringList{DumpLine(0, "AB"), DumpLine(2, "CD"), "x", DumpLine(4, "E")};
        QTest::newRow("counted bytes move the offset, bytes of other forms alone do not")
            << QStringList{"H:AB", "S:C\r\n", "C:5", "D:z"}
            << QStringList{"41 42 C", DumpLine(5, "z")};
        QTest::newRow("counted bytes break the dump line")
            << QStringList{"D:AB", "C:3", "D:C"}
            << QStringList{DumpLine(0, "AB"), DumpLine(5, "C")};
        QTest::newRow("clear starts at zero")
            << QStringList{"D:ABC", "X", "D:z"} << QStringList{DumpLine(0, "z")};
    }
    void storeLines() {
        QFETCH(QStringList, script);
        QFETCH(QStringList, lines);
        TLogStore store;
        Run(store, script);
        QCOMPARE(Lines(store), lines);
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(store.LineLength(i), lines[i].size());
        qint64 chars = 0;
        for (const QString& line : lines)
            chars += line.size();
        QCOMPARE(store.Length(), chars);
    }

    // What a text capture is told piece by piece (the text up to the settled end after each
    // append) adds up to the log's text: a dump line still filling is told once it is whole
    // or ended, never as a part that changes afterwards.
    void settledTextAddsUp() {
        TLogStore store;
        QString told;
        auto run = [&](const QStringList& script) {
            for (const QString& step : script) {
                const TLogPos from = store.SettledEnd();
                Run(store, {step});
                told += store.Text(from, store.SettledEnd());
            }
        };
        run({"L:* Port", "D:ABC", "D:DEFGHIJKLMNOP"});
        QCOMPARE(told, "* Port\n" + DumpLine(0, Abc16.toLatin1()));
        run({"D:qr"});
        QCOMPARE(told, "* Port\n" + DumpLine(0, Abc16.toLatin1()) + u'\n');
        run({"D:s", "L:[5 msn] ", "T:x"});
        QCOMPARE(told, store.Text());
    }

    // Copy, search and save read the dump's text; the store keeps one byte per dump byte.
    void copySearchSaveAndCost() {
        TLogStore store;
        store.AddLine(QStringLiteral("* Port açıldı"));
        QByteArray bytes;
        for (int i = 0; i < 40; ++i)
            bytes += char('A' + i % 26);
        store.AppendBytes(bytes, TLogByteForm::HexDump());
        QCOMPARE(store.Text({1, 50}, {2, 10}),
                 DumpLine(0, bytes.left(16)).mid(50) + u'\n' + QStringLiteral("00000010  "));
        QCOMPARE(store.Mid(3, 61, 8), QStringLiteral("GHIJKLMN"));

        TLogSearch search(store);
        search.Start(QStringLiteral("|QRSTUVWXYZABCDEF|"), {}, true, Qt::CaseSensitive);
        while (search.Continue(1000) == TLogSearch::Searching) {
        }
        QCOMPARE(search.State(), TLogSearch::Found);
        QCOMPARE(search.Match().begin, (TLogPos{2, 60}));

        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/log.txt");
        TLogSaveJob save(store, path);
        while (save.Step(7)) {
        }
        QVERIFY(save.Ok());
        QVERIFY(save.TakeFile()->commit());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).trimmed(), store.Text());

        TLogStore big;
        const QByteArray block(1 << 20, '\x5A');
        for (int i = 0; i < 4; ++i)
            big.AppendBytes(block, TLogByteForm::HexDump());
        QCOMPARE(big.StoredBytes(), qint64(4) << 20);
        QCOMPARE(big.LineCount(), qsizetype(1) << 18);
        // A byte per byte, and the line starts (eight bytes a line, on disk with the bytes).
        QVERIFY2(big.MemoryUsed() < size_t(7) << 20, qPrintable(QString::number(big.MemoryUsed())));
    }

    // Random data in chunks of random sizes, against the system's canonical dump.
    void matchesHexdump() {
        const QString hexdump = QStandardPaths::findExecutable(QStringLiteral("hexdump"));
        if (hexdump.isEmpty())
            QSKIP("hexdump is not installed (bsdextrautils)");
        QRandomGenerator random(16);
        QByteArray data(5000, Qt::Uninitialized);
        for (char& c : data)
            c = char(random.bounded(256));
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/data.bin");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
        file.close();
        QProcess process;
        process.start(hexdump, {QStringLiteral("-C"), QStringLiteral("-v"), path});
        QVERIFY(process.waitForFinished(10000));
        QStringList expected = QString::fromLatin1(process.readAllStandardOutput()).split(u'\n');
        // The total's line at the end, and the empty one after it, are no lines of bytes.
        expected = expected.mid(0, expected.size() - 2);

        TLogStore store;
        for (qsizetype at = 0; at < data.size();) {
            const qsizetype chunk = std::min<qsizetype>(random.bounded(1, 40), data.size() - at);
            store.AppendBytes(data.mid(at, chunk), TLogByteForm::HexDump());
            at += chunk;
        }
        const QStringList lines = Lines(store);
        QCOMPARE(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i], expected[i].left(60).toUpper() + expected[i].mid(60));
    }
};

QTEST_GUILESS_MAIN(TestLogDump)
#include "tst_logdump.moc"
