// SPDX-License-Identifier: GPL-3.0-or-later
// The 8-bit code page tables and the program-wide page.

#include "platform/CodePage.h"

#include <QTest>

// Tests the 8-bit code page tables and the program-wide page of CodePage.h. TCodePage is built
// from a page number, reports the page it actually uses through Number(), and converts whole
// strings (ToUnicode, FromUnicode) or single bytes and characters (ToChar, ToByte). Unknown or
// multi-byte page numbers fall back to 1254. SetAnsiCodePage and AnsiCodePage hold one shared
// page, so the tests that change it set 1254 back before they return, because programWidePage
// expects to start from 1254.
class TestCodePage : public QObject {
    Q_OBJECT

private slots:
    void turkishLetters_data();
    void turkishLetters();
    void everyByteRoundTrips_data();
    void everyByteRoundTrips();
    void missingCharacterBecomesQuestionMark();
    void page1252();
    void unknownPageFallsBackTo1254_data();
    void unknownPageFallsBackTo1254();
    void onlyAnsiPagesForTheProgram_data();
    void onlyAnsiPagesForTheProgram();
    void programWidePage();
};

void TestCodePage::turkishLetters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("lower") << QStringLiteral("çğıöşü") << QByteArray("\xE7\xF0\xFD\xF6\xFE\xFC");
    QTest::newRow("upper") << QStringLiteral("ÇĞİÖŞÜ") << QByteArray("\xC7\xD0\xDD\xD6\xDE\xDC");
    QTest::newRow("caption") << QStringLiteral("Gönder") << QByteArray("G\xF6nder");
    QTest::newRow("euro and quotes") << QStringLiteral("€“”") << QByteArray("\x80\x93\x94");
    // The explicit length 4 keeps the trailing NUL, which the char pointer constructor alone would
    // stop at.
    QTest::newRow("ASCII and NUL")
        << QStringLiteral("A\r\n") + QChar(0) << QByteArray("A\r\n\0", 4);
}

// Each row is converted both ways, and every character of the text must also be reported as
// contained in the page.
void TestCodePage::turkishLetters() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const TCodePage page(1254);
    QCOMPARE(page.Number(), 1254);
    QCOMPARE(page.FromUnicode(text), bytes);
    QCOMPARE(page.ToUnicode(bytes), text);
    for (QChar c : text)
        QVERIFY(page.Contains(c));
}

void TestCodePage::everyByteRoundTrips_data() {
    QTest::addColumn<int>("number");
    for (int number : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258})
        QTest::newRow(qPrintable(QString::number(number))) << number;
}

// Decoding all 256 bytes must give exactly 256 characters and encode back unchanged. ToChar and
// ToByte must also agree byte by byte, so none of the listed pages has a byte that is lost.
void TestCodePage::everyByteRoundTrips() {
    QFETCH(int, number);
    const TCodePage page(number);
    QCOMPARE(page.Number(), number);
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = page.ToUnicode(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(page.FromUnicode(text), all);
    for (int b = 0; b < 256; ++b)
        QCOMPARE(page.ToByte(page.ToChar(uchar(b))), uchar(b));
}

void TestCodePage::missingCharacterBecomesQuestionMark() {
    const TCodePage page(1254);
    // 0x81 is undefined in 1254: it stands for U+0081 and comes back as 0x81.
    QCOMPARE(page.ToChar(0x81), QChar(0x81));
    QCOMPARE(page.FromUnicode(u"\u0081"), QByteArray("\x81"));
    QVERIFY(!page.Contains(QChar(0x0416)));
    QCOMPARE(page.ToByte(QChar(0x0416)), uchar('?'));
    // One "?" per missing character, also for one outside the 16-bit range.
    QCOMPARE(page.FromUnicode(u"Ж€😀ş"), QByteArray("?\x80?\xFE"));
    // A lone high surrogate is also a missing character and yields a single "?".
    QCOMPARE(page.FromUnicode(QString(QChar(0xD800))), QByteArray("?"));
    QCOMPARE(page.FromUnicode(u""), QByteArray());
}

// The same bytes read as different letters than under 1254. ş has no byte in 1252, so it becomes
// "?".
void TestCodePage::page1252() {
    const TCodePage page(1252);
    QCOMPARE(page.ToUnicode("\xD0\xDE\xF0\xFD\xFE"), QStringLiteral("ÐÞðýþ"));
    QCOMPARE(page.FromUnicode(u"ş€é"), QByteArray("?\x80\xE9"));
}

void TestCodePage::unknownPageFallsBackTo1254_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("no such page") << 4711;
    QTest::newRow("UTF-8") << 65001;
    QTest::newRow("double-byte page") << 932;
}

// Each fallback must behave like 1254, including passing the undefined byte 0x81 through as
// U+0081.
void TestCodePage::unknownPageFallsBackTo1254() {
    QFETCH(int, number);
    const TCodePage page(number);
    QCOMPARE(page.Number(), 1254);
    QCOMPARE(page.ToChar(0xFE), QChar(u'ş'));
    QCOMPARE(page.ToChar(0x81), QChar(0x81));
}

// Pages iconv knows but that lose bytes on the way bytes -> text -> bytes (under 857 a hex
// "E7" went out as 87) are not taken for the program.
void TestCodePage::onlyAnsiPagesForTheProgram_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("used");
    QTest::newRow("874") << 874 << 874;
    QTest::newRow("1250") << 1250 << 1250;
    QTest::newRow("1258") << 1258 << 1258;
    QTest::newRow("857, DOS Turkish") << 857 << 1254;
    QTest::newRow("864") << 864 << 1254;
    QTest::newRow("875, EBCDIC") << 875 << 1254;
    QTest::newRow("1046") << 1046 << 1254;
    QTest::newRow("1249") << 1249 << 1254;
    QTest::newRow("1259") << 1259 << 1254;
    QTest::newRow("1388") << 1388 << 1254;
    QTest::newRow("65001") << 65001 << 1254;
    QTest::newRow("0") << 0 << 1254;
    QTest::newRow("negative") << -1252 << 1254;
}

// SetAnsiCodePage returns true only when it takes the number asked for. The E7 round trip must
// hold for whatever page is then in use. Setting 1254 again at the end keeps later tests
// independent of this row.
void TestCodePage::onlyAnsiPagesForTheProgram() {
    QFETCH(int, number);
    QFETCH(int, used);
    QCOMPARE(SetAnsiCodePage(number), number == used);
    QCOMPARE(AnsiCodePage().Number(), used);
    QCOMPARE(AnsiCodePage().FromUnicode(AnsiCodePage().ToUnicode("\xE7")), QByteArray("\xE7"));
    SetAnsiCodePage(1254);
}

// kept is taken while 1252 is active, so it must keep converting 0xF0 under 1252 after the shared
// page returns to 1254.
void TestCodePage::programWidePage() {
    QCOMPARE(AnsiCodePage().Number(), 1254);
    QCOMPARE(AnsiCodePage().ToChar(0xF0), QChar(u'ğ'));
    SetAnsiCodePage(1252);
    QCOMPARE(AnsiCodePage().Number(), 1252);
    QCOMPARE(AnsiCodePage().ToChar(0xF0), QChar(u'ð'));
    const TCodePage& kept = AnsiCodePage();
    SetAnsiCodePage(1254);
    QCOMPARE(AnsiCodePage().ToChar(0xF0), QChar(u'ğ'));
    // A page once handed out stays valid.
    QCOMPARE(kept.ToChar(0xF0), QChar(u'ð'));
}

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
