// The command line's port, rate and --open applied to the real window.

#include "app/CommandLine.h"
#include "app/StartOptions.h"
#include "tests/support/PtyPair.h"
#include "tests/support/WindowFixture.h"

#include <QComboBox>
#include <QPushButton>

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
    const int ports = w->ComboBox5->count();
    SelectStartPort(*w, ParseCommandLine({"telyolu-test", "--port", "com3", "--baud", "57600"}));
    QCOMPARE(w->ComboBox5->currentText(), QStringLiteral("COM3"));
    QCOMPARE(w->ComboBox5->count(), ports);
    QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("57600"));
}

void TestStartOptions::valuesTheListsLackAreAdded() {
    TWindowFixture w({}, false);
    SelectStartPort(
        *w, ParseCommandLine({"telyolu-test", "--port", "/dev/ttyACM7", "--baud", "250000"}));
    QCOMPARE(w->ComboBox5->currentText(), QStringLiteral("/dev/ttyACM7"));
    QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("250000"));
    QCOMPARE(w->ComboBox1->itemText(0), QStringLiteral("1200")); // designed entries stay
}

void TestStartOptions::openOpensTheSelectedPort() {
    TPtyPair pty;
    QVERIFY(pty.IsValid());
    TWindowFixture w;
    const TCommandLine line =
        ParseCommandLine({"telyolu-test", "--port", pty.SlavePath(), "--baud", "115200", "--open"});
    SelectStartPort(*w, line);
    OpenStartPort(*w, line);
    QVERIFY(w->SerialPortOpen);
    QVERIFY(!w->Button3->isEnabled());
    QVERIFY(w.Dialogs.Messages.isEmpty());

    // Once open, a second --open has nothing to press.
    OpenStartPort(*w, line);
    QVERIFY(w->SerialPortOpen);
}

void TestStartOptions::noOptionsLeaveTheStoredChoice() {
    TWindowFixture w(
        [](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"),
                                      "[Genel]\nBaudrate=19200\nTelyolu=COM2\n");
        },
        false);
    const TCommandLine line = ParseCommandLine({"telyolu-test"});
    SelectStartPort(*w, line);
    OpenStartPort(*w, line);
    QCOMPARE(w->ComboBox5->currentText(), QStringLiteral("COM2"));
    QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("19200"));
    QVERIFY(!w->SerialPortOpen);
}

QTEST_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
