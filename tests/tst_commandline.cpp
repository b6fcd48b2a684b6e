// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: options read into what the start does, the errors that stop it, and the
// help naming the settings folder.

#include "app/CommandLine.h"
#include "app/ConfigFolder.h"

#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void options_data();
    void options();
    void errors_data();
    void errors();
    void helpNamesEveryOptionAndTheFolder();
};

// Each row gives the arguments after the program name, then the expected help flag, version flag,
// port, baud text, open flag and settings folder. An empty string means the option was not given.
void TestCommandLine::options_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("configDir");

    QTest::newRow("nothing: the designed start") << QStringList{} << false << false << ""
                                                 << "" << false << "";
    QTest::newRow("--help") << QStringList{"--help"} << true << false << ""
                            << "" << false << "";
    QTest::newRow("-h") << QStringList{"-h"} << true << false << ""
                        << "" << false << "";
    QTest::newRow("--version") << QStringList{"--version"} << false << true << ""
                               << "" << false << "";
    QTest::newRow("-v") << QStringList{"-v"} << false << true << ""
                        << "" << false << "";
    QTest::newRow("port, rate, open")
        << QStringList{"--port", "/dev/ttyUSB0", "--baud", "115200", "--open"} << false << false
        << "/dev/ttyUSB0"
        << "115200" << true << "";
    // With the "=" form, the value is everything after the sign, so a folder with a blank stays
    // whole.
    QTest::newRow("values after =")
        << QStringList{"--port=Udp", "--config-dir=/tmp/a b"} << false << false << "Udp"
        << "" << false << "/tmp/a b";
    // The baud rate is kept as text but normalized, so the leading zeros are gone.
    QTest::newRow("rate without leading zeros")
        << QStringList{"--baud", "0009600"} << false << false << ""
        << "9600" << false << "";
    // The toolkit's options and their values are skipped without an error, and a real option after
    // them is still read.
    QTest::newRow("the toolkit's own options pass")
        << QStringList{"-platform", "offscreen", "-style", "fusion", "-reverse", "--open"} << false
        << false << ""
        << "" << true << "";
}

void TestCommandLine::options() {
    QFETCH(QStringList, args);
    // The first list entry stands for the program name, as in argv, so the options start at the
    // second entry.
    const TCommandLine line = ParseCommandLine(QStringList{"telyolu-test"} + args);
    QCOMPARE(line.error, QString());
    QTEST(line.help, "help");
    QTEST(line.version, "version");
    QTEST(line.port, "port");
    QTEST(line.baud, "baud");
    QTEST(line.open, "open");
    QTEST(line.configDir, "configDir");
}

// Each row expects the exact message, and parsing stops at the first error.
void TestCommandLine::errors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown long option")
        << QStringList{"--speed", "9600"} << "Bilinmeyen seçenek: --speed";
    QTest::newRow("unknown short option") << QStringList{"-x"} << "Bilinmeyen seçenek: -x";
    QTest::newRow("value missing at the end")
        << QStringList{"--open", "--port"} << "--port bir değer ister";
    QTest::newRow("stray argument") << QStringList{"COM3"} << "Beklenmeyen bağımsız değişken: COM3";
    QTest::newRow("rate not a number")
        << QStringList{"--baud", "fast"} << "Geçersiz baud hızı: fast";
    QTest::newRow("rate zero") << QStringList{"--baud", "0"} << "Geçersiz baud hızı: 0";
    // The "=" form makes "-9600" the value of --baud, so it is rejected as a rate rather than read
    // as an unknown option.
    QTest::newRow("negative rate") << QStringList{"--baud=-9600"} << "Geçersiz baud hızı: -9600";
    QTest::newRow("empty port") << QStringList{"--port="} << "--port boş olamaz";
    QTest::newRow("empty folder") << QStringList{"--config-dir", ""} << "--config-dir boş olamaz";
}

void TestCommandLine::errors() {
    QFETCH(QStringList, args);
    QTEST(ParseCommandLine(QStringList{"telyolu-test"} + args).error, "error");
}

// HelpText is given only the folder path and its source. The help must list every option with its
// placeholder and the environment variable, name the folder and its source, and leave out the
// toolkit's own options.
void TestCommandLine::helpNamesEveryOptionAndTheFolder() {
    const QString help =
        HelpText({QStringLiteral("/home/u/.config/telyolu-test"), {}, TConfigSource::Installed});
    for (const char* option : {"--help", "--version", "--port <yol>", "--baud <hız>", "--open",
                               "--config-dir <klasör>", "TELYOLU_CONFIG_DIR"})
        QVERIFY2(help.contains(QString::fromUtf8(option)), option);
    QVERIFY(help.contains(QStringLiteral("Ayar klasörü: /home/u/.config/telyolu-test")));
    QVERIFY(help.contains(ConfigSourceText(TConfigSource::Installed)));
    QVERIFY(!help.contains(QStringLiteral("-platform")));
    // The version line is the program name, the TELYOLU_VERSION text joined at compile time, and a
    // newline.
    QCOMPARE(VersionText(), QStringLiteral("telyolu-test " TELYOLU_VERSION "\n"));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
