// SPDX-License-Identifier: GPL-3.0-or-later
// Settings.ini and Data.ini: the first run without them, a save and load round trip of the
// rows and settings, files written by the Windows version, hand-edited files, and files that
// cannot be written.

#include "platform/CodePage.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RowCaption.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowPort.h"
#include "window/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <sys/stat.h>

namespace {

// The folder holding Settings.ini and Data.ini as the Windows version wrote them;
// filesOfTheWindowsVersion copies both into a new window's folder and checks what it loads.
const QString Fixtures = QStringLiteral(TELYOLU_FIXTURES "/windows");

// Lays the files of another folder into a new window's folder before it is made.
std::function<void(const QString&)> CopyFrom(const QString& from) {
    // The returned function goes to TWindowFixture's constructor, which calls it with the new
    // window's folder. The result of QFile::copy is ignored, so a file missing in the source
    // folder is simply not laid in, and the window loads as if that file were absent.
    return [from](const QString& dir) {
        for (const char* name : {"Settings.ini", "Data.ini"})
            QFile::copy(QDir(from).filePath(QString::fromLatin1(name)),
                        QDir(dir).filePath(QString::fromLatin1(name)));
    };
}

// Decodes as UTF-8 so that Turkish letters in saved entries compare as QStrings. The checks look
// for entries framed by "\r\n", so the line endings are kept as written.
QString ReadText(const QString& path) {
    return QString::fromUtf8(FileBytes(path));
}

QString Caption(const TWindowFixture& w, const QString& name) {
    return w.Get<QPushButton>(name)->text();
}

QComboBox* List(const TWindowFixture& w, const QString& name) {
    return w.Get<QComboBox>(name);
}

int ItemIndex(const TWindowFixture& w, const QString& name) {
    return w.Get<TRadioGroup>(name)->ItemIndex();
}

// No created row's timer runs: after a load no row sends by its timer.
bool NoRowTimerRuns(const TForm1& form) {
    // Takes as row timers only QTimers whose object name is longer than six characters. The
    // template timers "TimerX" and "TimerY" are exactly six long and are left out, while "TimerX0"
    // (seven) and every later row timer pass. Any other component timer with a longer name would
    // be counted too.
    for (QObject* c : form.Components())
        if (auto* t = qobject_cast<QTimer*>(c); t && t->objectName().size() > 6 && t->isActive())
            return false;
    return true;
}

} // namespace

// Each slot builds its own TWindowFixture, often with a function that writes or copies files into
// the window's folder before the window is made. It then checks the controls, the files written at
// the close and the recorded dialogs.
class TestSettingsFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstRunWithoutFiles() {
        TWindowFixture w;
        QCOMPARE(List(w, "ComboBox1")->currentText(), QStringLiteral("9600"));
        QCOMPARE(List(w, "ComboBox2")->currentText(), QStringLiteral("8"));
        QCOMPARE(List(w, "ComboBox3")->currentText(), QStringLiteral("None"));
        QCOMPARE(List(w, "ComboBox4")->currentText(), QStringLiteral("1"));
        // No port is chosen on a first run: the index is -1, not the first entry of the list.
        QCOMPARE(List(w, "ComboBox5")->currentIndex(), -1);
        QCOMPARE(w.Text("Edit2"), QStringLiteral("2"));
        QCOMPARE(ItemIndex(w, "RadioGroup1"), 0);
        QCOMPARE(ItemIndex(w, "RadioGroup2"), 0);
        QVERIFY(!w.Checked("CheckBoxYeniSatiraEkle"));
        QCOMPARE(w.Text("EditIP"), QStringLiteral("192.168.1.1"));
        QCOMPARE(w.Text("Editport"), QStringLiteral("80"));
        // Compared with a freshly made TLogView, so the expected size is the log view's own
        // starting size, not a number fixed here.
        QCOMPARE(w.Log()->FontPointSize(), TLogView().FontPointSize());
        // Without Data.ini the designed values stay.
        QCOMPARE(w.Text("EditCRLF"), QStringLiteral("0D 0A"));
        QCOMPARE(w.Text("EditXTimer"), QStringLiteral("1000"));
        QVERIFY(!w.Checked("CheckBoxXHex"));
        QVERIFY(w.Checked("CheckBoxCsumY"));
        // Only the designed template rows exist, and neither of them is counted as a row.
        QCOMPARE(w->XRowCount() + w->YRowCount(), 0);
        QVERIFY(w->StartupMarker() != 0);
        QVERIFY(w.Dialogs.Errors.isEmpty());
    }

    // A first window builds up rows and settings and is closed, which writes both files. A second
    // window is then made on copies of those files and must show the same state.
    void roundTrip() {
        TWindowFixture first;
        for (int i = 0; i < 4; ++i)
            first.Click("ButtonEkle1");
        for (int i = 0; i < 2; ++i)
            first.Click("ButtonEkle2");
        // Covers a line break inside a value, an empty value, leading and trailing spaces around
        // Turkish letters, and quotes around a backslash. All four must come back unchanged.
        const QString texts[] = {QStringLiteral("satır1\r\nsatır2"), QString(),
                                 QStringLiteral("  çğış ÖÜ  "), QStringLiteral("\"C:\\yol\"")};
        for (int i = 0; i < 4; ++i)
            first.Type(QStringLiteral("EditXData%1").arg(i), texts[i]);
        first.Type("EditYData0", QStringLiteral("MEAS?"));
        first.SetChecked("CheckBoxYHex0", true);
        // Row 0 keeps the created interval, row 2 has its own: only row 0 keeps its Timer box.
        first.SetChecked("CheckBoxXTimer0", true);
        first.Type("EditXTimer2", QStringLiteral("250"));
        // Ticked after its interval changed, yet it comes back unticked. The load sets the box
        // before the interval, and an interval that differs from the created one clears the box
        // again.
        first.SetChecked("CheckBoxXTimer2", true);
        first.Type("EditXTimer", QStringLiteral("300"));
        // The template's interval is typed first and its box ticked afterwards, and this box does
        // come back ticked after the load.
        first.SetChecked("CheckBoxXTimer", true);
        first.Type("EditXData", QStringLiteral("şablon"));
        // RenameRowButton reports whether the renaming went through. Both the caption and the
        // tooltip of the renamed buttons are checked after the reload.
        QVERIFY(RenameRowButton(first, "ButtonXGonder1", QStringLiteral("Ölç")));
        QVERIFY(RenameRowButton(first, "ButtonYGonder", QStringLiteral("Başlat")));
        first.SetChecked("CheckBoxCRLFGoster", false);
        first.SetChecked("CheckBoxHexY", false);
        first.SetChecked("CheckBoxAlmaHexString", true);
        first.SetChecked("CheckBoxHexStr2", true);
        first.Type("EditCevirilecekData", QStringLiteral("ğ"));
        first.DoubleClick("Panel2"); // the receive panel 100 high
        first.Choose("ComboBox1", QStringLiteral("115200"));
        first.Choose("ComboBox4", QStringLiteral("1,5"));
        first.Choose("ComboBox5", QStringLiteral("COM3"));
        first.Type("Edit2", QStringLiteral("FF"));
        first.ChooseItem("RadioGroup1", 1);
        first.SetChecked("CheckBoxYeniSatiraEkle", true);
        first.Type("EditIP", QStringLiteral("10.0.0.7"));
        first.Type("Editport", QStringLiteral("5000"));
        // No parity and no checksum state chosen: no click gets there, a hand-edited file does.
        List(first, "ComboBox3")->setCurrentIndex(-1);
        first.Get<TRadioGroup>("RadioGroup2")->SetItemIndex(-1);
        // The close writes Data.ini and Settings.ini; no error dialog may have come up while doing
        // so.
        first.CloseAndDestroy();
        QVERIFY(first.Dialogs.Errors.isEmpty());

        const QString data = ReadText(first.Dir.filePath(QStringLiteral("Data.ini")));
        // An empty row is still written, as an empty entry. Because of this, the rows after it are
        // not lost when the file is read back.
        QVERIFY(data.contains(QStringLiteral("\r\nEditXData1=\r\n")));
        // A value holding a line break is written quoted, with the break escaped as \r\n, so each
        // entry stays on one line of the file.
        QVERIFY(data.contains(QStringLiteral("EditXData0=\"satır1\\r\\nsatır2\"")));
        // A parity with no choice is saved as an empty value, and it loads back as index -1.
        QVERIFY(ReadText(first.Dir.filePath(QStringLiteral("Settings.ini")))
                    .contains(QStringLiteral("\r\nParity=\r\n")));

        TWindowFixture w(CopyFrom(first.Dir.path()));
        QCOMPARE(w->XRowCount(), 4); // the empty row in the middle keeps the rows after it
        QCOMPARE(w->YRowCount(), 2);
        // The data load runs once per run: showing the window again brings no second set.
        w->hide();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
        QCOMPARE(w->XRowCount(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w.Text(QStringLiteral("EditXData%1").arg(i)), texts[i]);
        QCOMPARE(w.Text("EditYData0"), QStringLiteral("MEAS?"));
        QCOMPARE(w.Text("EditYData1"), QString());
        QVERIFY(w.Checked("CheckBoxYHex0"));
        QVERIFY(!w.Checked("CheckBoxYHex1"));
        QVERIFY(w.Checked("CheckBoxXTimer0"));
        QVERIFY(!w.Checked("CheckBoxXTimer2"));
        QCOMPARE(w.Text("EditXTimer2"), QStringLiteral("250"));
        // The row's timer takes the loaded interval of 250 even though its box comes back
        // unticked.
        QCOMPARE(w.Get<QTimer>(QStringLiteral("TimerX2"))->interval(), 250);
        QCOMPARE(w.Text("EditXTimer"), QStringLiteral("300"));
        QVERIFY(w.Checked("CheckBoxXTimer")); // the template's box comes after its interval
        // Ticked boxes after a load start nothing. Neither the row timers nor the template's timer
        // run until a box is ticked again.
        QVERIFY(NoRowTimerRuns(*w));
        QVERIFY(!w.Get<QTimer>("TimerX")->isActive());
        QCOMPARE(w.Text("EditXData"), QStringLiteral("şablon"));
        QCOMPARE(Caption(w, "ButtonXGonder1"), QStringLiteral("Ölç"));
        QCOMPARE(w.Get<QPushButton>("ButtonXGonder1")->toolTip(), QStringLiteral("Ölç"));
        QCOMPARE(Caption(w, "ButtonXGonder2"), QStringLiteral("Gönder"));
        QCOMPARE(Caption(w, "ButtonYGonder"), QStringLiteral("Başlat"));
        QVERIFY(!w.Checked("CheckBoxCRLFGoster"));
        // Hidden because the CR+LF column came back switched off. This also holds for row 3, which
        // only the load made.
        QVERIFY(!w.Get<QPushButton>("ButtonXCRLF3")->isVisible());
        QVERIFY(!w.Checked("CheckBoxHexY"));
        // The Hex column of Panel4 came back off, so the load hides the Hex box of a loaded Panel4
        // row as well.
        QVERIFY(!w.Get<QCheckBox>("CheckBoxYHex1")->isVisible());
        QVERIFY(w.Checked("CheckBoxAlmaHexString"));
        QVERIFY(w.Checked("CheckBoxHexStr2"));
        QCOMPARE(w.Text("EditCevirilecekData"), QStringLiteral("ğ"));
        // The receive panel height set by the double click is stored and restored.
        QCOMPARE(w.Get<TPanel>("Panel1")->height(), 100);
        QCOMPARE(List(w, "ComboBox1")->currentText(), QStringLiteral("115200"));
        QCOMPARE(List(w, "ComboBox3")->currentIndex(), -1);
        QCOMPARE(List(w, "ComboBox4")->currentText(), QStringLiteral("1,5"));
        QCOMPARE(List(w, "ComboBox5")->currentText(), QStringLiteral("COM3"));
        QCOMPARE(w.Text("Edit2"), QStringLiteral("FF"));
        QCOMPARE(ItemIndex(w, "RadioGroup1"), 1);
        QCOMPARE(ItemIndex(w, "RadioGroup2"), -1);
        QVERIFY(w.Checked("CheckBoxYeniSatiraEkle"));
        QCOMPARE(w.Text("EditIP"), QStringLiteral("10.0.0.7"));
        QCOMPARE(w.Text("Editport"), QStringLiteral("5000"));
        QVERIFY(w.Dialogs.Errors.isEmpty());
    }

    // All expected values here come from the fixture files. Comments on single checks name the key
    // spelling or the order in those files that the check depends on.
    void filesOfTheWindowsVersion() {
        TWindowFixture w(CopyFrom(Fixtures));
        QVERIFY(w.Dialogs.Errors.isEmpty());
        QCOMPARE(w.Log()->FontPointSize(), 10);
        QCOMPARE(List(w, "ComboBox1")->currentText(), QStringLiteral("115200")); // key "baudrate"
        QCOMPARE(List(w, "ComboBox3")->currentText(), QStringLiteral("None"));   // key "PARITY"
        QCOMPARE(List(w, "ComboBox4")->currentText(), QStringLiteral("1,5"));
        QCOMPARE(List(w, "ComboBox5")->currentText(), QStringLiteral("COM3"));
        QCOMPARE(ItemIndex(w, "RadioGroup2"), 1);
        QVERIFY(w.Checked("CheckBoxYeniSatiraEkle"));
        QCOMPARE(w.Text("EditIP"), QStringLiteral("192.168.1.50"));
        QCOMPARE(w.Text("Editport"), QStringLiteral("4001"));

        QCOMPARE(w->XRowCount(), 2);
        QCOMPARE(w->YRowCount(), 1);
        QCOMPARE(w.Text("EditCevirilecekData"), QStringLiteral("şığ"));
        QCOMPARE(w.Text("EditCevrilenData"), QStringLiteral("5F 31 1F"));
        QCOMPARE(Caption(w, "ButtonXGonder"), QStringLiteral("Gönder"));
        QCOMPARE(Caption(w, "ButtonYGonder"), QStringLiteral("Ölçüm Al"));
        QCOMPARE(w.Get<QPushButton>("ButtonYGonder")->toolTip(), QStringLiteral("Ölçüm Al"));
        QCOMPARE(Caption(w, "ButtonXGonder0"), QStringLiteral("Başlat"));
        QCOMPARE(w.Text("EditXData"), QStringLiteral("01 02 03 20"));
        QCOMPARE(w.Text("EditXData0"), QStringLiteral("02 31 0D 0A"));
        QCOMPARE(w.Text("EditXData1"), QStringLiteral("şığ"));
        QCOMPARE(w.Text("EditYData0"), QStringLiteral("MEAS?"));
        // The template timer of Panel4 takes the interval stored for its field.
        QCOMPARE(w.Get<QTimer>("TimerY")->interval(), 500);
        QVERIFY(w.Checked("CheckBoxXTimer0"));  // interval as created: box kept
        QVERIFY(!w.Checked("CheckBoxXTimer1")); // "2000" came after the box and cleared it
        QVERIFY(NoRowTimerRuns(*w));
        QVERIFY(w.Checked("CheckBoxXHex") && w.Checked("CheckBoxXHex0"));
        QVERIFY(!w.Checked("CheckBoxXHex1") && !w.Checked("CheckBoxYHex0"));
        QVERIFY(w.Checked("CheckBoxAlmaHexString"));
        QVERIFY(!w.Get<QPushButton>("ButtonXCRLF")->isVisible());
        QVERIFY(!w.Get<QPushButton>("ButtonXCRLF1")->isVisible());
        QVERIFY(!w.Get<QCheckBox>("CheckBoxYHex")->isVisible());
        QVERIFY(!w.Get<QPushButton>("ButtonYCSUM0")->isVisible());
        // The toggles that changed refitted the data fields to the Timer column.
        for (const char* name : {"EditXData", "EditXData1"})
            QCOMPARE(w.Get<QLineEdit>(name)->geometry().right() + 1,
                     w.Get<QCheckBox>("CheckBoxXTimer")->x());
        QCOMPARE(w.Get<QLineEdit>("EditYData0")->geometry().right() + 1,
                 w.Get<QCheckBox>("CheckBoxYTimer")->x());
        QCOMPARE(w.Get<TPanel>("Panel1")->height(), 287);
        // QTRY_COMPARE retries for a while, because the frame geometry stored in the file can
        // settle only after the window has been shown.
        QTRY_COMPARE(w->frameGeometry(), QRect(308, 137, 840, 639));
    }

    void handEditedDataIni() {
        // Section and key names are written in lower case, entries come out of order, spaces
        // surround one "=", and two keys appear in both [component] and [Durum]. The load must
        // read all of this without reporting any error.
        const QByteArray file = "[component]\r\n"
                                "editxdata0=a\r\n"
                                "EditXData2=c\r\n"
                                "EditXTimer=abc\r\n"
                                "EditXTimer0=-5\r\n"
                                "ButtonXGonder0=Ad\r\n"
                                "EditYData0 = y \r\n"
                                "CheckBoxTimerGoster=1\r\n"
                                "CheckBoxAlmaHexString=0\r\n"
                                "[Durum]\r\n"
                                "CheckBoxAlmaHexString=1\r\n"
                                "CheckBoxTimerGoster=0\r\n"
                                "panel1Height=30\r\n";
        TWindowFixture w([&](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Data.ini"), file);
        });
        QVERIFY2(w.Dialogs.Errors.isEmpty(), qPrintable(w.Dialogs.Errors.join(u'\n')));
        QCOMPARE(w->XRowCount(), 1); // the gap ends the rows: EditXData2 is not brought back
        QCOMPARE(w->YRowCount(), 1);
        QCOMPARE(w.Text("EditXData0"), QStringLiteral("a"));
        // The spaces around "=" and around the value are dropped, leaving "y".
        QCOMPARE(w.Text("EditYData0"), QStringLiteral("y"));
        // Intervals that are no whole number leave their fields as designed; the load goes on.
        QCOMPARE(w.Text("EditXTimer"), QStringLiteral("1000"));
        QCOMPARE(w.Text("EditXTimer0"), QStringLiteral("1000"));
        // The caption of a loaded row's send button is taken even though the same row's interval
        // was rejected.
        QCOMPARE(Caption(w, "ButtonXGonder0"), QStringLiteral("Ad"));
        QCOMPARE(w.Text("EditYTimer"), QString());    // missing: empty
        QVERIFY(w.Checked("CheckBoxXHex"));           // missing: checked
        QVERIFY(!w.Checked("CheckBoxAlmaHexString")); // [Component] decides
        QVERIFY(!w.Checked("CheckBoxTimerGoster"));   // [Durum] decides
        // A stored receive panel height of 30 is not taken as is.
        QVERIFY(w.Get<TPanel>("Panel1")->height() > 30);

        // Entries of rows that do not exist keep their values at the close.
        const QString dir = w.Dir.path();
        w.CloseAndDestroy();
        // EditXData2 was never loaded as a row, yet its entry is written back unchanged.
        QVERIFY(ReadText(QDir(dir).filePath(QStringLiteral("Data.ini")))
                    .contains(QStringLiteral("\r\nEditXData2=c\r\n")));
    }

    // Rows far beyond what a panel shows still come back, send and are saved.
    void manyRowsLoadSendAndSave() {
        // 1500 rows take index names of four digits. Row 1499 ends up far above the top edge of
        // Panel3.
        constexpr int rows = 1500;
        QByteArray file = "[Component]\r\n";
        for (int n = 0; n < rows; ++n) {
            const QByteArray i = QByteArray::number(n);
            file += "EditXData" + i + "=R" + i + "\r\nCheckBoxXHex" + i + "=0\r\n";
        }
        TWindowFixture w([&](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Data.ini"), file);
        });
        QCOMPARE(w->XRowCount(), rows);
        // Asking for the field by name makes the widgets of a row that was out of sight.
        auto* far = w.Get<QLineEdit>(QStringLiteral("EditXData1499"));
        QVERIFY(far);
        QCOMPARE(far->text(), QStringLiteral("R1499"));
        QVERIFY(far->y() + far->height() < 0); // above the panel's top edge
        // The lower-case name still finds row 1000's field.
        QCOMPARE(w.Text("editxdata1000"), QStringLiteral("R1000"));

        TPtyPair pty;
        QVERIFY(OpenPortOnPty(w, pty));
        w.Click("ButtonXGonder1499");
        // The send button of the far row sends its text followed by CR LF: 5 + 2 = 7 bytes.
        QCOMPARE(pty.Read(7), QByteArray("R1499\r\n"));
        TWindowFixture::TypeInto(far, QStringLiteral("changed"));
        // The row added by hand takes index 1500, the one after the last stored row.
        w.Click("ButtonEkle1"); // one more by hand, after the stored ones
        QVERIFY(w->FindComponent(QStringLiteral("EditXData1500")));

        const QString dir = w.Dir.path();
        w.CloseAndDestroy();
        const QString saved = ReadText(QDir(dir).filePath(QStringLiteral("Data.ini")));
        // The save covers three kinds of row: the edited far row, the new empty row and a row that
        // was never touched, which keeps its loaded text.
        QVERIFY(saved.contains(QStringLiteral("\r\nEditXData1499=changed\r\n")));
        QVERIFY(saved.contains(QStringLiteral("\r\nEditXData1500=\r\n")));
        QVERIFY(saved.contains(QStringLiteral("\r\nEditXData0=R0\r\n")));
    }

    void ansiCodePage_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<int>("used");
        QTest::addColumn<QString>("logged");
        QTest::newRow("none: 1254") << QByteArray() << 1254 << QString();
        QTest::newRow("1250") << QByteArray("AnsiCodePage=1250") << 1250 << QString();
        // 0x36A is 3·256 + 6·16 + 10 = 874, the same code page given in hexadecimal.
        QTest::newRow("874 in hexadecimal") << QByteArray("AnsiCodePage=0x36A") << 874 << QString();
        // 857 is not among the code pages the loader accepts. So 1254 is used instead and one line
        // is logged, listing the accepted ones.
        QTest::newRow("857") << QByteArray("AnsiCodePage=857") << 1254
                             << QStringLiteral("AnsiCodePage=857 kullanılamaz, 1254 kullanılıyor "
                                               "(geçerli olanlar: 874, 1250-1258)");
        QTest::newRow("not a number")
            << QByteArray("AnsiCodePage=utf8") << 1254
            << QStringLiteral("AnsiCodePage=utf8 kullanılamaz, 1254 kullanılıyor "
                              "(geçerli olanlar: 874, 1250-1258)");
    }
    void ansiCodePage() {
        QFETCH(QByteArray, entry);
        QFETCH(int, used);
        QFETCH(QString, logged);
        TWindowFixture w([&](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"),
                                      "[Genel]\r\n" + entry + "\r\n");
        });
        // The code page used is process-wide, read back through AnsiCodePage() rather than from
        // the window.
        QCOMPARE(AnsiCodePage().Number(), used);
        QCOMPARE(w.LogLines(), logged.isEmpty() ? QStringList() : QStringList{logged});
        // Resets the process-wide code page to 1254, so that the next data row and later tests do
        // not inherit the one this row set.
        SetAnsiCodePage(1254);
    }

    // Rows far out of sight wait for their widgets; what they are given then, and what the
    // save writes for them untouched, is what the rows would have been as widgets.
    void rowsOutOfSightKeepTheirStoredState() {
        QByteArray file = "[Component]\r\n";
        for (int n = 0; n < 100; ++n)
            file += "EditXData" + QByteArray::number(n) + "=r" + QByteArray::number(n) + "\r\n";
        file += "CheckBoxXTimer90=1\r\nEditXTimer90=500\r\n"  // a new interval clears the box
                "CheckBoxXTimer91=1\r\nEditXTimer91=1000\r\n" // the same keeps it
                "EditXTimer92=abc\r\n"                        // no whole number: left out
                "CheckBoxXTimer93=0\r\nEditXTimer93=\r\n"     // empty
                "CheckBoxXHex94=0\r\nButtonXGonder94=Ad\r\n";
        TWindowFixture w([&](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Data.ini"), file);
        });
        QCOMPARE(w->XRowCount(), 100);
        // Row 90 lies far out of sight, so after the load Panel3 holds no widget for it yet.
        QVERIFY(!w.Get<TPanel>("Panel3")->findChild<QLineEdit*>(QStringLiteral("EditXData90")));
        w.Click("ButtonEkle1"); // row 100, also out of sight
        QCOMPARE(w->XRowCount(), 101);

        // Saved at the close without ever being made: as loaded, and the new row as new rows
        // are. The closed window still makes them when asked.
        const QString dir = w.Dir.path();
        // close() rather than CloseAndDestroy() keeps the form alive, so that rows can still be
        // made on demand after the save.
        QVERIFY(w->close());
        const QString saved = ReadText(QDir(dir).filePath(QStringLiteral("Data.ini")));
        // Expected entries: box 90 was cleared by its new interval, interval 92 falls back to the
        // designed 1000, and row 95, which has no Hex entry, saves the box ticked. The hand-added
        // row 100 is written with the defaults a new row gets.
        for (const char* entry :
             {"EditXData90=r90", "CheckBoxXTimer90=0", "EditXTimer90=500", "CheckBoxXTimer91=1",
              "EditXTimer92=1000", "EditXTimer93=", "CheckBoxXTimer93=0", "CheckBoxXHex94=0",
              "ButtonXGonder94=Ad", "CheckBoxXHex95=1", "EditXData100=", "CheckBoxXTimer100=0",
              "EditXTimer100=1000", "CheckBoxXHex100=0", "ButtonXGonder100=Gönder"})
            QVERIFY2(saved.contains(QStringLiteral("\r\n") + QString::fromUtf8(entry) + "\r\n"),
                     entry);

        // Made on demand, with the same state.
        QCOMPARE(w.Text("EditXData90"), QStringLiteral("r90"));
        QVERIFY(!w.Checked("CheckBoxXTimer90"));
        // The timer takes interval 500 even though the box that went with it was cleared.
        QCOMPARE(w.Get<QTimer>(QStringLiteral("TimerX90"))->interval(), 500);
        QVERIFY(w.Checked("CheckBoxXTimer91"));
        QCOMPARE(w.Text("EditXTimer92"), QStringLiteral("1000"));
        QCOMPARE(w.Text("EditXTimer93"), QString());
        QVERIFY(!w.Checked("CheckBoxXHex94"));
        QCOMPARE(Caption(w, "ButtonXGonder94"), QStringLiteral("Ad"));
        QCOMPARE(w.Get<QPushButton>(QStringLiteral("ButtonXGonder94"))->toolTip(),
                 QStringLiteral("Ad"));
        QCOMPARE(Caption(w, "ButtonXGonder100"), QStringLiteral("Gönder"));
        // Rows made on demand after the close start no timer either, not even row 91, whose box is
        // ticked.
        QVERIFY(NoRowTimerRuns(*w));
        QVERIFY(w.Dialogs.Errors.isEmpty());
    }

    void handEditedSettingsIni() {
        // Upper-case section name, font size in hexadecimal ($0C is 12), a baud rate that is no
        // number, parity in mixed case, a port not in the list, indices above and below the range,
        // and "yes" for a flag. None of these may raise an error dialog.
        const QByteArray file =
            "[GENEL]\r\nFontSize=$0C\r\nBaudrate=abc\r\nParity=nOnE\r\n"
            "Telyolu=COM25\r\nCsumSira=5\r\nCsumDurum=-7\r\nYeniSatirEkle=yes\r\n";
        TWindowFixture w([&](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"), file);
        });
        QCOMPARE(w.Log()->FontPointSize(), 12);
        QCOMPARE(List(w, "ComboBox1")->currentIndex(), -1);
        QCOMPARE(List(w, "ComboBox3")->currentText(), QStringLiteral("None"));
        QCOMPARE(List(w, "ComboBox5")->currentIndex(), -1);
        QCOMPARE(ItemIndex(w, "RadioGroup1"), 1);  // beyond the last item: the last
        QCOMPARE(ItemIndex(w, "RadioGroup2"), -1); // below -1: none
        // Only the forms the loader accepts tick the box; "yes" leaves it unticked.
        QVERIFY(!w.Checked("CheckBoxYeniSatiraEkle"));
        QVERIFY(w.Dialogs.Errors.isEmpty());
    }

    // Data.ini is a folder: it loads as missing, its save fails naming it, Settings.ini is
    // still written and the window closes.
    void dataIniThatCannotBeWritten() {
        // A directory named Data.ini sits in the window's folder, so the load treats Data.ini as
        // missing and the designed values stay.
        TWindowFixture w([](const QString& dir) { QDir(dir).mkdir(QStringLiteral("Data.ini")); });
        QCOMPARE(w.Text("EditXTimer"), QStringLiteral("1000"));
        QVERIFY(!w.Checked("CheckBoxXHex"));
        w.Type("EditIP", QStringLiteral("10.1.1.1"));
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
        // Exactly one error is shown, naming Data.ini. Settings.ini is written anyway, as the IP
        // typed before the close shows.
        QCOMPARE(w.Dialogs.Errors.size(), 1);
        QVERIFY2(w.Dialogs.Errors[0].contains(QStringLiteral("Data.ini")),
                 qPrintable(w.Dialogs.Errors[0]));
        QVERIFY(ReadText(w.Dir.filePath(QStringLiteral("Settings.ini")))
                    .contains(QStringLiteral("Ip=10.1.1.1")));
    }

    // A FIFO as Data.ini and a link to /dev/zero as Settings.ini: the window starts with
    // the defaults, and the close names both files as unwritable instead of replacing them.
    void filesThatAreNotRegularFiles() {
        TWindowFixture w([](const QString& dir) {
            // The FIFO is made with read and write rights for the owner only.
            QVERIFY(mkfifo(qPrintable(QDir(dir).filePath(QStringLiteral("Data.ini"))), 0600) == 0);
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"),
                                QDir(dir).filePath(QStringLiteral("Settings.ini"))));
        });
        QVERIFY(w.Shown);
        QCOMPARE(List(w, "ComboBox1")->currentText(), QStringLiteral("9600"));
        QCOMPARE(w.Text("EditXTimer"), QStringLiteral("1000"));
        QVERIFY(w->close());
        // The errors come in save order, Data.ini first and Settings.ini second.
        QCOMPARE(w.Dialogs.Errors.size(), 2);
        QVERIFY(w.Dialogs.Errors[0].contains(QStringLiteral("Data.ini")));
        QVERIFY(w.Dialogs.Errors[1].contains(QStringLiteral("Settings.ini")));
        // Still a link: the save reported the file instead of replacing it with a regular file.
        QVERIFY(QFileInfo(w.Dir.filePath(QStringLiteral("Settings.ini"))).isSymLink());
    }

    // The folder of both files is a regular file: "Kaydet" and the close report the file.
    void folderThatIsAFile() {
        // The window is built directly on the path of a plain file rather than through
        // TWindowFixture. TDialogsRecorder is made before the form so that every dialog from the
        // start onwards is recorded.
        QTemporaryDir tmp;
        const QString notAFolder = tmp.filePath(QStringLiteral("plain"));
        TWindowFixture::WriteFile(tmp.path(), QStringLiteral("plain"), "x");
        TDialogsRecorder dialogs;
        TForm1 form(notAFolder);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.Find<QComboBox>("ComboBox1")->currentText(), QStringLiteral("9600"));
        // Button2 saves on demand, and that save reports only Settings.ini.
        TWindowFixture::ClickOn(form.Find<QPushButton>("Button2"));
        QCOMPARE(dialogs.Errors.size(), 1);
        QVERIFY2(dialogs.Errors[0].contains(QStringLiteral("plain/Settings.ini")),
                 qPrintable(dialogs.Errors[0]));
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        // The close adds two more errors, Data.ini then Settings.ini, for three in all; the window
        // still closes.
        QCOMPARE(dialogs.Errors.size(), 3);
        QVERIFY(dialogs.Errors[1].contains(QStringLiteral("plain/Data.ini")));
        QVERIFY(dialogs.Errors[2].contains(QStringLiteral("plain/Settings.ini")));
    }
};

// QTEST_MAIN runs every private slot of TestSettingsFiles, once for each row that its _data slot
// supplies.
QTEST_MAIN(TestSettingsFiles)
#include "tst_settingsfiles.moc"
