// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's port, rate and --open applied to the real window.

#include "app/CommandLine.h"
#include "app/StartOptions.h"
#include "tests/support/PtyPair.h"
#include "tests/support/WindowFixture.h"

#include <QComboBox>

// Checks how a parsed command line reaches the main window: SelectStartPort puts the port and rate
// into the two combo boxes, and OpenStartPort opens the port when --open was given. Each case
// builds a fresh TWindowFixture and calls SelectStartPort before OpenStartPort. The last case
// shows that a line with no options leaves the values loaded from Settings.ini as they were and
// opens nothing.
class TestStartOptions : public QObject {
    Q_OBJECT

private slots:
    void listEntriesAreSelected();
    void valuesTheListsLackAreAdded();
    void openOpensTheSelectedPort();
    void noOptionsLeaveTheStoredChoice();
};

void TestStartOptions::listEntriesAreSelected() {
    TWindowFixture w({}, false);
    auto* portList = w.Get<QComboBox>("ComboBox5");
    const int ports = portList->count();
    // "com3" is given in lower case yet selects the listed "COM3", and the port list keeps its
    // count instead of gaining an item.
    SelectStartPort(*w, ParseCommandLine({"telyolu-test", "--port", "com3", "--baud", "57600"}));
    QCOMPARE(portList->currentText(), QStringLiteral("COM3"));
    QCOMPARE(portList->count(), ports);
    QCOMPARE(w.Get<QComboBox>("ComboBox1")->currentText(), QStringLiteral("57600"));
}

void TestStartOptions::valuesTheListsLackAreAdded() {
    TWindowFixture w({}, false);
    SelectStartPort(
        *w, ParseCommandLine({"telyolu-test", "--port", "/dev/ttyACM7", "--baud", "250000"}));
    auto* rates = w.Get<QComboBox>("ComboBox1");
    QCOMPARE(w.Get<QComboBox>("ComboBox5")->currentText(), QStringLiteral("/dev/ttyACM7"));
    QCOMPARE(rates->currentText(), QStringLiteral("250000"));
    // Neither value is in its list, so each is added and selected; item 0 still reading "1200"
    // shows the new rate is not put at the front.
    QCOMPARE(rates->itemText(0), QStringLiteral("1200")); // designed entries stay
}

void TestStartOptions::openOpensTheSelectedPort() {
    TPtyPair pty;
    QVERIFY(pty.IsValid());
    // The pseudo-terminal's slave path is a real device the window can open; this fixture is built
    // with its default arguments, unlike the others, which pass false.
    TWindowFixture w;
    const TCommandLine line =
        ParseCommandLine({"telyolu-test", "--port", pty.SlavePath(), "--baud", "115200", "--open"});
    SelectStartPort(*w, line);
    OpenStartPort(*w, line);
    QVERIFY(w->IsSerialPortOpen());
    QVERIFY(!w.Enabled("Button3"));
    QVERIFY(w.Dialogs.Messages.isEmpty());

    // Once open, a second --open has nothing to press.
    OpenStartPort(*w, line);
    QVERIFY(w->IsSerialPortOpen());
    QVERIFY(w.Dialogs.Messages.isEmpty());
}

void TestStartOptions::noOptionsLeaveTheStoredChoice() {
    TWindowFixture w(
        [](const QString& dir) {
            // The stored file picks COM2 at 19200; with no options on the line, both must stay
            // selected and no port may open.
            TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"),
                                      "[Genel]\nBaudrate=19200\nTelyolu=COM2\n");
        },
        false);
    const TCommandLine line = ParseCommandLine({"telyolu-test"});
    SelectStartPort(*w, line);
    OpenStartPort(*w, line);
    QCOMPARE(w.Get<QComboBox>("ComboBox5")->currentText(), QStringLiteral("COM2"));
    QCOMPARE(w.Get<QComboBox>("ComboBox1")->currentText(), QStringLiteral("19200"));
    QVERIFY(!w->IsSerialPortOpen());
}

QTEST_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
