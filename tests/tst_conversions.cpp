// The Csum and CR+LF buttons of the send fields and the "Çevir" tool, in the window.

#include "tests/support/WindowFixture.h"

#include <QLineEdit>

class TestConversions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checksumIntoTheFixedLine() {
        TWindowFixture w;
        w.Type(QStringLiteral("Edit4"), QStringLiteral("01 02 03"));
        w.Click(QStringLiteral("Button10"));
        auto* line = w.Get<QLineEdit>(QStringLiteral("Edit4"));
        QCOMPARE(line->text(), QStringLiteral("01 02 03 20 ")); // start value "2" is 0x20
        QCOMPARE(line->cursorPosition(), line->text().size());

        w.Type(QStringLiteral("Edit2"), QStringLiteral("00"));
        w.ChooseItem(QStringLiteral("RadioGroup1"), 1);
        w.ChooseItem(QStringLiteral("RadioGroup2"), 1);
        w.Type(QStringLiteral("Edit4"), QStringLiteral("A5 01 02"));
        w.Click(QStringLiteral("Button10"));
        QCOMPARE(line->text(), QStringLiteral("A5 01 02 30 33 "));
    }

    void lineEndIntoTheFixedLine() {
        TWindowFixture w;
        w.Type(QStringLiteral("Edit4"), QStringLiteral("41 42"));
        w.Click(QStringLiteral("Button17"));
        QCOMPARE(w.Text(QStringLiteral("Edit4")), QStringLiteral("41 420D 0A"));
    }

    void rowButtonsFindTheirRow() {
        TWindowFixture w;
        w.Click(QStringLiteral("ButtonEkle1"));
        w.Click(QStringLiteral("ButtonEkle2"));
        w.Type(QStringLiteral("EditXData0"), QStringLiteral("AT"));
        w.Click(QStringLiteral("ButtonXCRLF0"));
        // A real line break in text mode.
        QCOMPARE(w.Text(QStringLiteral("EditXData0")), QStringLiteral("AT\r\n"));

        w.SetChecked(QStringLiteral("CheckBoxYHex0"), true);
        w.Type(QStringLiteral("EditYData0"), QStringLiteral("01 02 03"));
        w.Type(QStringLiteral("EditCRLF"), QStringLiteral("FF")); // plays no part in row buttons
        w.Click(QStringLiteral("ButtonYCRLF0"));
        QCOMPARE(w.Text(QStringLiteral("EditYData0")), QStringLiteral("01 02 03 0D 0A "));
        w.Click(QStringLiteral("ButtonYCSUM0"));
        // 20^01^02^03^0D^0A
        QCOMPARE(w.Text(QStringLiteral("EditYData0")), QStringLiteral("01 02 03 0D 0A  27 "));
        QVERIFY(w.Text(QStringLiteral("EditXData")).isEmpty()); // the template row is untouched
    }

    void convertTool() {
        TWindowFixture w;
        w.Type(QStringLiteral("EditCevirilecekData"), QStringLiteral("ABçş"));
        w.Click(QStringLiteral("ButtonCevir"));
        QCOMPARE(w.Text(QStringLiteral("EditCevrilenData")), QStringLiteral("41 42 E7 5F "));
        QCOMPARE(w.Text(QStringLiteral("Edit4")), w.Text(QStringLiteral("EditCevrilenData")));

        w.SetChecked(QStringLiteral("CheckBoxHexStr2"), true);
        w.Type(QStringLiteral("EditCevirilecekData"), QStringLiteral("48 69 E7 0"));
        w.Click(QStringLiteral("ButtonCevir"));
        QCOMPARE(w.Text(QStringLiteral("EditCevrilenData")), QStringLiteral("Hiç"));

        w.Type(QStringLiteral("EditCevirilecekData"), QString());
        w.Click(QStringLiteral("ButtonCevir"));
        QVERIFY(w.Text(QStringLiteral("EditCevrilenData")).isEmpty());
        QVERIFY(w.Text(QStringLiteral("Edit4")).isEmpty());
    }
};

QTEST_MAIN(TestConversions)
#include "tst_conversions.moc"
