// SPDX-License-Identifier: GPL-3.0-or-later
// How a file send cuts a file into pieces (line ends split between reads, long lines and
// blocks in parts, the pause only after a whole line or block), and how its progress reads.

#include "window/FileChunker.h"
#include "window/TransferText.h"

#include <QRandomGenerator>
#include <QTest>

// Registers TFileSendPlan with the meta-type system so pieces_data can use it as a column and
// pieces can QFETCH it.
Q_DECLARE_METATYPE(TFileSendPlan)

namespace {

// Pauses holds one character per piece, at the same index as in Pieces, so a row checks both as
// two plain values.
struct TCut {
    QByteArrayList Pieces;
    // '+' for a piece with a pause after it, '-' for one without.
    QString Pauses;
};

// Takes every ready piece after each read, so pieces come out as soon as they can be cut.
// EndOfFile and a last drain then give what only the end closes, such as an unended line or a
// short block. A chunker still holding bytes then aborts the whole run through qFatal, not just
// one row.
TCut Cut(const TFileSendPlan& plan, const QByteArrayList& reads) {
    TFileChunker chunker(plan);
    TCut cut;
    auto drain = [&] {
        while (std::optional<TFilePiece> piece = chunker.Next()) {
            cut.Pieces << piece->Bytes;
            cut.Pauses += piece->PauseAfter ? u'+' : u'-';
        }
    };
    for (const QByteArray& read : reads) {
        chunker.Feed(read);
        drain();
    }
    chunker.EndOfFile();
    drain();
    if (!chunker.Done())
        qFatal("the chunker kept bytes after the file's end");
    return cut;
}

// blockSize defaults to 64 and matters only in Blocks rows; every plan gets the same 10.
TFileSendPlan Plan(TFileSendMode mode, qsizetype blockSize = 64) {
    return TFileSendPlan{mode, 10, blockSize};
}

} // namespace

class TestFileChunker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pieces_data();
    void pieces();
    void anyReadsGiveTheFileBackInBoundedPieces();
    void progressText_data();
    void progressText();
};

void TestFileChunker::pieces_data() {
    QTest::addColumn<TFileSendPlan>("plan");
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QString>("pauses");

    // Every line pauses, the unended last one too: "a\n", "bb\r\n", "cc\r" and "d" give four
    // pieces and four '+'.
    const auto lines = Plan(TFileSendMode::Lines);
    QTest::newRow("lines: LF, CR LF, lone CR, last line unended")
        << lines << QByteArrayList{"a\nbb\r\ncc\rd"} << QByteArrayList{"a\n", "bb\r\n", "cc\r", "d"}
        << "++++";
    // The CR ending the first read is held until the next read shows its LF, so "a\r" and "\n" do
    // not come out as two lines.
    QTest::newRow("lines: CR LF split between reads stays one line end")
        << lines << QByteArrayList{"a\r", "\nb\n"} << QByteArrayList{"a\r\n", "b\n"} << "++";
    QTest::newRow("lines: CR as the file's last byte")
        << lines << QByteArrayList{"a\r"} << QByteArrayList{"a\r"} << "+";
    QTest::newRow("lines: empty lines are lines")
        << lines << QByteArrayList{"\n\n"} << QByteArrayList{"\n", "\n"} << "++";
    // MaxPiece + 5 x's then "\nz": the first MaxPiece x's go without a pause, the other 5 go with
    // the LF and pause, and "z" closes at the file's end.
    const QByteArray longLine(TFileChunker::MaxPiece + 5, 'x');
    QTest::newRow("lines: a line longer than a piece goes in parts, pause at its end")
        << lines << QByteArrayList{longLine + "\nz"}
        << QByteArrayList{longLine.left(TFileChunker::MaxPiece), "xxxxx\n", "z"} << "-++";

    QTest::newRow("blocks: the last one short")
        << Plan(TFileSendMode::Blocks, 3) << QByteArrayList{"abcdefgh"}
        << QByteArrayList{"abc", "def", "gh"} << "+++";
    // Reads of 2, 3 and 1 bytes are regrouped at block borders, not at read borders.
    QTest::newRow("blocks: across reads")
        << Plan(TFileSendMode::Blocks, 3) << QByteArrayList{"ab", "cde", "f"}
        << QByteArrayList{"abc", "def"} << "++";
    // A block of 2 * MaxPiece goes as two MaxPiece parts, only the second pausing; the one byte
    // past it is a short last block.
    const QByteArray twoPieces(2 * TFileChunker::MaxPiece + 1, 'y');
    QTest::newRow("blocks: a block longer than a piece goes in parts")
        << Plan(TFileSendMode::Blocks, 2 * TFileChunker::MaxPiece) << QByteArrayList{twoPieces}
        << QByteArrayList{twoPieces.left(TFileChunker::MaxPiece),
                          twoPieces.left(TFileChunker::MaxPiece), "y"}
        << "-++";
    // Raw pieces follow the reads as given: "a\nb" is not split at its LF.
    QTest::newRow("raw: no pauses, line ends are data")
        << Plan(TFileSendMode::Raw) << QByteArrayList{"a\nb", "c"} << QByteArrayList{"a\nb", "c"}
        << "--";
    QTest::newRow("an empty file has no pieces")
        << Plan(TFileSendMode::Lines) << QByteArrayList{} << QByteArrayList{} << "";
}

void TestFileChunker::pieces() {
    QFETCH(TFileSendPlan, plan);
    QFETCH(QByteArrayList, reads);
    const TCut cut = Cut(plan, reads);
    QTEST(cut.Pieces, "pieces");
    QTEST(cut.Pauses, "pauses");
}

// Whatever the reads' sizes: the pieces put together are the file, none is longer than a
// piece may be, and a lines cut pauses exactly after each line end.
void TestFileChunker::anyReadsGiveTheFileBackInBoundedPieces() {
    // A fixed seed gives the same file and read sizes on every run.
    QRandomGenerator random(18);
    QByteArray file(300 * 1024, Qt::Uninitialized);
    for (char& byte : file)
        byte = char(random.bounded(256));
    // Long runs without a line end, so lines also come in parts.
    file.replace('\n', 'n');
    file.replace('\r', 'r');
    // LFs at 1000, 100328, 199656 and 298984 of 307200 bytes: four line ends, and the file ends
    // inside a fifth, unended line.
    for (int at = 1000; at < file.size(); at += 97 * 1024)
        file[at] = '\n';
    QByteArrayList reads;
    for (qsizetype at = 0; at < file.size();) {
        // Reads of 1 to 90 KiB, the last one cut to what remains, so read borders fall anywhere in
        // lines and blocks.
        const qsizetype size = std::min<qsizetype>(1 + random.bounded(90 * 1024), file.size() - at);
        reads << file.mid(at, size);
        at += size;
    }
    for (const TFileSendPlan& plan : {Plan(TFileSendMode::Raw), Plan(TFileSendMode::Lines),
                                      Plan(TFileSendMode::Blocks, 1000)}) {
        const TCut cut = Cut(plan, reads);
        // join() without a separator must give the file back: no byte lost, doubled or moved.
        QCOMPARE(cut.Pieces.join(), file);
        for (const QByteArray& piece : cut.Pieces)
            QVERIFY(piece.size() <= TFileChunker::MaxPiece);
        if (plan.Mode == TFileSendMode::Lines)
            QCOMPARE(cut.Pauses.count(u'+'), file.count('\n') + 1);
    }
}

void TestFileChunker::progressText_data() {
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("text");
    constexpr qint64 MiB = 1024 * 1024;
    QTest::newRow("at the start: no rate yet")
        << qint64(0) << 10 * MiB << qint64(0) << "0 bayt / 10 MiB (%0)";
    // 1023 of 2048 is 49.95 percent, shown as %49, so the percent is cut, not rounded; 2048 bytes
    // show one decimal as 2,0 KiB.
    QTest::newRow("under a second's half: no rate yet")
        << qint64(1023) << qint64(2048) << qint64(400) << "1023 bayt / 2,0 KiB (%49)";
    // 1258300 bytes in 10 s is 125830 B/s, 122.9 KiB/s shown as 123; the 9227460 bytes left take
    // 73.3 s, shown as 1 dk 14 s, so part of a second counts as a whole one.
    QTest::newRow("running") << qint64(1258300) << 10 * MiB << qint64(10000)
                             << "1,2 MiB / 10 MiB (%12), 123 KiB/s, kalan 1 dk 14 s";
    // At 1024 B/s the 10484736 bytes left take 10239 s, 2 h 50 min 39 s; with hours the seconds
    // are left out.
    QTest::newRow("hours left") << qint64(1024) << 10 * MiB << qint64(1000)
                                << "1,0 KiB / 10 MiB (%0), 1,0 KiB/s, kalan 2 sa 50 dk";
    // 10230 bytes is 9.99 KiB, which rounds to 10 and then shows no decimal; with all sent there
    // is no time-left part.
    QTest::newRow("9.99 KiB rounds to 10 without a decimal")
        << qint64(10230) << qint64(10230) << qint64(1000) << "10 KiB / 10 KiB (%100), 10 KiB/s";
    QTest::newRow("an empty file is whole")
        << qint64(0) << qint64(0) << qint64(0) << "0 bayt / 0 bayt (%100)";
}

void TestFileChunker::progressText() {
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(qint64, elapsedMs);
    QTEST(TransferProgressText(done, total, elapsedMs), "text");
}

// Runs without a QApplication; the chunker and TransferProgressText are tested as plain functions.
QTEST_APPLESS_MAIN(TestFileChunker)
#include "tst_filechunker.moc"
