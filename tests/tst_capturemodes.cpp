// SPDX-License-Identifier: GPL-3.0-or-later
// The capture's choices in the real window: the log's text as shown (time stamps, sent data,
// both byte forms) instead of raw bytes, appending to a file rather than emptying it, parts
// at a size, and the quick capture of Ctrl+Shift+K into the folder chosen, kept across
// starts in [Ekler].

#include "log/LogView.h"
#include "tests/support/FakePort.h"
#include "tests/support/FileBytes.h"
#include "tests/support/WindowFixture.h"
#include "window/ExtCapture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString Kayit = QStringLiteral("ButtonKayit");

TCapture& Capture(const TWindowFixture& w) {
    return *w->findChild<TCapture*>();
}
void Trigger(const TWindowFixture& w, const QString& action) {
    w.Child<QAction>(action)->trigger();
}
void Tick(const TWindowFixture& w, const QString& name, bool on) {
    auto* box = w.Child<QAbstractButton>(name);
    if (box->isChecked() != on)
        w.Click(box);
}
void StartCapture(const TWindowFixture& w, const QString& file) {
    Capture(w).AskFile = [file] { return file; };
    w.Click(w.Child<QAbstractButton>(Kayit));
}
void StopCapture(const TWindowFixture& w) {
    w.Click(w.Child<QAbstractButton>(Kayit));
}
void QuickCaptureKey(const TWindowFixture& w) {
    w.Press(QStringLiteral("Edit4"), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
}

} // namespace

class TestCaptureModes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The choices are a right click away: on the button, and as "Kayıt" in the log's menu.
    void choicesInBothMenus() {
        TWindowFixture w;
        auto* choices = w.Child<QMenu>(QStringLiteral("KayitMenusu"));
        auto* button = w.Child<QPushButton>(Kayit);
        emit button->customContextMenuRequested(button->rect().center());
        QTRY_COMPARE(QApplication::activePopupWidget(), choices);
        choices->close();
        w.ContextMenu(QStringLiteral("Memo1"));
        QMenu* logMenu = nullptr;
        QTRY_VERIFY((logMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        const QList<QAction*> entries = logMenu->actions();
        QVERIFY(std::any_of(entries.begin(), entries.end(), [&](QAction* entry) {
            return entry->text() == QStringLiteral("Kayıt") && entry->menu() == choices;
        }));
        logMenu->close();
    }

    // The file holds what the log shows from the start to the end of the capture: time
    // stamps, sends, text and hex alike, as UTF-8 with "\n" line ends; the lines that say
    // where the capture goes are not part of it.
    void textAsShownWithTimeStamps() {
        TFakePort port;
        TWindowFixture w;
        Trigger(w, QStringLiteral("ActionKayitMetin"));
        Tick(w, QStringLiteral("CheckBoxZaman"), true);
        Tick(w, QStringLiteral("CheckBoxGiden"), true);
        QVERIFY(port.Open(w));
        const QString file = w.Dir.filePath(QStringLiteral("metin.log"));
        StartCapture(w, file);
        QVERIFY(Capture(w).File().Running());
        QVERIFY(w.LastLogLine().startsWith(
            QStringLiteral("Kayıt başladı: %1 (ekrandaki metin").arg(file)));
        w.Click(QStringLiteral("Button6")); // "Temizle" while it runs
        w.SetChecked(QStringLiteral("CheckBoxAlmaHexString"), true);
        QVERIFY(port.Receive(w, "rx1\r\nrx2 \xE7"));
        QVERIFY(port.Receive(w, " end\r\n"));
        w.Type(QStringLiteral("Edit4"), QStringLiteral("tx"));
        w.Click(QStringLiteral("Button9"));
        w.SetChecked(QStringLiteral("CheckBoxAlmaHexString"), false);
        QVERIFY(port.Receive(w, "\x01\xFF"));
        const QString shown = w.Log()->Text();
        StopCapture(w);
        QVERIFY(!Capture(w).File().Running());
        QVERIFY(w.LastLogLine().startsWith(QStringLiteral("Kayıt bitti: ") + file));

        const QByteArray captured = FileBytes(file);
        QCOMPARE(captured, shown.toUtf8());
        const QString text = QString::fromUtf8(captured);
        for (const char* line :
             {"^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} rx1$", "^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} rx2 \\S end$",
              "^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} > 74 78$|^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} > tx$",
              "01 FF $"}) {
            const QRegularExpression pattern(QString::fromLatin1(line),
                                             QRegularExpression::MultilineOption);
            QVERIFY2(pattern.match(text).hasMatch(), line);
        }
        QVERIFY(!text.contains(QStringLiteral("Kayıt")));
        w.CloseSerialPort();
    }

    // An existing file is emptied, as the capture always did, until "sonuna ekle" is chosen.
    void appendOrOverwrite() {
        TFakePort port;
        TWindowFixture w;
        QVERIFY(port.Open(w));
        const QString file = w.Dir.filePath(QStringLiteral("ham.bin"));
        TWindowFixture::WriteFile(w.Dir.path(), QStringLiteral("ham.bin"), "eski\n");
        StartCapture(w, file);
        QVERIFY(port.Receive(w, "yeni"));
        StopCapture(w);
        QCOMPARE(FileBytes(file), QByteArray("yeni"));

        Trigger(w, QStringLiteral("ActionKayitEkle"));
        StartCapture(w, file);
        QVERIFY(w.LastLogLine().endsWith(QStringLiteral("(ham bayt, sonuna ekleniyor)")));
        QVERIFY(port.Receive(w, QByteArray("\0+ek", 4)));
        StopCapture(w);
        QCOMPARE(FileBytes(file), QByteArray("yeni\0+ek", 8));
        w.CloseSerialPort();
    }

    // Raw parts end exactly at the size chosen (MiB); joined they are what arrived.
    void partsAtTheChosenSize() {
        TFakePort port;
        TWindowFixture w;
        w.Dialogs.Answers.push_back(QStringLiteral("1"));
        Trigger(w, QStringLiteral("ActionKayitParca"));
        QCOMPARE(w.Child<QAction>(QStringLiteral("ActionKayitParca"))->text(),
                 QStringLiteral("Parça boyutu… (1 MiB)"));
        QVERIFY(port.Open(w));
        const QString file = w.Dir.filePath(QStringLiteral("parca.bin"));
        StartCapture(w, file);
        QByteArray flood;
        for (int i = 0; flood.size() < (5 << 19); ++i)
            flood += QByteArray::number(i) + '\0';
        // In chunks the fake line holds while the window has not read them yet.
        for (qsizetype at = 0; at < flood.size(); at += 32 << 10)
            QVERIFY(
                port.Receive(w, flood.sliced(at, qMin<qsizetype>(32 << 10, flood.size() - at))));
        QTRY_COMPARE(Capture(w).File().BytesTaken(), flood.size());
        StopCapture(w);
        QVERIFY(w.LastLogLine().endsWith(QStringLiteral(" bayt, 3 dosya)")));
        const QStringList parts = {file, TLogCapture::PartPath(file, 1),
                                   TLogCapture::PartPath(file, 2)};
        QCOMPARE(parts[1], w.Dir.filePath(QStringLiteral("parca-001.bin")));
        QCOMPARE(FileBytes(parts[0]).size(), 1 << 20);
        QCOMPARE(FileBytes(parts[1]).size(), 1 << 20);
        QCOMPARE(FileBytes(parts[0]) + FileBytes(parts[1]) + FileBytes(parts[2]), flood);
        QVERIFY(!QFile::exists(TLogCapture::PartPath(file, 3)));
        w.CloseSerialPort();
    }

    // Ctrl+Shift+K starts a capture at once in the folder chosen (made when missing) and
    // stops it; a second one never takes the first one's file. A folder that cannot be
    // made says so. A capture may run while the window closes. The choices come back at the
    // next start.
    void quickCaptureAndTheChoicesKept() {
        QString dir;
        const QRegularExpression quickName(
            QStringLiteral("^kayit-\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d(-\\d+)?\\.log$"));
        {
            TWindowFixture w;
            dir = w.Dir.path();
            w.Dir.setAutoRemove(false);
            TWindowFixture::WriteFile(dir, QStringLiteral("dosya"), "x");
            Capture(w).AskFolder = [&] { return w.Dir.filePath(QStringLiteral("dosya/alt")); };
            Trigger(w, QStringLiteral("ActionKayitKlasoru"));
            QuickCaptureKey(w);
            QVERIFY(!Capture(w).File().Running());
            QCOMPARE(w.Dialogs.Messages.size(), 1);
            QVERIFY(w.Dialogs.Messages[0].startsWith(QStringLiteral("Kayıt klasörü yapılamadı: ")));

            const QString folder = w.Dir.filePath(QStringLiteral("kayitlar/alt"));
            Capture(w).AskFolder = [&] { return folder; };
            Trigger(w, QStringLiteral("ActionKayitKlasoru"));
            Trigger(w, QStringLiteral("ActionKayitMetin"));
            QuickCaptureKey(w);
            QVERIFY(Capture(w).File().Running());
            const QString first = Capture(w).File().FileName();
            QCOMPARE(QFileInfo(first).path(), folder);
            QVERIFY2(quickName.match(QFileInfo(first).fileName()).hasMatch(), qPrintable(first));
            QVERIFY(w.LastLogLine().startsWith(QStringLiteral("Kayıt başladı: ") + first));
            QuickCaptureKey(w);
            QVERIFY(!Capture(w).File().Running());
            QuickCaptureKey(w);
            QVERIFY(Capture(w).File().FileName() != first);
            QuickCaptureKey(w);
            QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);

            Trigger(w, QStringLiteral("ActionKayitEkle"));
            w.Dialogs.Answers.push_back(QStringLiteral("5"));
            Trigger(w, QStringLiteral("ActionKayitParca"));
            w.Click(QStringLiteral("Button2"));
            const QByteArray ini = FileBytes(dir + QStringLiteral("/Settings.ini"));
            for (const QByteArray& entry :
                 {QByteArray("KayitBicimi=metin"), QByteArray("KayitDosyaVarsa=ekle"),
                  QByteArray("KayitParcaMiB=5"), "KayitKlasoru=" + folder.toUtf8()})
                QVERIFY2(ini.contains(entry), entry.constData());
            QuickCaptureKey(w); // still running when the window closes
            w.CloseAndDestroy();
            QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
        }
        TWindowFixture again([&](const QString& newDir) {
            QFile::copy(dir + QStringLiteral("/Settings.ini"),
                        newDir + QStringLiteral("/Settings.ini"));
        });
        QVERIFY(again.Child<QAction>(QStringLiteral("ActionKayitMetin"))->isChecked());
        QVERIFY(again.Child<QAction>(QStringLiteral("ActionKayitEkle"))->isChecked());
        QCOMPARE(again.Child<QAction>(QStringLiteral("ActionKayitParca"))->text(),
                 QStringLiteral("Parça boyutu… (5 MiB)"));
        QCOMPARE(Capture(again).QuickFolder(), QDir(dir).filePath(QStringLiteral("kayitlar/alt")));
        QDir(dir).removeRecursively();
    }
};

QTEST_MAIN(TestCaptureModes)
#include "tst_capturemodes.moc"
