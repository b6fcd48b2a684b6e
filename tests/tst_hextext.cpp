// SPDX-License-Identifier: GPL-3.0-or-later
// Hex text, its bytes, the XOR checksum and the conversion tool.

#include "window/HexText.h"

#include <QTest>

class TestHexText : public QObject {
    Q_OBJECT

private slots:
    void hexPairToByte_data();
    void hexPairToByte();
    void hexTextToBytes_data();
    void hexTextToBytes();
    void bytesToHexTextCoversEveryByte();
    void appendHexTextKeepsWhatIsThere();
    void csum_data();
    void csum();
    void textToHexText_data();
    void textToHexText();
    void hexTextToText_data();
    void hexTextToText();
};

void TestHexText::hexPairToByte_data() {
    QTest::addColumn<QString>("pair");
    QTest::addColumn<int>("value");
    QTest::newRow("FF") << "FF" << 0xFF;
    // Only upper-case digits count; any other character is 0, so "ff" and "0d" are both 0.
    QTest::newRow("lower case counts as 0") << "ff" << 0x00;
    QTest::newRow("0d: lower d is 0") << "0d" << 0x00;
    QTest::newRow("G1: non-digit high half") << "G1" << 0x01;
    QTest::newRow("empty") << "" << 0;
    // A missing low digit counts as 0, so "5" is 0x50.
    QTest::newRow("one digit is the high half") << "5" << 0x50;
    QTest::newRow("only the first two count") << "1234" << 0x12;
    QTest::newRow("non-Latin-1 character") << QStringLiteral("\u015E1") << 0x01;
    // The whole character is checked: Ş (U+015E) counts as 0, and so does Ł (U+0141) although its
    // low byte 0x41 is 'A'.
    QTest::newRow("character whose low byte is a digit") << QStringLiteral("\u0141A") << 0x0A;
}

void TestHexText::hexPairToByte() {
    QFETCH(QString, pair);
    QFETCH(int, value);
    QCOMPARE(int(HexPairToByte(pair)), value);
}

void TestHexText::hexTextToBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("pairs") << "0D 0A" << QByteArray("\x0D\x0A");
    // Blanks are removed first, wherever they are, and what remains is read in pairs.
    QTest::newRow("blanks anywhere") << "0 D 0 A" << QByteArray("\x0D\x0A");
    QTest::newRow("odd count drops the last digit") << "0D0A0" << QByteArray("\x0D\x0A");
    QTest::newRow("three digits") << "0D0" << QByteArray("\x0D");
    // A digit left over after the pairs is dropped, as in "0D0A0", but a text of a single digit
    // gives that digit as the high half: "1" is 0x10, "  7 " is 0x70.
    QTest::newRow("lone digit is the high half") << "1" << QByteArray("\x10");
    QTest::newRow("lone digit among blanks") << "  7 " << QByteArray("\x70");
    QTest::newRow("blanks only") << "   " << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("non-digits count as 0") << "x1 zz" << QByteArray("\x01\x00", 2);
    // A tab is not removed, so "4\t1" reads as the pair "4\t", 0x40, and the lone "1" is dropped.
    QTest::newRow("tab is no separator") << "4\t1" << QByteArray("\x40");
    // Without blanks the text is "4140D0A", which pairs as 41, 40, D0, and the last A is dropped.
    QTest::newRow("CR+LF after a text without blank") << "41 40D 0A" << QByteArray("\x41\x40\xD0");
}

void TestHexText::hexTextToBytes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(HexTextToBytes(text), bytes);
}

void TestHexText::bytesToHexTextCoversEveryByte() {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Each byte takes three characters, two upper-case digits and a blank, the last byte included;
    // the round trip shows HexTextToBytes ignores that last blank.
    const QString text = BytesToHexText(all);
    QCOMPARE(text.size(), 256 * 3);
    QCOMPARE(text.left(12), QStringLiteral("00 01 02 03 "));
    QCOMPARE(text.mid(0x0D * 3, 3), QStringLiteral("0D "));
    QCOMPARE(text.right(6), QStringLiteral("FE FF "));
    QCOMPARE(HexTextToBytes(text), all);
    QCOMPARE(BytesToHexText({}), QString());
}

void TestHexText::appendHexTextKeepsWhatIsThere() {
    QString log = QStringLiteral("[12 msn] ");
    // Appends after the text already there, here a response-time prefix; the size-2 array keeps
    // its NUL byte.
    AppendHexText(log, QByteArray("\x41\x0D\x0A"));
    AppendHexText(log, QByteArray("\x00\xFF", 2));
    QCOMPARE(log, QStringLiteral("[12 msn] 41 0D 0A 00 FF "));
}

void TestHexText::csum_data() {
    QTest::addColumn<QString>("text");
    // offset is the start value read as a hex pair; sira 0 starts at the first byte and 1 at the
    // second; durum 0 gives the result as one pair, 1 as two characters.
    QTest::addColumn<QString>("offset");
    QTest::addColumn<int>("sira");
    QTest::addColumn<int>("durum");
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QString>("result");
    // 00 ^ A5 ^ 01 ^ 02 is A6.
    QTest::newRow("from first, joined") << "A5 01 02"
                                        << "00" << 0 << 0 << "A6"
                                        << "A6";
    // Apart, each half of A6 becomes 0x30 plus that half: A gives 3A, 6 gives 36.
    QTest::newRow("from first, apart") << "A5 01 02"
                                       << "00" << 0 << 1 << "A6"
                                       << "3A 36";
    // Skipping A5 leaves 01 ^ 02, which is 03.
    QTest::newRow("from second, joined") << "A5 01 02"
                                         << "00" << 1 << 0 << "03"
                                         << "03";
    QTest::newRow("from second, apart") << "A5 01 02"
                                        << "00" << 1 << 1 << "03"
                                        << "30 33";
    // -1 in both, for no radio item chosen, gives what 1 gives.
    QTest::newRow("no radio item is the second byte") << "A5 01 02"
                                                      << "00" << -1 << -1 << "03"
                                                      << "30 33";
    // "2" is read as a pair without a low digit, 0x20; 01 ^ 02 ^ 03 is 0, so 20 stays.
    QTest::newRow("default offset 2 is 20") << "01 02 03"
                                            << "2" << 0 << 0 << "20"
                                            << "20";
    QTest::newRow("apart 00") << ""
                              << "00" << 0 << 1 << "00"
                              << "30 30";
    QTest::newRow("apart FF") << ""
                              << "FF" << 0 << 1 << "FF"
                              << "3F 3F";
    QTest::newRow("empty text gives the start value") << ""
                                                      << "2" << 0 << 0 << "20"
                                                      << "20";
    // Skipping the only byte leaves the start value.
    QTest::newRow("second byte of one byte") << "01"
                                             << "2" << 1 << 0 << "20"
                                             << "20";
    QTest::newRow("blanks ignored") << " 0 1 0 2 "
                                    << "00" << 0 << 0 << "03"
                                    << "03";
    QTest::newRow("odd count ignores the last digit") << "0102F"
                                                      << "00" << 0 << 0 << "03"
                                                      << "03";
    // From the second byte the first step is always taken: a lone third digit counts.
    QTest::newRow("second byte, three digits") << "01F"
                                               << "00" << 1 << 0 << "F0"
                                               << "F0";
    // The blank in " 2" is not removed here: it counts as a 0 high digit, giving 02.
    QTest::newRow("offset read like a pair") << ""
                                             << " 2" << 0 << 0 << "02"
                                             << "02";
    // T is no hex digit, so the pair "AT" is A0.
    QTest::newRow("plain text") << "AT"
                                << "00" << 0 << 0 << "A0"
                                << "A0";
}

void TestHexText::csum() {
    QFETCH(QString, text);
    QFETCH(QString, offset);
    QFETCH(int, sira);
    QFETCH(int, durum);
    QFETCH(QString, joined);
    QFETCH(QString, result);
    const TCsumOptions options{offset, sira, durum};
    QCOMPARE(Csum(text, options), result);
    // CsumValue is the single byte, which the joined column states in hex.
    QCOMPARE(int(CsumValue(text, options)), joined.toInt(nullptr, 16));
}

void TestHexText::textToHexText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    QTest::newRow("AB") << "AB"
                        << "41 42 ";
    QTest::newRow("c cedilla") << QStringLiteral("ç") << "E7 ";
    // Only the low 8 bits of each character are kept: ş is U+015F, so 5F.
    QTest::newRow("s cedilla keeps the low 8 bits") << QStringLiteral("ş") << "5F ";
    QTest::newRow("control characters") << QString("\r\n") << "0D 0A ";
    QTest::newRow("empty") << ""
                           << "";
}

void TestHexText::textToHexText() {
    QFETCH(QString, text);
    QFETCH(QString, hex);
    QCOMPARE(TextToHexText(text), hex);
}

void TestHexText::hexTextToText_data() {
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("text");
    QTest::newRow("Hi") << "48 69"
                        << "Hi";
    // Each byte becomes the character with that code, so E7 is ç.
    QTest::newRow("E7 is c cedilla") << "E7" << QStringLiteral("ç");
    // "410" has one digit past its pair, and that 0 is dropped.
    QTest::newRow("lone last digit ignored") << "41 0"
                                             << "A";
    // The expected text holds the NUL as a character of its own, so a result cut at the NUL would
    // not match.
    QTest::newRow("NUL survives") << "00 41" << QString(QChar(0)) + u'A';
    QTest::newRow("empty") << ""
                           << "";
}

void TestHexText::hexTextToText() {
    QFETCH(QString, hex);
    QFETCH(QString, text);
    QCOMPARE(HexTextToText(hex), text);
}

// Runs without a QApplication; only the hex functions are used.
QTEST_APPLESS_MAIN(TestHexText)
#include "tst_hextext.moc"
