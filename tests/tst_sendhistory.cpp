// SPDX-License-Identifier: GPL-3.0-or-later
// The bottom line's send history: the walk as a shell walks it, its bound, and the real
// window's Up and Down over what it sent, kept across starts in Settings.ini.

#include "tests/support/FakePort.h"
#include "tests/support/WindowFixture.h"
#include "window/SendHistory.h"

#include <QFile>
#include <QTest>

namespace {

// What each key shows: the field's new text, or "-" for a key at the end of the walk.
QStringList Walk(TSendHistory& history, const QString& typed, const QString& keys) {
    QStringList shown;
    for (QChar key : keys) {
        // Up gets the field's current text so that a Down past the newest can give it back; any
        // key but U is Down, and an empty optional, the end of the walk, shows as "-".
        const auto text = key == u'U' ? history.Up(typed) : history.Down();
        shown << text.value_or(QStringLiteral("-"));
    }
    return shown;
}

// Edit4 is the bottom line, and SendLine sends it with Button9.
QLineEdit* BottomLine(const TWindowFixture& w) {
    return w.Get<QLineEdit>(QStringLiteral("Edit4"));
}

void SendLine(const TWindowFixture& w, const QString& text) {
    BottomLine(w)->setText(text);
    w.Click(QStringLiteral("Button9"));
}

QString SettingsIni(const TWindowFixture& w) {
    QFile f(QDir(w.Dir.path()).filePath(QStringLiteral("Settings.ini")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestSendHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walk_data();
    void walk();
    void keepsTheLastHundredDistinct();
    void upAndDownInTheWindow();
    void keptAcrossStarts();
};

void TestSendHistory::walk_data() {
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("up goes from the newest to the oldest and stops")
        << QStringList{"a", "b", "c"} << ""
        << "UUUU" << QStringList{"c", "b", "a", "-"};
    // Two Ups reach a, Down goes back to b, the next Down past the newest restores the typed x,
    // and one more finds nothing.
    QTest::newRow("down past the newest gives back the typed line, then stops")
        << QStringList{"a", "b"} << "x"
        << "UUDDD" << QStringList{"b", "a", "b", "x", "-"};
    QTest::newRow("down from the fresh line does nothing") << QStringList{"a"} << "x"
                                                           << "DU" << QStringList{"-", "a"};
    // Sending a again drops its older copy, leaving b then a, so two Ups reach the end.
    QTest::newRow("a line sent again moves to the newest place")
        << QStringList{"a", "b", "a"} << ""
        << "UUU" << QStringList{"a", "b", "-"};
    QTest::newRow("empty lines are not kept") << QStringList{"", "a", ""} << ""
                                              << "UU" << QStringList{"a", "-"};
    QTest::newRow("nothing sent") << QStringList{} << "x"
                                  << "UD" << QStringList{"-", "-"};
}

void TestSendHistory::walk() {
    QFETCH(QStringList, sent);
    QFETCH(QString, typed);
    QFETCH(QString, keys);
    QFETCH(QStringList, shown);
    TSendHistory history;
    for (const QString& line : sent)
        history.Add(line);
    QCOMPARE(Walk(history, typed, keys), shown);
    // A send in the middle of a walk starts the next one from the newest.
    history.Add(QStringLiteral("z"));
    QCOMPARE(Walk(history, typed, QStringLiteral("U")), QStringList{QStringLiteral("z")});
}

void TestSendHistory::keepsTheLastHundredDistinct() {
    TSendHistory history;
    for (int i = 0; i < 105; ++i)
        history.Add(QString::number(i));
    // Of 0 to 104 only the newest Bound lines stay, so the oldest is 5; adding 50 again moves it
    // to the newest place without growing the list or keeping two copies.
    QCOMPARE(history.Lines().size(), TSendHistory::Bound);
    QCOMPARE(history.Lines().first(), QStringLiteral("5"));
    history.Add(QStringLiteral("50"));
    QCOMPARE(history.Lines().size(), TSendHistory::Bound);
    QCOMPARE(history.Lines().last(), QStringLiteral("50"));
    QCOMPARE(history.Lines().count(QStringLiteral("50")), 1);
    QStringList loaded;
    for (int i = 0; i < 150; ++i)
        loaded << QString::number(i % 120);
    // Loaded lines are kept like adds: 0 to 119 and then 0 to 29 again moves 0 to 29 to the newest
    // end, the 120 distinct values are cut to the newest hundred, and the last is 29.
    history.SetLines(loaded);
    QCOMPARE(history.Lines().size(), TSendHistory::Bound);
    QCOMPARE(history.Lines().last(), QStringLiteral("29"));
}

void TestSendHistory::upAndDownInTheWindow() {
    TFakePort port;
    TWindowFixture w;
    // Nothing sent goes nowhere: the closed port's send is not kept.
    SendLine(w, QStringLiteral("closed"));
    QVERIFY(port.Open(w));
    SendLine(w, QStringLiteral("AT"));
    SendLine(w, QStringLiteral("ATI"));
    BottomLine(w)->setText(QStringLiteral("yarım"));
    QStringList shown;
    // Three Ups from the typed yarım show ATI, AT and AT again, since the oldest does not move;
    // two Downs go back to ATI and then to yarım.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down}) {
        w.Press(QStringLiteral("Edit4"), key);
        shown << BottomLine(w)->text();
    }
    QCOMPARE(shown, (QStringList{"ATI", "AT", "AT", "ATI", "yarım"}));
}

void TestSendHistory::keptAcrossStarts() {
    TWindowFixture quiet;
    quiet.CloseAndDestroy();
    // A start that sends nothing still writes Settings.ini, but with no [Gecmis] section.
    QVERIFY(!SettingsIni(quiet).isEmpty());
    QVERIFY(!SettingsIni(quiet).contains(QStringLiteral("[Gecmis]")));

    // Quotes, a backslash and control characters go through the INI file's escapes.
    const QString odd = QStringLiteral("say \"hi\"\\\x01\t end");
    TFakePort port;
    TWindowFixture first;
    QVERIFY(port.Open(first));
    SendLine(first, QStringLiteral("first"));
    SendLine(first, odd);
    first.CloseAndDestroy();
    const QString ini = SettingsIni(first);
    QVERIFY(ini.contains(QStringLiteral("[Gecmis]")));

    // The hook writes the saved file into the second fixture's directory before the window starts,
    // so its history comes from that file.
    TWindowFixture second([&](const QString& dir) {
        TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"), ini.toUtf8());
    });
    QStringList shown;
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down}) {
        second.Press(QStringLiteral("Edit4"), key);
        shown << BottomLine(second)->text();
    }
    // The odd line, sent last, comes first and returns unchanged through the escapes.
    QCOMPARE(shown, (QStringList{odd, "first", odd}));
}

QTEST_MAIN(TestSendHistory)
#include "tst_sendhistory.moc"
