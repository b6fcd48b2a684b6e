// SPDX-License-Identifier: GPL-3.0-or-later
// The port component's text forms and defaults: terminator, tokenizer, enumeration names,
// and how port names map to device nodes. No device is opened here.

#include "serial/ComPort.h"
#include "serial/PortNames.h"

#include <QTest>
#include <cerrno>
#include <cstring>

// Each private slot below is one test; a slot ending in _data supplies the rows that QtTest feeds,
// one run per row, to the slot of the same name without the suffix.
class TestComPortText : public QObject {
    Q_OBJECT

private slots:
    void newComponentDefaults();
    void terminatorReadsBack_data();
    void terminatorReadsBack();
    void terminatorErrors_data();
    void terminatorErrors();
    void nextToken_data();
    void nextToken();
    void enumerationNames();
    void portDevicePath_data();
    void portDevicePath();
    void systemErrorText();
};

// A freshly built component has these values before any setter runs, and no callback is assigned,
// so nothing is reported until the caller installs one.
void TestComPortText::newComponentDefaults() {
    TComPort port;
    QCOMPARE(port.Port(), QStringLiteral("COM1"));
    QCOMPARE(port.Baud(), 9600u);
    QCOMPARE(port.DataBits(), uint8_t(8));
    QCOMPARE(port.Parity(), ptNONE);
    QCOMPARE(port.StopBits(), sbONE);
    QCOMPARE(port.WinQSizeIn(), 8192u);
    QCOMPARE(port.WinQSizeOut(), 8192u);
    QCOMPARE(port.ReceiveMode(), rmRAW);
    QCOMPARE(port.Terminator(), QStringLiteral("#13#10"));
    QVERIFY(!port.IsOpen());
    QVERIFY(!port.ReceiveCallBack && !port.OnPortOpen && !port.OnPortClose && !port.OnError);
}

// Each row pairs the string given to SetTerminator with what Terminator() reads back. For example,
// "13#10" uses its first character, '1', as the separator, leaving codes 3 and 10. "#65601" keeps
// only the low 16 bits: 65601 is 65536 + 65, so it reads back as 65. A trailing '#' adds no code.
void TestComPortText::terminatorReadsBack_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("CR") << "#13"
                        << "#13";
    QTest::newRow("LF CR keeps its order") << "#10#13"
                                           << "#10#13";
    QTest::newRow("first character is taken as the number sign") << "13#10"
                                                                 << "#3#10";
    QTest::newRow("trailing number sign") << "#13#"
                                          << "#13";
    QTest::newRow("low 16 bits of the number") << "#65601"
                                               << "#65";
    QTest::newRow("hexadecimal") << "#$0D#0x0A"
                                 << "#13#10";
    QTest::newRow("long terminator") << "#42#42#42#42"
                                     << "#42#42#42#42";
}

void TestComPortText::terminatorReadsBack() {
    QFETCH(QString, written);
    QFETCH(QString, readBack);
    TComPort port;
    port.SetTerminator(written);
    QCOMPARE(port.Terminator(), readBack);
}

// The messages use '\r' as their line break. Both "" and a lone "#" count as empty because nothing
// follows the separator. "##13" is illegal because its first code is empty, while an empty code at
// the end is ignored by the read-back rows.
void TestComPortText::terminatorErrors_data() {
    const QString illegal = QStringLiteral("Illegal terminator string.\r"
                                           "format : #<asciicode>#<asciicode>#<...>\r"
                                           "example: #13#10");
    const QString empty = QStringLiteral("Terminator string cannot be empty!");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << empty;
    QTest::newRow("lone number sign") << "#" << empty;
    QTest::newRow("two number signs at the start") << "##13" << illegal;
    QTest::newRow("not a number") << "#1x" << illegal;
    QTest::newRow("bad code after a good one") << "#13#abc" << illegal;
}

void TestComPortText::terminatorErrors() {
    QFETCH(QString, written);
    QFETCH(QString, message);
    TComPort port;
    // This value is set first, so a rejected string can be seen replacing it rather than leaving
    // it in place.
    port.SetTerminator(QStringLiteral("#65"));
    try {
        port.SetTerminator(written);
        QFAIL("no error raised");
    } catch (const EComError& e) {
        QCOMPARE(e.Message(), message);
    }
    // After any rejected string, the terminator reads back as the default "#13#10", not the "#65"
    // set before.
    QCOMPARE(port.Terminator(), QStringLiteral("#13#10"));
}

// NextToken returns the text up to the first separator and leaves the remainder, without that
// separator, in the string it was given. With no separator, the whole text is the token and
// nothing remains. A leading separator gives an empty token.
void TestComPortText::nextToken_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("rest");
    QTest::newRow("three tokens") << "13#10#7"
                                  << "13"
                                  << "10#7";
    QTest::newRow("no separator") << "abc"
                                  << "abc"
                                  << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("separator first") << "#13"
                                     << ""
                                     << "13";
    QTest::newRow("separator last") << "13#"
                                    << "13"
                                    << "";
    const QString longToken(300, u'x');
    QTest::newRow("separator after 300 characters") << longToken + "#y" << longToken << "y";
}

void TestComPortText::nextToken() {
    QFETCH(QString, text);
    QFETCH(QString, token);
    QFETCH(QString, rest);
    // text is changed in place, which is why the next check compares it with the expected
    // remainder.
    QCOMPARE(TComPort::NextToken(text, u'#'), token);
    QCOMPARE(text, rest);
}

// Names round-trip through their string form, and matching ignores case. The prefix is still
// required, so "EVEN" does not match. The value 255 stands for no match, as with the empty string.
void TestComPortText::enumerationNames() {
    const TParity parities[] = {ptNONE, ptODD, ptEVEN, ptMARK, ptSPACE};
    for (TParity p : parities) {
        QCOMPARE(TComPort::StrToParity(TComPort::ParityToStr(p)), uint8_t(p));
        QCOMPARE(TComPort::StrToParity(TComPort::ParityToStr(p).toLower()), uint8_t(p));
    }
    QCOMPARE(TComPort::ParityToStr(ptEVEN), QStringLiteral("ptEVEN"));
    QCOMPARE(TComPort::StrToParity(QStringLiteral("PtMaRk")), uint8_t(ptMARK));
    QCOMPARE(TComPort::StrToParity(QStringLiteral("EVEN")), uint8_t(255));
    QCOMPARE(TComPort::StrToParity(QString()), uint8_t(255));

    QCOMPARE(TComPort::StopbToStr(sbONE), QStringLiteral("sbONE"));
    QCOMPARE(TComPort::StopbToStr(sbONE5), QStringLiteral("sbONE5"));
    QCOMPARE(TComPort::StopbToStr(snTWO), QStringLiteral("snTWO"));
    // The name for two stop bits is spelled "snTWO"; the "sb" spelling of it is not accepted.
    QCOMPARE(TComPort::StrToStopb(QStringLiteral("SNtwo")), uint8_t(snTWO));
    QCOMPARE(TComPort::StrToStopb(QStringLiteral("sbTWO")), uint8_t(255));
}

// The short form COM1 to COM9 maps to /dev/ttyS with the number minus one, so COM2 gives ttyS1.
// The long form also takes larger numbers, so \\.\COM12 gives ttyS11. Absolute paths pass through
// unchanged. An empty result means the name names no device, and any extra character makes it so.
void TestComPortText::portDevicePath_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("COM2") << "COM2" << QByteArray("/dev/ttyS1");
    QTest::newRow("COM9") << "COM9" << QByteArray("/dev/ttyS8");
    QTest::newRow("plain COM10 names nothing") << "COM10" << QByteArray();
    QTest::newRow("COM0") << "COM0" << QByteArray();
    QTest::newRow("leading zero") << "COM01" << QByteArray();
    QTest::newRow("long form 12") << "\\\\.\\COM12" << QByteArray("/dev/ttyS11");
    QTest::newRow("long form 2") << "\\\\.\\COM2" << QByteArray("/dev/ttyS1");
    QTest::newRow("long form without number") << "\\\\.\\COM" << QByteArray();
    QTest::newRow("device path") << "/dev/ttyUSB0" << QByteArray("/dev/ttyUSB0");
    QTest::newRow("relative name") << "ttyUSB0" << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("trailing text") << "COM3x" << QByteArray();
    QTest::newRow("trailing line break") << "com5\n" << QByteArray();
    QTest::newRow("long form, trailing line break") << "\\\\.\\COM12\n" << QByteArray();
}

void TestComPortText::portDevicePath() {
    QFETCH(QString, name);
    QFETCH(QByteArray, path);
    QCOMPARE(PortDevicePath(name), path);
}

void TestComPortText::systemErrorText() {
    // The text is strerror's message decoded as local 8-bit, the same form the open-error messages
    // in the other tests use.
    QCOMPARE(SystemErrorText(ENOENT), QString::fromLocal8Bit(std::strerror(ENOENT)));
}

QTEST_GUILESS_MAIN(TestComPortText)
#include "tst_comporttext.moc"
