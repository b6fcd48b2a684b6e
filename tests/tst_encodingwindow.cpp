// SPDX-License-Identifier: GPL-3.0-or-later
// "Metin: UTF-8" in the real window on the fake serial line: received text read as UTF-8
// across chunks, text sends written as UTF-8 while hex sends stay byte for byte, the choice
// from [Ekler] KodSayfasi and from the log's menu, applying to what arrives after it.

#include "tests/support/FakePort.h"
#include "tests/support/FileBytes.h"
#include "tests/support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

namespace {

const QString Utf8Entry = QStringLiteral("Metin: UTF-8");

void WriteEkler(const QString& dir, const QByteArray& value) {
    TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"),
                              "[Ekler]\r\nKodSayfasi=" + value + "\r\n");
}

// The log's menu entry, as a user reaches it with a right click.
QAction* MenuEntry(const TWindowFixture& w, const QString& text) {
    w.ContextMenu(QStringLiteral("Memo1"));
    QMenu* menu = nullptr;
    if (!QTest::qWaitFor([&] {
            return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr;
        }))
        return nullptr;
    QAction* found = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == text)
            found = a;
    menu->close();
    return found;
}

} // namespace

class TestEncodingWindow : public QObject {
    Q_OBJECT

private slots:
    // Chosen before start: a character split between chunks shows whole, an invalid byte
    // keeps its neighbours, the bottom line and a row send UTF-8, a hex send its bytes.
    void utf8FromEklerKey() {
        TFakePort port;
        TWindowFixture w([](const QString& dir) { WriteEkler(dir, "UTF-8"); });
        QAction* entry = MenuEntry(w, Utf8Entry);
        QVERIFY(entry && entry->isChecked());
        QVERIFY(port.Open(w));
        w.SetChecked(QStringLiteral("CheckBoxAlmaHexString"), true);
        QVERIFY(port.Receive(w, "a\xC5"));
        QVERIFY(port.Receive(w, "\x9F\xE2\x82"));
        QVERIFY(port.Receive(w, "\xAC x\xFFy\xC5"
                                "A"));
        QVERIFY2(w.LastLogLine().endsWith(QStringLiteral("aş€ x\uFFFDy\uFFFDA")),
                 qPrintable(w.LastLogLine()));

        w.Type(QStringLiteral("Edit4"), QStringLiteral("ş€"));
        w.Click(QStringLiteral("Button9"));
        QCOMPARE(port.Line->PeerRead(7), QByteArray("\xC5\x9F\xE2\x82\xAC\r\n"));
        w.Type(QStringLiteral("EditXData"), QStringLiteral("ğ"));
        w.Click(QStringLiteral("ButtonXGonder"));
        QCOMPARE(port.Line->PeerRead(4), QByteArray("\xC4\x9F\r\n"));
        w.SetChecked(QStringLiteral("CheckBox13"), true);
        w.Type(QStringLiteral("Edit4"), QStringLiteral("C5 FF"));
        w.Click(QStringLiteral("Button9"));
        QCOMPARE(port.Line->PeerRead(2), QByteArray("\xC5\xFF"));
    }

    // From the menu: what came before keeps its code-page reading, what comes after is
    // UTF-8, and "Kaydet" keeps the choice.
    void menuChoiceAppliesAfterwards() {
        TFakePort port;
        TWindowFixture w;
        QAction* entry = MenuEntry(w, Utf8Entry);
        QVERIFY(entry && !entry->isChecked());
        QVERIFY(port.Open(w));
        w.SetChecked(QStringLiteral("CheckBoxAlmaHexString"), true);
        QVERIFY(port.Receive(w, "\xC5\x9F"));
        const QString designed = w.LastLogLine();
        QVERIFY(!designed.contains(u'ş'));
        entry->trigger();
        QVERIFY(port.Receive(w, "\xC5\x9F"));
        QCOMPARE(w.LastLogLine(), designed + QStringLiteral("ş"));
        w.Click(QStringLiteral("Button2"));
        QVERIFY(
            FileBytes(w.Dir.path() + QStringLiteral("/Settings.ini")).contains("KodSayfasi=UTF-8"));
        entry->trigger();
        QVERIFY(port.Receive(w, "\xC5\x9F"));
        QCOMPARE(w.LastLogLine(), designed + QStringLiteral("ş") + designed);
    }

    // A value the program does not read is said in the log; the designed rules stay.
    void unknownKeyValueIsLogged() {
        TWindowFixture w([](const QString& dir) { WriteEkler(dir, "latin9"); });
        QVERIFY(w.LogLines().join(u'\n').contains(QStringLiteral("KodSayfasi=latin9")));
        QAction* entry = MenuEntry(w, Utf8Entry);
        QVERIFY(entry && !entry->isChecked());
    }
};

QTEST_MAIN(TestEncodingWindow)
#include "tst_encodingwindow.moc"
