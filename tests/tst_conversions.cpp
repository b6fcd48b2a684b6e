// SPDX-License-Identifier: GPL-3.0-or-later
// The Csum and CR+LF buttons of the send fields and the "Çevir" tool, in the window.

#include "tests/support/WindowFixture.h"

#include "tests/support/FileBytes.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>

namespace {

// Right-clicks the "CSum" group and picks the kind of that caption.
void PickCsumKind(const TWindowFixture& w, const QString& caption) {
    // Returns null when the group's context menu has no entry with this caption; the caption is
    // then printed with the failure.
    QAction* kind = w.ContextMenuEntry(QStringLiteral("GroupBox1"), caption);
    QVERIFY2(kind, qPrintable(caption));
    kind->trigger();
}

} // namespace

class TestConversions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Button10 appends a checksum of the hex bytes in Edit4 to that line. With the designed XOR
    // from 0x20: 20^01^02^03 = 20, since 01^02^03 is zero.
    void checksumIntoTheFixedLine() {
        TWindowFixture w;
        w.Type(QStringLiteral("Edit4"), QStringLiteral("01 02 03"));
        w.Click(QStringLiteral("Button10"));
        auto* line = w.Get<QLineEdit>(QStringLiteral("Edit4"));
        QCOMPARE(line->text(), QStringLiteral("01 02 03 20 ")); // start value "2" is 0x20
        // The cursor is left at the end so typing goes on after the appended bytes.
        QCOMPARE(line->cursorPosition(), line->text().size());

        // Edit2 and the two radio groups change the checksum's inputs; this combination appends
        // two bytes instead of one.
        w.Type(QStringLiteral("Edit2"), QStringLiteral("00"));
        w.ChooseItem(QStringLiteral("RadioGroup1"), 1);
        w.ChooseItem(QStringLiteral("RadioGroup2"), 1);
        w.Type(QStringLiteral("Edit4"), QStringLiteral("A5 01 02"));
        w.Click(QStringLiteral("Button10"));
        QCOMPARE(line->text(), QStringLiteral("A5 01 02 30 33 "));
    }

    // The kind comes from [Ekler] CsumTuru at start and from the "CSum" group's menu, applies
    // to the fixed lines and the rows alike, in both forms, and is kept by "Kaydet".
    void checksumKindFromKeyAndMenu() {
        // The fixture calls this with its config folder, here to preset CsumTuru=CRC16_MODBUS in
        // Settings.ini.
        TWindowFixture w([](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"),
                                      "[Ekler]\r\nCsumTuru=CRC16_MODBUS\r\n");
        });
        // The ASCII digits 1 to 9, the usual CRC check input: CRC-16/MODBUS gives 0x4B37, appended
        // low byte first as 37 4B, and CRC-32 gives CB F4 39 26.
        const QString check = QStringLiteral("31 32 33 34 35 36 37 38 39");
        QVERIFY(w.Get<QWidget>(QStringLiteral("GroupBox1"))
                    ->toolTip()
                    .contains(QStringLiteral("CRC-16/MODBUS")));
        w.Type(QStringLiteral("Edit5"), check);
        w.Click(QStringLiteral("Button12"));
        QCOMPARE(w.Text(QStringLiteral("Edit5")), check + QStringLiteral(" 37 4B "));
        w.Click(QStringLiteral("ButtonEkle1"));
        w.SetChecked(QStringLiteral("CheckBoxXHex0"), true);
        w.Type(QStringLiteral("EditXData0"), check);
        // RadioGroup2 index 1 selects the other output form, which turns the same CRC into four
        // bytes on the row.
        w.ChooseItem(QStringLiteral("RadioGroup2"), 1);
        w.Click(QStringLiteral("ButtonXCSUM0"));
        QCOMPARE(w.Text(QStringLiteral("EditXData0")), check + QStringLiteral(" 33 37 34 3B "));

        PickCsumKind(w, QStringLiteral("CRC-32"));
        // Back to the first form, so the CRC-32 result on Edit4 is its four bytes.
        w.ChooseItem(QStringLiteral("RadioGroup2"), 0);
        w.Type(QStringLiteral("Edit4"), check);
        w.Click(QStringLiteral("Button10"));
        QCOMPARE(w.Text(QStringLiteral("Edit4")), check + QStringLiteral(" CB F4 39 26 "));
        QVERIFY(w.Get<QWidget>(QStringLiteral("GroupBox1"))->toolTip().contains(u"CRC-32"));
        // Button2 saves the settings; the file then stores the kind as CRC32, without the hyphen
        // shown in the menu.
        w.Click(QStringLiteral("Button2"));
        QVERIFY(
            FileBytes(w.Dir.filePath(QStringLiteral("Settings.ini"))).contains("CsumTuru=CRC32"));

        // Back to XOR: the designed checksum, from its start value.
        PickCsumKind(w, QStringLiteral("XOR"));
        w.Type(QStringLiteral("Edit4"), QStringLiteral("01 02 03"));
        w.Click(QStringLiteral("Button10"));
        QCOMPARE(w.Text(QStringLiteral("Edit4")), QStringLiteral("01 02 03 20 "));
    }

    // A kind the list does not know says so and leaves the designed XOR.
    void unknownChecksumKindIsTold() {
        // CRC64 is not a kind on offer, so start-up logs a line naming the key and value, and XOR
        // stays, giving 20 as above.
        TWindowFixture w([](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"),
                                      "[Ekler]\r\nCsumTuru=CRC64\r\n");
        });
        QVERIFY(w.LogLines().join(u'\n').contains(QStringLiteral("CsumTuru=CRC64")));
        w.Type(QStringLiteral("Edit4"), QStringLiteral("01 02 03"));
        w.Click(QStringLiteral("Button10"));
        QCOMPARE(w.Text(QStringLiteral("Edit4")), QStringLiteral("01 02 03 20 "));
    }

    void lineEndIntoTheFixedLine() {
        TWindowFixture w;
        w.Type(QStringLiteral("Edit4"), QStringLiteral("41 42"));
        w.Click(QStringLiteral("Button17"));
        // The line end from EditCRLF is appended straight after the last character with no blank
        // before it, hence 420D.
        QCOMPARE(w.Text(QStringLiteral("Edit4")), QStringLiteral("41 420D 0A"));
    }

    // Each row button acts on its own row, found from the index at the end of its name; the 0
    // buttons change only EditXData0 and EditYData0.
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
        // In hex mode the row's line end goes in as the pairs 0D 0A plus a blank, not as a real
        // line break.
        QCOMPARE(w.Text(QStringLiteral("EditYData0")), QStringLiteral("01 02 03 0D 0A "));
        w.Click(QStringLiteral("ButtonYCSUM0"));
        // 20^01^02^03^0D^0A
        QCOMPARE(w.Text(QStringLiteral("EditYData0")), QStringLiteral("01 02 03 0D 0A  27 "));
        QVERIFY(w.Text(QStringLiteral("EditXData")).isEmpty()); // the template row is untouched
    }

    void convertTool() {
        TWindowFixture w;
        // ç is U+00E7 and keeps E7; ş is U+015F and only its low byte 5F is kept; the result is
        // also copied into Edit4.
        w.Type(QStringLiteral("EditCevirilecekData"), QStringLiteral("ABçş"));
        w.Click(QStringLiteral("ButtonCevir"));
        QCOMPARE(w.Text(QStringLiteral("EditCevrilenData")), QStringLiteral("41 42 E7 5F "));
        QCOMPARE(w.Text(QStringLiteral("Edit4")), w.Text(QStringLiteral("EditCevrilenData")));

        // With CheckBoxHexStr2 the tool runs the other way, hex pairs to text; the lone trailing 0
        // yields no character.
        w.SetChecked(QStringLiteral("CheckBoxHexStr2"), true);
        w.Type(QStringLiteral("EditCevirilecekData"), QStringLiteral("48 69 E7 0"));
        w.Click(QStringLiteral("ButtonCevir"));
        QCOMPARE(w.Text(QStringLiteral("EditCevrilenData")), QStringLiteral("Hiç"));

        // An empty input empties both the result and Edit4.
        w.Type(QStringLiteral("EditCevirilecekData"), QString());
        w.Click(QStringLiteral("ButtonCevir"));
        QVERIFY(w.Text(QStringLiteral("EditCevrilenData")).isEmpty());
        QVERIFY(w.Text(QStringLiteral("Edit4")).isEmpty());
    }
};

// QTEST_MAIN creates a QApplication, which the window's widgets need.
QTEST_MAIN(TestConversions)
#include "tst_conversions.moc"
