// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 read across the chunks of a stream: every split point of valid text and of text with
// invalid sequences gives the text read whole, and no valid byte near an invalid one is lost.
// Which runs of the decoded text the log keeps as bytes of the code page.

#include "window/TextEncoding.h"

#include <QTest>

namespace {

// "aşğ€😀": one, two, two, three and four bytes.
const QByteArray kMixed("a\xC5\x9F\xC4\x9F\xE2\x82\xAC\xF0\x9F\x98\x80");

QString Fffd() {
    return QStringLiteral("\uFFFD");
}

// The text of a stream fed as the given chunks.
QString DecodeChunks(const QList<QByteArray>& chunks) {
    TUtf8Stream stream;
    QString text;
    for (const QByteArray& chunk : chunks)
        text += stream.Decode(chunk);
    return text;
}

// The pieces of a stream of texts as the log gets them, ASCII and "ş" having a byte of their
// own: "b:" runs kept as bytes, "u:" as UTF-16, the pieces of one text apart by "|", the
// texts by " / ".
QString Pieces(const QStringList& texts) {
    TByteRuns::TOneByteChars oneByte;
    for (char16_t c = 0; c < 0x80; ++c)
        oneByte.set(c);
    oneByte.set(u'ş');
    TByteRuns runs;
    QStringList out;
    for (const QString& text : texts) {
        QStringList pieces;
        for (const TByteRuns::TPiece& p : runs.Split(text, oneByte))
            pieces << (p.Bytes ? QStringLiteral("b:") : QStringLiteral("u:")) + p.Text.toString();
        out << pieces.join(u'|');
    }
    return out.join(QStringLiteral(" / "));
}

} // namespace

class TestTextEncoding : public QObject {
    Q_OBJECT

private slots:
    void everySplitReadsAsWhole_data();
    void everySplitReadsAsWhole();
    void byteByByteReadsAsWhole();
    void sequenceKeptBackUntilComplete();
    void resetDropsBegunSequence();
    void sendsEncodeAsUtf8();
    void longRunsAsBytes_data();
    void longRunsAsBytes();
};

void TestTextEncoding::everySplitReadsAsWhole_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("aşğ€😀") << kMixed << QStringLiteral("aşğ€😀");
    QTest::newRow("lone C5") << QByteArray("x\xC5y") << "x" + Fffd() + "y";
    QTest::newRow("C5 41") << QByteArray("x\xC5\x41y") << "x" + Fffd() + "Ay";
    QTest::newRow("C5 at the end, then text")
        << QByteArray("\xC5") + kMixed << Fffd() + QStringLiteral("aşğ€😀");
    QTest::newRow("surrogate ED A0 80")
        << QByteArray("x\xED\xA0\x80y") << "x" + Fffd() + Fffd() + Fffd() + "y";
    QTest::newRow("F8") << QByteArray("x\xF8y") << "x" + Fffd() + "y";
    QTest::newRow("FF before ş") << QByteArray("x\xFF\xC5\x9Fy") << "x" + Fffd() + "şy";
    QTest::newRow("cut four-byte sequence")
        << QByteArray("x\xF0\x9F\x98y") << "x" + Fffd() + Fffd() + Fffd() + "y";
    QTest::newRow("initial BOM stays")
        << QByteArray("\xEF\xBB\xBFok") << QStringLiteral("\uFEFFok");
}

// Two chunks, split at every place.
void TestTextEncoding::everySplitReadsAsWhole() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    for (qsizetype at = 0; at <= bytes.size(); ++at)
        QVERIFY2(DecodeChunks({bytes.left(at), bytes.mid(at)}) == text,
                 qPrintable(QStringLiteral("split at %1").arg(at)));
}

void TestTextEncoding::byteByByteReadsAsWhole() {
    QList<QByteArray> bytes;
    for (char b : kMixed)
        bytes.append(QByteArray(1, b));
    QCOMPARE(DecodeChunks(bytes), QStringLiteral("aşğ€😀"));
}

// Nothing is shown of a sequence until its last byte is there.
void TestTextEncoding::sequenceKeptBackUntilComplete() {
    TUtf8Stream stream;
    QCOMPARE(stream.Decode("a\xE2\x82"), QStringLiteral("a"));
    QCOMPARE(stream.Decode("\xAC"), QStringLiteral("€"));
}

void TestTextEncoding::resetDropsBegunSequence() {
    TUtf8Stream stream;
    QCOMPARE(stream.Decode("\xC5"), QString());
    stream.Reset();
    QCOMPARE(stream.Decode("\x9F"
                           "a"),
             Fffd() + "a");
}

void TestTextEncoding::sendsEncodeAsUtf8() {
    QCOMPARE(TextToUtf8(u"aşğ€😀"), kMixed);
    QCOMPARE(Utf8ToText(kMixed), QStringLiteral("aşğ€😀"));
}

void TestTextEncoding::longRunsAsBytes_data() {
    const QString a63(63, u'a'), a64(64, u'a'), x8(8, u'x');
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("pieces");
    QTest::newRow("short run stays UTF-16")
        << QStringList{a63 + QStringLiteral("ğ")} << "u:" + a63 + QStringLiteral("ğ");
    QTest::newRow("long run as bytes, then back")
        << QStringList{QStringLiteral("ğ") + a64 + QStringLiteral("ğb")}
        << QStringLiteral("u:ğ|b:") + a64 + QStringLiteral("|u:ğb");
    QTest::newRow("one-byte letters in the run")
        << QStringList{QStringLiteral("ğ") + a63 + QStringLiteral("ş😀")}
        << QStringLiteral("u:ğ|b:") + a63 + QStringLiteral("ş|u:😀");
    QTest::newRow("bytes go on while ASCII goes on")
        << QStringList{a64, QStringLiteral("c"), QStringLiteral("ç")}
        << "b:" + a64 + QStringLiteral(" / b:c / u:ç");
    QString prose;
    for (int i = 0; i < 40; ++i)
        prose += QStringLiteral("Sıcaklık: 23.5 derece, nem: 41 yüzde\r\n");
    QTest::newRow("prose with a letter of no byte every few words")
        << QStringList{prose} << "u:" + prose;
    // Small chunks of a long run: its length shows only as it goes on.
    QStringList chunks(40, x8);
    QString pieces = QStringList(31, "u:" + x8).join(QStringLiteral(" / "));
    pieces += QStringLiteral(" / ") + QStringList(9, "b:" + x8).join(QStringLiteral(" / "));
    QTest::newRow("a run over small chunks") << chunks << pieces;
}

// Pieces that together are the text, one-byte characters as bytes only where a run pays for
// the change.
void TestTextEncoding::longRunsAsBytes() {
    QFETCH(QStringList, texts);
    QFETCH(QString, pieces);
    QCOMPARE(Pieces(texts), pieces);
}

QTEST_GUILESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
