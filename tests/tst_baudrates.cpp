// SPDX-License-Identifier: GPL-3.0-or-later
// Rates beyond the baud list in the real window: chosen from the list's context menu or typed
// into it, kept from Settings.ini, and read back after opening so that a rate the device
// refuses or rounds is said in the log.

#include "serial/LineTermios.h"
#include "tests/support/FakePort.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowPort.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

namespace {

// ComboBox1 is the window's list of baud rates.
QComboBox* BaudList(const TWindowFixture& w) {
    return w.Get<QComboBox>(QStringLiteral("ComboBox1"));
}

// "Diğer hız…" with this answer in the input box (nullopt: cancelled).
void AskOtherRate(TWindowFixture& w, std::optional<QString> answer) {
    // The answer is queued before the entry is triggered, because the recorder answers input boxes
    // from its queue as they open.
    w.Dialogs.Answers.push_back(std::move(answer));
    w.ContextMenu(QStringLiteral("ComboBox1"));
    auto* menu = w->findChild<QMenu*>(QStringLiteral("BaudMenu"));
    // A failing QVERIFY returns from this helper only; the test is marked failed, but the caller
    // carries on.
    QVERIFY(menu);
    auto* other = menu->findChild<QAction*>(QStringLiteral("actionDigerHiz"));
    QVERIFY(other);
    QCOMPARE(other->text(), QStringLiteral("Diğer hız…"));
    // trigger() runs the entry without a mouse click, and closing the menu afterwards keeps it
    // from staying the active popup for later steps.
    other->trigger();
    menu->close();
}

// Return commits the typed text as the choice, not just the list's keyboard search.
void TypeIntoList(const TWindowFixture& w, const QString& keys) {
    QTest::keyClicks(BaudList(w), keys);
    QTest::keyClick(BaudList(w), Qt::Key_Return);
}

// The filter keeps the log lines that contain "Hız ", which are the lines about refused,
// unreadable or rounded rates.
QStringList RateLines(const TWindowFixture& w) {
    return w.LogLines().filter(QStringLiteral("Hız "));
}

} // namespace

class TestBaudRates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choosingARate_data();
    void choosingARate();
    void storedRateTheListLacksIsSelected();
    void readBack_data();
    void readBack();
    void typedRateReachesAPty();
};

// typed picks the keyboard or the menu entry, selected is the list's text afterwards, and refused
// expects the rate to be turned down with one log line.
void TestBaudRates::choosingARate_data() {
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("refused");
    QTest::newRow("menu, a rate the list lacks") << false << "250000"
                                                 << "250000" << false;
    // The blanks around 50 show that the menu's answer is trimmed before it is checked.
    QTest::newRow("menu, the lowest rate") << false << " 50 "
                                           << "50" << false;
    QTest::newRow("menu, the highest rate") << false << "12000000"
                                            << "12000000" << false;
    QTest::newRow("menu, a rate the list has") << false << "19200"
                                               << "19200" << false;
    QTest::newRow("menu, below the range") << false << "49"
                                           << "9600" << true;
    QTest::newRow("menu, above the range") << false << "12000001"
                                           << "9600" << true;
    QTest::newRow("menu, not a number") << false << "9600x"
                                        << "9600" << true;
    QTest::newRow("menu, negative") << false << "-9600"
                                    << "9600" << true;
    QTest::newRow("typed, a rate the list lacks") << true << "74880"
                                                  << "74880" << false;
    QTest::newRow("typed, a rate the list has") << true << "115200"
                                                << "115200" << false;
    QTest::newRow("typed, above the range") << true << "99999999"
                                            << "9600" << true;
}

void TestBaudRates::choosingARate() {
    QFETCH(bool, typed);
    QFETCH(QString, input);
    QFETCH(QString, selected);
    QFETCH(bool, refused);
    TWindowFixture w;
    // Starting on 9600 gives the refused rows a known entry to stay on.
    w.Choose(QStringLiteral("ComboBox1"), QStringLiteral("9600"));
    // Counted first so that a rate added to the list shows up as one more entry.
    const int entries = BaudList(w)->count();
    if (typed) {
        TypeIntoList(w, input);
        // What the list's own keyboard search picked on the way is not the answer.
        if (refused)
            w.Choose(QStringLiteral("ComboBox1"), QStringLiteral("9600"));
    } else {
        AskOtherRate(w, input);
    }
    QCOMPARE(BaudList(w)->currentText(), selected);
    // A rate counts as added only if it is found at or after the old end. For example, 19200 is
    // found below entries, so the count stays the same, while 250000 is found at index entries.
    const bool added = !refused && BaudList(w)->findText(input.trimmed()) >= entries;
    QCOMPARE(BaudList(w)->count(), entries + (added ? 1 : 0));
    // findText returns the first match, so equality with the current index means the selected rate
    // is not listed twice.
    QCOMPARE(BaudList(w)->findText(selected), BaudList(w)->currentIndex());
    QCOMPARE(RateLines(w).size(), refused ? 1 : 0);
    if (refused)
        QVERIFY(RateLines(w).first().contains(QStringLiteral("50 ile 12000000")));
}

void TestBaudRates::storedRateTheListLacksIsSelected() {
    // The settings file is written before the window is made, so the stored rate is loaded at
    // start-up.
    TWindowFixture w([](const QString& dir) {
        TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"),
                                  "[Genel]\r\nBaudrate=74880\r\n");
    });
    QCOMPARE(BaudList(w)->currentText(), QStringLiteral("74880"));
    // A cancelled input box changes nothing.
    AskOtherRate(w, std::nullopt);
    QCOMPARE(BaudList(w)->currentText(), QStringLiteral("74880"));
    QVERIFY(RateLines(w).isEmpty());
}

void TestBaudRates::readBack_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<uint>("roundedTo");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("stamped");
    // roundedTo 0 means the fake line takes the rate as asked; stamped switches on Zaman in
    // Settings.ini, so log lines get a time prefix.
    QTest::newRow("taken") << "250000" << false << 0u << QString() << false;
    // A 16550 asked for more than it can do keeps the opening's 9600 without an error.
    QTest::newRow("refused") << "921600" << true << 0u
                             << "Hız 921600 ayarlanamadı: aygıt 9600 bildiriyor" << false;
    QTest::newRow("rounded") << "250000" << false << 250050u
                             << "Hız 250000 istendi, aygıt 250050 ayarladı" << false;
    // As the opening's line about modem lines is.
    QTest::newRow("rounded, with Zaman")
        << "250000" << false << 250050u << "Hız 250000 istendi, aygıt 250050 ayarladı" << true;
}

void TestBaudRates::readBack() {
    QFETCH(QString, rate);
    QFETCH(bool, refuse);
    QFETCH(uint, roundedTo);
    QFETCH(QString, line);
    QFETCH(bool, stamped);
    // The fake port must exist before the window opens a port, and it is set to refuse or round a
    // rate before Open.
    TFakePort port;
    if (refuse)
        port.Line->RefuseBaud(rate.toUInt());
    if (roundedTo)
        port.Line->RoundBaud(rate.toUInt(), roundedTo);
    TWindowFixture w([stamped](const QString& dir) {
        if (stamped)
            TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"),
                                      "[Ekler]\r\nZaman=1\r\n");
    });
    AskOtherRate(w, rate);
    QVERIFY(port.Open(w));
    QStringList lines = RateLines(w);
    // The HH:MM:SS.mmm prefix is checked, then removed, so the text can be compared with the plain
    // expected line.
    if (stamped && lines.size() == 1) {
        static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));
        QVERIFY2(time.match(lines.first()).hasMatch(), qPrintable(lines.first()));
        lines.first().remove(time);
    }
    QCOMPARE(lines, line.isEmpty() ? QStringList() : QStringList{line});
    // The expected baud is the rounded value if one was set, otherwise 9600 when the rate is
    // refused (the "refused" row), otherwise the rate that was asked.
    QCOMPARE(port.Line->Settings().Baud, roundedTo ? roundedTo : refuse ? 9600u : rate.toUInt());
}

// A rate without a standard code goes to the line as it was typed, with nothing to say.
void TestBaudRates::typedRateReachesAPty() {
    TPtyPair pty;
    TWindowFixture w;
    // The focus puts the typed keys into the baud list.
    BaudList(w)->setFocus();
    TypeIntoList(w, QStringLiteral("31250"));
    QVERIFY(OpenPortOnPty(w, pty));
    // Reading the line settings on the master fd shows the rate the window set on the pty.
    const auto settings = ReadLineSettings(pty.MasterFd());
    QVERIFY(settings);
    QCOMPARE(settings->Baud, 31250u);
    QVERIFY(RateLines(w).isEmpty());
}

// QTEST_MAIN creates the application that the window needs and runs each private slot as a test.
QTEST_MAIN(TestBaudRates)
#include "tst_baudrates.moc"
