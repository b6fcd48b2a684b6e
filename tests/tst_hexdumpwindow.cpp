// SPDX-License-Identifier: GPL-3.0-or-later
// "Hex döküm" in the real window, as a user meets it on a pty: switched on by [Ekler]
// Dokum before start or from the log's menu, received bytes become dump lines that grow as
// bytes arrive, the log's own lines stay apart, and the choice applies to what comes next.

#include "log/LogDump.h"
#include "log/LogView.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PtyPair.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowPort.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

namespace {

const QString DumpEntry = QStringLiteral("Hex döküm");

// The log's menu entry, as a user reaches it with a right click.
QAction* MenuEntry(const TWindowFixture& w) {
    return w.ContextMenuEntry(QStringLiteral("Memo1"), DumpEntry);
}

QStringList LastLines(const TWindowFixture& w, qsizetype count) {
    const QStringList lines = w.LogLines();
    return lines.mid(std::max<qsizetype>(0, lines.size() - count));
}

} // namespace

class TestHexDumpWindow : public QObject {
    Q_OBJECT

private slots:
    // From the key: the partial line grows in place, a full line gives way to the next, a
    // log line of the window's own (the response time) ends the dump line, copy sees it.
    void dumpFromEklerKey() {
        TPtyPair pty;
        TWindowFixture w([](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"),
                                      "[Ekler]\r\nDokum=1\r\n");
        });
        QAction* entry = MenuEntry(w);
        QVERIFY(entry && entry->isChecked());
        QVERIFY(OpenPortOnPty(w, pty));
        QVERIFY(pty.Write("ABCDEFGHIJ"));
        QTRY_COMPARE(w.LastLogLine(), DumpLine(0, "ABCDEFGHIJ"));
        QVERIFY(pty.Write(QByteArray("KLMNOP\x01\xFFq", 9)));
        const QStringList grown{DumpLine(0, "ABCDEFGHIJKLMNOP"), DumpLine(16, "\x01\xFFq")};
        QTRY_COMPARE(LastLines(w, 2), grown);
        QVERIFY(w.LastLogLine().endsWith(QStringLiteral("|..q|")));

        // The response time's line comes between: the next bytes start a line at their offset.
        w.SetChecked(QStringLiteral("CheckBoxSureGoster"), true);
        w.Type(QStringLiteral("Edit4"), QStringLiteral("x"));
        // The send button pressed from the keyboard.
        w.Press(QStringLiteral("Button9"), Qt::Key_Space);
        QCOMPARE(pty.Read(3), QByteArray("x\r\n"));
        QVERIFY(pty.Write("rs"));
        QTRY_COMPARE(w.LastLogLine(), DumpLine(19, "rs"));
        const QStringList around = LastLines(w, 3);
        QCOMPARE(around[0], grown[1]);
        QVERIFY2(around[1].endsWith(QStringLiteral(" msn] ")), qPrintable(around[1]));

        w.Log()->SelectAll();
        QVERIFY(w.Log()->SelectedText().contains(grown.join(u'\n')));
    }

    // From the menu: bytes before it keep the designed form, bytes after it are dumped at
    // their place in the received stream; "Kaydet" keeps the choice; off again is designed.
    void menuChoiceAppliesAfterwards() {
        TPtyPair pty;
        TWindowFixture w;
        QAction* entry = MenuEntry(w);
        QVERIFY(entry && !entry->isChecked());
        QVERIFY(OpenPortOnPty(w, pty));
        QVERIFY(pty.Write("AB"));
        QTRY_COMPARE(w.LastLogLine(), QStringLiteral("41 42 "));
        entry->trigger();
        QVERIFY(pty.Write("CD"));
        QTRY_COMPARE(LastLines(w, 2), (QStringList{"41 42 ", DumpLine(2, "CD")}));
        w.Press(QStringLiteral("Button2"), Qt::Key_Space); // "Kaydet"
        QVERIFY(FileBytes(w.Dir.path() + QStringLiteral("/Settings.ini")).contains("Dokum=1"));
        entry->trigger();
        QVERIFY(pty.Write("E"));
        QTRY_COMPARE(LastLines(w, 2), (QStringList{DumpLine(2, "CD"), "45 "}));
    }

    // "Yeni satıra ekle" gives each chunk a dump line of its own at its offset.
    void chunkPerLine() {
        TPtyPair pty;
        TWindowFixture w([](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"),
                                      "[Ekler]\r\nDokum=1\r\n");
        });
        w.SetChecked(QStringLiteral("CheckBoxYeniSatiraEkle"), true);
        QVERIFY(OpenPortOnPty(w, pty));
        QVERIFY(pty.Write("abc"));
        QTRY_COMPARE(w.LastLogLine(), DumpLine(0, "abc"));
        QVERIFY(pty.Write("de"));
        QTRY_COMPARE(LastLines(w, 2), (QStringList{DumpLine(0, "abc"), DumpLine(3, "de")}));
    }
};

QTEST_MAIN(TestHexDumpWindow)
#include "tst_hexdumpwindow.moc"
