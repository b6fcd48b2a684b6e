// The Csum and CR+LF buttons of the send fields and the "Çevir" tool, in the window.

#include "tests/support/WindowFixture.h"
#include "window/Controls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

class TestConversions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checksumIntoTheFixedLine() {
        TWindowFixture w;
        w->Edit4->setText(QStringLiteral("01 02 03"));
        w->Button10Click(w->Button10);
        QCOMPARE(w->Edit4->text(), QStringLiteral("01 02 03 20 ")); // start value "2" is 0x20
        QCOMPARE(w->Edit4->cursorPosition(), w->Edit4->text().size());

        w->Edit2->setText(QStringLiteral("00"));
        w->RadioGroup1->SetItemIndex(1);
        w->RadioGroup2->SetItemIndex(1);
        w->Edit4->setText(QStringLiteral("A5 01 02"));
        w->Button10Click(w->Button10);
        QCOMPARE(w->Edit4->text(), QStringLiteral("A5 01 02 30 33 "));
    }

    void lineEndIntoTheFixedLine() {
        TWindowFixture w;
        w->Edit4->setText(QStringLiteral("41 42"));
        w->Button17Click(w->Button17);
        QCOMPARE(w->Edit4->text(), QStringLiteral("41 420D 0A"));
    }

    void rowButtonsFindTheirRow() {
        TWindowFixture w;
        w->ButtonEkle1Click(w->ButtonEkle1);
        w->ButtonEkle1Click(w->ButtonEkle2);
        auto* data = w->Find<QLineEdit>(QStringLiteral("EditXData0"));
        auto* hex = w->Find<QCheckBox>(QStringLiteral("CheckBoxXHex0"));
        QVERIFY(data && hex);
        data->setText(QStringLiteral("AT"));
        w->ButtonXCRLFClick(w->Find<QPushButton>(QStringLiteral("ButtonXCRLF0")));
        QCOMPARE(data->text(), QStringLiteral("AT\r\n")); // a real line break in text mode

        auto* ydata = w->Find<QLineEdit>(QStringLiteral("EditYData0"));
        w->Find<QCheckBox>(QStringLiteral("CheckBoxYHex0"))->setChecked(true);
        ydata->setText(QStringLiteral("01 02 03"));
        w->EditCRLF->setText(QStringLiteral("FF")); // plays no part in row buttons
        w->ButtonXCRLFClick(w->Find<QPushButton>(QStringLiteral("ButtonYCRLF0")));
        QCOMPARE(ydata->text(), QStringLiteral("01 02 03 0D 0A "));
        w->ButtonXCSUMClick(w->Find<QPushButton>(QStringLiteral("ButtonYCSUM0")));
        QCOMPARE(ydata->text(), QStringLiteral("01 02 03 0D 0A  27 ")); // 20^01^02^03^0D^0A
        QVERIFY(w->EditXData->text().isEmpty()); // the template row is untouched
    }

    void convertTool() {
        TWindowFixture w;
        w->EditCevirilecekData->setText(QStringLiteral("ABçş"));
        w->ButtonCevirClick(w->ButtonCevir);
        QCOMPARE(w->EditCevrilenData->text(), QStringLiteral("41 42 E7 5F "));
        QCOMPARE(w->Edit4->text(), w->EditCevrilenData->text());

        w->CheckBoxHexStr2->setChecked(true);
        w->EditCevirilecekData->setText(QStringLiteral("48 69 E7 0"));
        w->ButtonCevirClick(w->ButtonCevir);
        QCOMPARE(w->EditCevrilenData->text(), QStringLiteral("Hiç"));

        w->EditCevirilecekData->clear();
        w->ButtonCevirClick(w->ButtonCevir);
        QVERIFY(w->EditCevrilenData->text().isEmpty());
        QVERIFY(w->Edit4->text().isEmpty());
    }
};

QTEST_MAIN(TestConversions)
#include "tst_conversions.moc"
