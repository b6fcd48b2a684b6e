// Settings.ini and Data.ini: the first run without them, a save and load round trip of the
// rows and settings, files written by the Windows version, hand-edited files, and files that
// cannot be written.

#include "platform/CodePage.h"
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

const QString Fixtures = QStringLiteral(TELYOLU_FIXTURES "/windows");

// Lays the files of another folder into a new window's folder before it is made.
std::function<void(const QString&)> CopyFrom(const QString& from) {
    return [from](const QString& dir) {
        for (const char* name : {"Settings.ini", "Data.ini"})
            QFile::copy(QDir(from).filePath(QString::fromLatin1(name)),
                        QDir(dir).filePath(QString::fromLatin1(name)));
    };
}

QString ReadText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString Text(const TForm1& form, const QString& name) {
    return form.Find<QLineEdit>(name)->text();
}

bool Checked(const TForm1& form, const QString& name) {
    return form.Find<QCheckBox>(name)->isChecked();
}

QString Caption(const TForm1& form, const QString& name) {
    return form.Find<QPushButton>(name)->text();
}

// No created row's timer runs: after a load no row sends by its timer.
bool NoRowTimerRuns(const TForm1& form) {
    for (QObject* c : form.Components())
        if (auto* t = qobject_cast<QTimer*>(c); t && t->objectName().size() > 6 && t->isActive())
            return false;
    return true;
}

} // namespace

class TestSettingsFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstRunWithoutFiles() {
        TWindowFixture w;
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("9600"));
        QCOMPARE(w->ComboBox2->currentText(), QStringLiteral("8"));
        QCOMPARE(w->ComboBox3->currentText(), QStringLiteral("None"));
        QCOMPARE(w->ComboBox4->currentText(), QStringLiteral("1"));
        QCOMPARE(w->ComboBox5->currentIndex(), -1);
        QCOMPARE(w->Edit2->text(), QStringLiteral("2"));
        QCOMPARE(w->RadioGroup1->ItemIndex(), 0);
        QCOMPARE(w->RadioGroup2->ItemIndex(), 0);
        QVERIFY(!w->CheckBoxYeniSatiraEkle->isChecked());
        QCOMPARE(w->EditIP->text(), QStringLiteral("192.168.1.1"));
        QCOMPARE(w->Editport->text(), QStringLiteral("80"));
        QCOMPARE(w->Memo1->FontPointSize(), TLogView().FontPointSize());
        // Without Data.ini the designed values stay.
        QCOMPARE(w->EditCRLF->text(), QStringLiteral("0D 0A"));
        QCOMPARE(w->EditXTimer->text(), QStringLiteral("1000"));
        QVERIFY(!w->CheckBoxXHex->isChecked());
        QVERIFY(w->CheckBoxCsumY->isChecked());
        QCOMPARE(w->X + w->Y, 0);
        QVERIFY(w->StartupMarker() != 0);
        QVERIFY(w.Dialogs.Errors.isEmpty());
    }

    void roundTrip() {
        TWindowFixture first;
        TForm1& f = *first;
        for (int i = 0; i < 4; ++i)
            f.ButtonEkle1Click(f.ButtonEkle1);
        for (int i = 0; i < 2; ++i)
            f.ButtonEkle1Click(f.ButtonEkle2);
        const QString texts[] = {QStringLiteral("satır1\r\nsatır2"), QString(),
                                 QStringLiteral("  çğış ÖÜ  "), QStringLiteral("\"C:\\yol\"")};
        for (int i = 0; i < 4; ++i)
            f.Find<QLineEdit>(QStringLiteral("EditXData%1").arg(i))->setText(texts[i]);
        f.Find<QLineEdit>(QStringLiteral("EditYData0"))->setText(QStringLiteral("MEAS?"));
        f.Find<QCheckBox>(QStringLiteral("CheckBoxYHex0"))->setChecked(true);
        // Row 0 keeps the created interval, row 2 has its own: only row 0 keeps its Timer box.
        f.Find<QCheckBox>(QStringLiteral("CheckBoxXTimer0"))->setChecked(true);
        f.Find<QLineEdit>(QStringLiteral("EditXTimer2"))->setText(QStringLiteral("250"));
        f.Find<QCheckBox>(QStringLiteral("CheckBoxXTimer2"))->setChecked(true);
        f.EditXTimer->setText(QStringLiteral("300"));
        f.CheckBoxXTimer->setChecked(true);
        f.EditXData->setText(QStringLiteral("şablon"));
        f.Find<QPushButton>(QStringLiteral("ButtonXGonder1"))->setText(QStringLiteral("Ölç"));
        f.ButtonYGonder->setText(QStringLiteral("Başlat"));
        f.CheckBoxCRLFGoster->setChecked(false);
        f.CheckBoxHexY->setChecked(false);
        f.CheckBoxAlmaHexString->setChecked(true);
        f.CheckBoxHexStr2->setChecked(true);
        f.EditCevirilecekData->setText(QStringLiteral("ğ"));
        f.Panel2DblClick(f.Panel2); // the receive panel 100 high
        f.ComboBox1->setCurrentText(QStringLiteral("115200"));
        f.ComboBox3->setCurrentIndex(-1);
        f.ComboBox4->setCurrentText(QStringLiteral("1,5"));
        f.ComboBox5->setCurrentText(QStringLiteral("COM3"));
        f.Edit2->setText(QStringLiteral("FF"));
        f.RadioGroup1->SetItemIndex(1);
        f.RadioGroup2->SetItemIndex(-1);
        f.CheckBoxYeniSatiraEkle->setChecked(true);
        f.EditIP->setText(QStringLiteral("10.0.0.7"));
        f.Editport->setText(QStringLiteral("5000"));
        first.CloseAndDestroy();
        QVERIFY(first.Dialogs.Errors.isEmpty());

        const QString data = ReadText(first.Dir.filePath(QStringLiteral("Data.ini")));
        QVERIFY(data.contains(QStringLiteral("\r\nEditXData1=\r\n")));
        QVERIFY(data.contains(QStringLiteral("EditXData0=\"satır1\\r\\nsatır2\"")));
        QVERIFY(ReadText(first.Dir.filePath(QStringLiteral("Settings.ini")))
                    .contains(QStringLiteral("\r\nParity=\r\n")));

        TWindowFixture w(CopyFrom(first.Dir.path()));
        QCOMPARE(w->X, 4); // the empty row in the middle keeps the rows after it
        QCOMPARE(w->Y, 2);
        w->LoadData(); // once per run: the start-up marker is set
        QCOMPARE(w->X, 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(Text(*w, QStringLiteral("EditXData%1").arg(i)), texts[i]);
        QCOMPARE(Text(*w, "EditYData0"), QStringLiteral("MEAS?"));
        QCOMPARE(Text(*w, "EditYData1"), QString());
        QVERIFY(Checked(*w, "CheckBoxYHex0"));
        QVERIFY(!Checked(*w, "CheckBoxYHex1"));
        QVERIFY(Checked(*w, "CheckBoxXTimer0"));
        QVERIFY(!Checked(*w, "CheckBoxXTimer2"));
        QCOMPARE(Text(*w, "EditXTimer2"), QStringLiteral("250"));
        QCOMPARE(w->Find<QTimer>(QStringLiteral("TimerX2"))->interval(), 250);
        QCOMPARE(w->EditXTimer->text(), QStringLiteral("300"));
        QVERIFY(w->CheckBoxXTimer->isChecked()); // the template's box comes after its interval
        QVERIFY(NoRowTimerRuns(*w));
        QVERIFY(!w->TimerX->isActive());
        QCOMPARE(w->EditXData->text(), QStringLiteral("şablon"));
        QCOMPARE(Caption(*w, "ButtonXGonder1"), QStringLiteral("Ölç"));
        QCOMPARE(w->Find<QPushButton>("ButtonXGonder1")->toolTip(), QStringLiteral("Ölç"));
        QCOMPARE(Caption(*w, "ButtonXGonder2"), QStringLiteral("Gönder"));
        QCOMPARE(w->ButtonYGonder->text(), QStringLiteral("Başlat"));
        QVERIFY(!w->CheckBoxCRLFGoster->isChecked());
        QVERIFY(!w->Find<QPushButton>("ButtonXCRLF3")->isVisible());
        QVERIFY(!w->CheckBoxHexY->isChecked());
        QVERIFY(!w->Find<QCheckBox>("CheckBoxYHex1")->isVisible());
        QVERIFY(w->CheckBoxAlmaHexString->isChecked());
        QVERIFY(w->CheckBoxHexStr2->isChecked());
        QCOMPARE(w->EditCevirilecekData->text(), QStringLiteral("ğ"));
        QCOMPARE(w->Panel1->height(), 100);
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("115200"));
        QCOMPARE(w->ComboBox3->currentIndex(), -1);
        QCOMPARE(w->ComboBox4->currentText(), QStringLiteral("1,5"));
        QCOMPARE(w->ComboBox5->currentText(), QStringLiteral("COM3"));
        QCOMPARE(w->Edit2->text(), QStringLiteral("FF"));
        QCOMPARE(w->RadioGroup1->ItemIndex(), 1);
        QCOMPARE(w->RadioGroup2->ItemIndex(), -1);
        QVERIFY(w->CheckBoxYeniSatiraEkle->isChecked());
        QCOMPARE(w->EditIP->text(), QStringLiteral("10.0.0.7"));
        QCOMPARE(w->Editport->text(), QStringLiteral("5000"));
        QVERIFY(w.Dialogs.Errors.isEmpty());
    }

    void filesOfTheWindowsVersion() {
        TWindowFixture w(CopyFrom(Fixtures));
        QVERIFY(w.Dialogs.Errors.isEmpty());
        QCOMPARE(w->Memo1->FontPointSize(), 10);
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("115200")); // key "baudrate"
        QCOMPARE(w->ComboBox3->currentText(), QStringLiteral("None"));   // key "PARITY"
        QCOMPARE(w->ComboBox4->currentText(), QStringLiteral("1,5"));
        QCOMPARE(w->ComboBox5->currentText(), QStringLiteral("COM3"));
        QCOMPARE(w->RadioGroup2->ItemIndex(), 1);
        QVERIFY(w->CheckBoxYeniSatiraEkle->isChecked());
        QCOMPARE(w->EditIP->text(), QStringLiteral("192.168.1.50"));
        QCOMPARE(w->Editport->text(), QStringLiteral("4001"));

        QCOMPARE(w->X, 2);
        QCOMPARE(w->Y, 1);
        QCOMPARE(w->EditCevirilecekData->text(), QStringLiteral("şığ"));
        QCOMPARE(w->EditCevrilenData->text(), QStringLiteral("5F 31 1F"));
        QCOMPARE(w->ButtonXGonder->text(), QStringLiteral("Gönder"));
        QCOMPARE(w->ButtonYGonder->text(), QStringLiteral("Ölçüm Al"));
        QCOMPARE(w->ButtonYGonder->toolTip(), QStringLiteral("Ölçüm Al"));
        QCOMPARE(Caption(*w, "ButtonXGonder0"), QStringLiteral("Başlat"));
        QCOMPARE(w->EditXData->text(), QStringLiteral("01 02 03 20"));
        QCOMPARE(Text(*w, "EditXData0"), QStringLiteral("02 31 0D 0A"));
        QCOMPARE(Text(*w, "EditXData1"), QStringLiteral("şığ"));
        QCOMPARE(Text(*w, "EditYData0"), QStringLiteral("MEAS?"));
        QCOMPARE(w->TimerY->interval(), 500);
        QVERIFY(Checked(*w, "CheckBoxXTimer0"));  // interval as created: box kept
        QVERIFY(!Checked(*w, "CheckBoxXTimer1")); // "2000" came after the box and cleared it
        QVERIFY(NoRowTimerRuns(*w));
        QVERIFY(Checked(*w, "CheckBoxXHex") && Checked(*w, "CheckBoxXHex0"));
        QVERIFY(!Checked(*w, "CheckBoxXHex1") && !Checked(*w, "CheckBoxYHex0"));
        QVERIFY(w->CheckBoxAlmaHexString->isChecked());
        QVERIFY(!w->ButtonXCRLF->isVisible());
        QVERIFY(!w->Find<QPushButton>("ButtonXCRLF1")->isVisible());
        QVERIFY(!w->CheckBoxYHex->isVisible());
        QVERIFY(!w->Find<QPushButton>("ButtonYCSUM0")->isVisible());
        // The toggles that changed refitted the data fields to the Timer column.
        for (const char* name : {"EditXData", "EditXData1"})
            QCOMPARE(w->Find<QLineEdit>(name)->geometry().right() + 1, w->CheckBoxXTimer->x());
        QCOMPARE(w->Find<QLineEdit>("EditYData0")->geometry().right() + 1, w->CheckBoxYTimer->x());
        QCOMPARE(w->Panel1->height(), 287);
        QTRY_COMPARE(w->frameGeometry(), QRect(308, 137, 840, 639));
    }

    void handEditedDataIni() {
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
        QCOMPARE(w->X, 1); // the gap ends the rows: EditXData2 is not brought back
        QCOMPARE(w->Y, 1);
        QCOMPARE(Text(*w, "EditXData0"), QStringLiteral("a"));
        QCOMPARE(Text(*w, "EditYData0"), QStringLiteral("y"));
        // Intervals that are no whole number leave their fields as designed; the load goes on.
        QCOMPARE(w->EditXTimer->text(), QStringLiteral("1000"));
        QCOMPARE(Text(*w, "EditXTimer0"), QStringLiteral("1000"));
        QCOMPARE(Caption(*w, "ButtonXGonder0"), QStringLiteral("Ad"));
        QCOMPARE(w->EditYTimer->text(), QString());      // missing: empty
        QVERIFY(w->CheckBoxXHex->isChecked());           // missing: checked
        QVERIFY(!w->CheckBoxAlmaHexString->isChecked()); // [Component] decides
        QVERIFY(!w->CheckBoxTimerGoster->isChecked());   // [Durum] decides
        QVERIFY(w->Panel1->height() > 30);

        // Entries of rows that do not exist keep their values at the close.
        const QString dir = w.Dir.path();
        w.CloseAndDestroy();
        QVERIFY(ReadText(QDir(dir).filePath(QStringLiteral("Data.ini")))
                    .contains(QStringLiteral("\r\nEditXData2=c\r\n")));
    }

    // Rows far beyond what a panel shows still come back, send and are saved.
    void manyRowsLoadSendAndSave() {
        constexpr int rows = 1500;
        QByteArray file = "[Component]\r\n";
        for (int n = 0; n < rows; ++n) {
            const QByteArray i = QByteArray::number(n);
            file += "EditXData" + i + "=R" + i + "\r\nCheckBoxXHex" + i + "=0\r\n";
        }
        TWindowFixture w([&](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Data.ini"), file);
        });
        QCOMPARE(w->X, rows);
        auto* far = w->Find<QLineEdit>(QStringLiteral("EditXData1499"));
        QVERIFY(far);
        QCOMPARE(far->text(), QStringLiteral("R1499"));
        QVERIFY(far->y() + far->height() < 0); // above the panel's top edge
        QCOMPARE(Text(*w, "editxdata1000"), QStringLiteral("R1000"));

        TPtyPair pty;
        QVERIFY(OpenPortOnPty(*w, pty));
        w->ButtonXGonderClick(w->FindComponent(QStringLiteral("ButtonXGonder1499")));
        QCOMPARE(pty.Read(7), QByteArray("R1499\r\n"));
        far->setText(QStringLiteral("changed"));
        w->ButtonEkle1Click(w->ButtonEkle1); // one more by hand, after the stored ones
        QVERIFY(w->FindComponent(QStringLiteral("EditXData1500")));

        const QString dir = w.Dir.path();
        w.CloseAndDestroy();
        const QString saved = ReadText(QDir(dir).filePath(QStringLiteral("Data.ini")));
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
        QTest::newRow("874 in hexadecimal") << QByteArray("AnsiCodePage=0x36A") << 874 << QString();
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
        QCOMPARE(AnsiCodePage().Number(), used);
        QCOMPARE(w.LogLines(), logged.isEmpty() ? QStringList() : QStringList{logged});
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
        QCOMPARE(w->X, 100);
        QVERIFY(!w->Panel3->findChild<QLineEdit*>(QStringLiteral("EditXData90")));
        w->ButtonEkle1Click(w->ButtonEkle1); // row 100, also out of sight
        QCOMPARE(w->X, 101);

        // Saved without ever being made: as loaded, and the new row as new rows are.
        const QString dir = w.Dir.path();
        w->SaveData();
        const QString saved = ReadText(QDir(dir).filePath(QStringLiteral("Data.ini")));
        for (const char* entry :
             {"EditXData90=r90", "CheckBoxXTimer90=0", "EditXTimer90=500", "CheckBoxXTimer91=1",
              "EditXTimer92=1000", "EditXTimer93=", "CheckBoxXTimer93=0", "CheckBoxXHex94=0",
              "ButtonXGonder94=Ad", "CheckBoxXHex95=1", "EditXData100=", "CheckBoxXTimer100=0",
              "EditXTimer100=1000", "CheckBoxXHex100=0", "ButtonXGonder100=Gönder"})
            QVERIFY2(saved.contains(QStringLiteral("\r\n") + QString::fromUtf8(entry) + "\r\n"),
                     entry);

        // Made on demand, with the same state.
        QCOMPARE(Text(*w, "EditXData90"), QStringLiteral("r90"));
        QVERIFY(!Checked(*w, "CheckBoxXTimer90"));
        QCOMPARE(w->Find<QTimer>(QStringLiteral("TimerX90"))->interval(), 500);
        QVERIFY(Checked(*w, "CheckBoxXTimer91"));
        QCOMPARE(Text(*w, "EditXTimer92"), QStringLiteral("1000"));
        QCOMPARE(Text(*w, "EditXTimer93"), QString());
        QVERIFY(!Checked(*w, "CheckBoxXHex94"));
        QCOMPARE(Caption(*w, "ButtonXGonder94"), QStringLiteral("Ad"));
        QCOMPARE(w->Find<QPushButton>(QStringLiteral("ButtonXGonder94"))->toolTip(),
                 QStringLiteral("Ad"));
        QCOMPARE(Caption(*w, "ButtonXGonder100"), QStringLiteral("Gönder"));
        QVERIFY(NoRowTimerRuns(*w));
        QVERIFY(w.Dialogs.Errors.isEmpty());
    }

    void handEditedSettingsIni() {
        const QByteArray file =
            "[GENEL]\r\nFontSize=$0C\r\nBaudrate=abc\r\nParity=nOnE\r\n"
            "Telyolu=COM25\r\nCsumSira=5\r\nCsumDurum=-7\r\nYeniSatirEkle=yes\r\n";
        TWindowFixture w([&](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"), file);
        });
        QCOMPARE(w->Memo1->FontPointSize(), 12);
        QCOMPARE(w->ComboBox1->currentIndex(), -1);
        QCOMPARE(w->ComboBox3->currentText(), QStringLiteral("None"));
        QCOMPARE(w->ComboBox5->currentIndex(), -1);
        QCOMPARE(w->RadioGroup1->ItemIndex(), 1);  // beyond the last item: the last
        QCOMPARE(w->RadioGroup2->ItemIndex(), -1); // below -1: none
        QVERIFY(!w->CheckBoxYeniSatiraEkle->isChecked());
        QVERIFY(w.Dialogs.Errors.isEmpty());
    }

    // Data.ini is a folder: it loads as missing, its save fails naming it, Settings.ini is
    // still written and the window closes.
    void dataIniThatCannotBeWritten() {
        TWindowFixture w([](const QString& dir) { QDir(dir).mkdir(QStringLiteral("Data.ini")); });
        QCOMPARE(w->EditXTimer->text(), QStringLiteral("1000"));
        QVERIFY(!w->CheckBoxXHex->isChecked());
        w->EditIP->setText(QStringLiteral("10.1.1.1"));
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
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
            QVERIFY(mkfifo(qPrintable(QDir(dir).filePath(QStringLiteral("Data.ini"))), 0600) == 0);
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"),
                                QDir(dir).filePath(QStringLiteral("Settings.ini"))));
        });
        QVERIFY(w.Shown);
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("9600"));
        QCOMPARE(w->EditXTimer->text(), QStringLiteral("1000"));
        QVERIFY(w->close());
        QCOMPARE(w.Dialogs.Errors.size(), 2);
        QVERIFY(w.Dialogs.Errors[0].contains(QStringLiteral("Data.ini")));
        QVERIFY(w.Dialogs.Errors[1].contains(QStringLiteral("Settings.ini")));
        QVERIFY(QFileInfo(w.Dir.filePath(QStringLiteral("Settings.ini"))).isSymLink());
    }

    // The folder of both files is a regular file: "Kaydet" and the close report the file.
    void folderThatIsAFile() {
        QTemporaryDir tmp;
        const QString notAFolder = tmp.filePath(QStringLiteral("plain"));
        TWindowFixture::WriteFile(tmp.path(), QStringLiteral("plain"), "x");
        TDialogsRecorder dialogs;
        TForm1 form(notAFolder);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("9600"));
        Guarded([&] { form.Button2Click(form.Button2); });
        QCOMPARE(dialogs.Errors.size(), 1);
        QVERIFY2(dialogs.Errors[0].contains(QStringLiteral("plain/Settings.ini")),
                 qPrintable(dialogs.Errors[0]));
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        QCOMPARE(dialogs.Errors.size(), 3);
        QVERIFY(dialogs.Errors[1].contains(QStringLiteral("plain/Data.ini")));
        QVERIFY(dialogs.Errors[2].contains(QStringLiteral("plain/Settings.ini")));
    }
};

QTEST_MAIN(TestSettingsFiles)
#include "tst_settingsfiles.moc"
