// SPDX-License-Identifier: GPL-3.0-or-later
// Text to number: decimal, "$" and "0x" hexadecimal, and the error for anything else.

#include "platform/Convert.h"
#include "platform/Exceptions.h"

#include <QTest>

class TestConvert : public QObject {
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void notNumbers_data();
    void notNumbers();
};

void TestConvert::numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "70000" << 70000;
    QTest::newRow("dollar hex") << "$FF" << 255;
    QTest::newRow("0x hex") << "0x10" << 16;
    QTest::newRow("0X, lower digits") << "0Xff" << 255;
    QTest::newRow("negative") << "-5" << -5;
    QTest::newRow("plus") << "+5" << 5;
    QTest::newRow("leading blank") << " 7" << 7;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int before
    // negation.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
    // Hex text is read as a 32-bit pattern, so $FFFFFFFF comes back as -1 while $100000000, one
    // bit wider, fails.
    QTest::newRow("full hex pattern") << "$FFFFFFFF" << -1;
}

// All three entry points must agree: the optional, the throwing form and the form with a default,
// whose 42 must not be returned.
void TestConvert::numbers() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(TryStrToInt(text), std::optional<int>(value));
    QCOMPARE(StrToInt(text), value);
    QCOMPARE(StrToIntDef(text, 42), value);
}

void TestConvert::notNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("sign only") << "-";
    QTest::newRow("prefix only") << "$";
    // A leading blank is accepted but a trailing one is not.
    QTest::newRow("trailing blank") << "7 ";
    // Neither a comma nor a fraction is accepted.
    QTest::newRow("decimal point") << "1,5";
    // Bare hex digits are not taken as hex; a $ or 0x prefix is required.
    QTest::newRow("hex digits without prefix") << "FF";
    QTest::newRow("overflow") << "2147483648";
    QTest::newRow("underflow") << "-2147483649";
    QTest::newRow("hex overflow") << "$100000000";
    QTest::newRow("huge") << "99999999999999999999999";
}

void TestConvert::notNumbers() {
    QFETCH(QString, text);
    QCOMPARE(TryStrToInt(text), std::nullopt);
    QCOMPARE(StrToIntDef(text, 42), 42);
    try {
        StrToInt(text);
        QFAIL("no EConvertError");
    } catch (const EConvertError& e) {
        // The message quotes the text exactly as given, so empty text shows as ''.
        QCOMPARE(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

// No application object is created; the conversions need none.
QTEST_APPLESS_MAIN(TestConvert)
#include "tst_convert.moc"
