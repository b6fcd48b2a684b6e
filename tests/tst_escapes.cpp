// SPDX-License-Identifier: GPL-3.0-or-later
// Escapes in text sends: what becomes a byte, what is sent as typed, and that the typed runs
// keep the window's encoding.

#include "window/Escapes.h"

#include <QTest>

class TestEscapes : public QObject {
    Q_OBJECT

private slots:
    void escapes_data();
    void escapes();
    void typedRunsKeepTheirEncoding();
};

namespace {

// Stands in for the window's encoder in the table tests by keeping only each character's low byte.
// The typed texts there are ASCII, so their plain runs come through unchanged.
QByteArray LowBytes(QStringView text) {
    QByteArray out;
    for (QChar c : text)
        out += char(c.unicode() & 0xFF);
    return out;
}

} // namespace

void TestEscapes::escapes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no escape") << "AT+X" << QByteArray("AT+X");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("line ends and tab") << "a\\r\\n\\tb" << QByteArray("a\r\n\tb");
    QTest::newRow("NUL") << "\\0" << QByteArray(1, '\0');
    QTest::newRow("backslash") << "a\\\\b" << QByteArray("a\\b");
    // The escaped backslash is consumed first, so the n after it stays a plain letter and gives no
    // line end.
    QTest::newRow("escaped backslash before n") << "\\\\n" << QByteArray("\\n");
    QTest::newRow("hex, either case") << "\\x02\\xfF\\x7E" << QByteArray("\x02\xFF\x7E");
    // "\x41" becomes 'A' after exactly two digits, and the third digit '4' is kept as ordinary
    // text.
    QTest::newRow("hex takes two digits only") << "\\x414" << QByteArray("A4");
    QTest::newRow("hex with one digit as typed") << "\\x4" << QByteArray("\\x4");
    QTest::newRow("hex with a non-digit as typed") << "\\x4G" << QByteArray("\\x4G");
    QTest::newRow("bare x as typed") << "\\x" << QByteArray("\\x");
    QTest::newRow("unknown escape as typed") << "\\a\\q" << QByteArray("\\a\\q");
    QTest::newRow("last lone backslash as typed") << "ab\\" << QByteArray("ab\\");
    QTest::newRow("lone backslash") << "\\" << QByteArray("\\");
    // Only "\0" is an escape, and the digits after it stay typed text. The expected array gets an
    // explicit size of 3 so its leading NUL is not taken as the end.
    QTest::newRow("digits after NUL stay text") << "\\012"
                                                << QByteArray("\x00"
                                                              "12",
                                                              3);
}

void TestEscapes::escapes() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    QCOMPARE(EncodeWithEscapes(typed, LowBytes), bytes);
}

// The text between escapes goes through the window's encoder; an escape's byte does not.
void TestEscapes::typedRunsKeepTheirEncoding() {
    const TTextEncoder utf8 = [](QStringView text) { return text.toUtf8(); };
    // ş encodes to C5 9F in UTF-8. The escape adds one raw C5 byte that is not re-encoded, then ş
    // repeats and \n gives 0A.
    QCOMPARE(EncodeWithEscapes(QStringLiteral("ş\\xC5ş\\n"), utf8),
             QByteArray("\xC5\x9F\xC5\xC5\x9F\n"));
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestEscapes)
#include "tst_escapes.moc"
