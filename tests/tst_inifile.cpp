// SPDX-License-Identifier: GPL-3.0-or-later
// INI files: profile semantics, in-place writes, encodings, the escaped value form,
// the files of the Windows version, and saves that fail.

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files of the Windows version. Tests that save copy them into the temporary folder first, so the
// originals are only read.
const QString WindowsFixtures = QStringLiteral(TELYOLU_FIXTURES "/windows");

// A failing QVERIFY2 or QCOMPARE returns from this helper, not from the test that called it, but
// the failure is still recorded for that test.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A missing or unopenable file reads as empty. So in unwritableLocation, a file that never existed
// must still be empty after the failed save.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Hand-edited file with everything the reader has to cope with.
const QByteArray ProfileText = "; comment=not an entry\n"
                               "preamble=before any section\n"
                               "[Genel]\n"
                               "  Key1 = value with blanks inside  \t\n"
                               "key2=a=b\n"
                               "Quoted=\"  padded  \"\n"
                               "Lone=\"\n"
                               "Empty=\n"
                               "# hashed=comment\n"
                               "line without equals\n"
                               "=no key\n"
                               "Key1=second occurrence\n"
                               "[ Other ]\n"
                               "x=1\n"
                               "[GENEL]\n"
                               "only=in the repeated section\n";

// Runs UpdateFile with writes to files capped at limit bytes, as on a full disk.
void UpdateWithFileSizeLimit(TIniFile& ini, rlim_t limit) {
    // A soft RLIMIT_FSIZE makes writes past the cap fail. With SIGXFSZ ignored, they fail with an
    // error instead of killing the process. The catch restores both the limit and the handler
    // before rethrowing, so the EFileError reaches the test and later writes are not capped.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit capped = old;
    capped.rlim_cur = limit;
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &capped);
    try {
        ini.UpdateFile();
    } catch (...) {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        throw;
    }
    // On success, the old limit and handler come back too; fullDiskKeepsOldFile expects a throw,
    // so this path means UpdateFile wrote under the cap.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and each data row, so every row works in a new
    // temporary folder.
    void init();

    void profileSemantics_data();
    void profileSemantics();
    void readInteger_data();
    void readInteger();
    void missingFileReadsEmpty();

    void writeKeepsEverythingElse();
    void unchangedValuesLeaveTheFileAlone();
    void newFileIsUtf8WithCrlf();
    void utf8BomAndLfFiles();
    void carriageReturnAtLineEndSurvivesSaves();
    void repeatedByteOrderMarks();

    void encodeValue_data();
    void encodeValue();
    void decodeHandWrittenValue_data();
    void decodeHandWrittenValue();
    void valuesRoundTrip_data();
    void valuesRoundTrip();

    void windowsSettingsLoads();
    void windowsDataLoads();
    void windowsFileRewrittenAsUtf8();

    void unwritableLocation_data();
    void unwritableLocation();
    void fullDiskKeepsOldFile();
    void unreadableFileIsNotOverwritten_data();
    void unreadableFileIsNotOverwritten();

private:
    std::unique_ptr<TTempDir> FDir;
    // Joins a file name onto the current row's temporary folder.
    QString Path(const QString& name) const { return FDir->filePath(name); }
};

void TestIniFile::init() {
    FDir = std::make_unique<TTempDir>();
    QVERIFY(FDir->isValid());
}

void TestIniFile::profileSemantics_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("value");
    // "Key1" also appears later as "second occurrence", so this row shows the first entry of a key
    // wins.
    QTest::newRow("blanks around key and value") << "Genel"
                                                 << "Key1" << true << "value with blanks inside";
    // Both the section and the key are matched without regard to letter case.
    QTest::newRow("letter case ignored") << "gENEL"
                                         << "KEY1" << true << "value with blanks inside";
    QTest::newRow("value after the first =") << "Genel"
                                             << "key2" << true << "a=b";
    // One pair of enclosing quotes is dropped and the blanks inside them are kept.
    QTest::newRow("quotes dropped") << "Genel"
                                    << "Quoted" << true << "  padded  ";
    // A lone quote makes no pair, so it stays as the value.
    QTest::newRow("a lone quote stays") << "Genel"
                                        << "Lone" << true << "\"";
    QTest::newRow("empty value exists") << "Genel"
                                        << "Empty" << true << "";
    // "[ Other ]" is found as "other", so blanks inside the brackets are trimmed.
    QTest::newRow("blanks in section name") << "other"
                                            << "X" << true << "1";
    QTest::newRow("semicolon comment") << "Genel"
                                       << "; comment" << false << "def";
    QTest::newRow("hash comment") << "Genel"
                                  << "# hashed" << false << "def";
    QTest::newRow("line without equals") << "Genel"
                                         << "line without equals" << false << "def";
    // An entry above the first section header belongs to no section, not even the one named "".
    QTest::newRow("before any section") << ""
                                        << "preamble" << false << "def";
    // "[GENEL]" repeats "[Genel]" under another case, and only the first section's entries are
    // found, so "only" is missing.
    QTest::newRow("first of a repeated section") << "Genel"
                                                 << "only" << false << "def";
    QTest::newRow("missing section") << "Yok"
                                     << "x" << false << "def";
}

void TestIniFile::profileSemantics() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, exists);
    QFETCH(QString, value);
    WriteBytes(Path("p.ini"), ProfileText);
    const TIniFile ini(Path("p.ini"));
    QVERIFY(ini.FileExists());
    QCOMPARE(ini.ValueExists(section, key), exists);
    // In every row, the "def" default comes back exactly when ValueExists is false.
    QCOMPARE(ini.ReadString(section, key, "def"), value);
    QVERIFY(ini.SectionExists("genel"));
    QVERIFY(!ini.SectionExists("Yok"));
}

// 42 is the default, returned for anything not read as a whole int. "$FF" gives 255 and "0x10"
// gives 16. 2147483648 is INT_MAX + 1, so it overflows to the default.
void TestIniFile::readInteger_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "n=70000" << 70000;
    QTest::newRow("negative") << "n=-1" << -1;
    QTest::newRow("dollar hex") << "n=$FF" << 255;
    QTest::newRow("0x hex") << "n=0x10" << 16;
    QTest::newRow("blanks dropped") << "n =  12  " << 12;
    QTest::newRow("quoted") << "n=\"7\"" << 7;
    QTest::newRow("not a number") << "n=abc" << 42;
    QTest::newRow("decimal comma") << "n=1,5" << 42;
    QTest::newRow("empty") << "n=" << 42;
    QTest::newRow("overflow") << "n=2147483648" << 42;
    QTest::newRow("missing") << "other=1" << 42;
}

void TestIniFile::readInteger() {
    QFETCH(QString, line);
    QFETCH(int, value);
    // Written under "S" with key "n" and read as "s"/"N", so both lookups are also tested against
    // letter case.
    WriteBytes(Path("i.ini"), "[S]\r\n" + line.toUtf8() + "\r\n");
    QCOMPARE(TIniFile(Path("i.ini")).ReadInteger("s", "N", 42), value);
}

void TestIniFile::missingFileReadsEmpty() {
    TIniFile ini(Path("none.ini"));
    QVERIFY(!ini.FileExists());
    QVERIFY(!ini.SectionExists("Genel"));
    QCOMPARE(ini.ReadString("Genel", "Ip", "192.168.1.1"), QStringLiteral("192.168.1.1"));
    QCOMPARE(ini.ReadInteger("Genel", "CsumSira", 0), 0);
    // With nothing written, UpdateFile must not create the missing file.
    ini.UpdateFile(); // nothing written, nothing created
    QVERIFY(!QFile::exists(Path("none.ini")));
}

void TestIniFile::writeKeepsEverythingElse() {
    WriteBytes(Path("w.ini"), "; kept comment\r\n"
                              "[Genel]\r\n"
                              "Unknown=stays\r\n"
                              "  baudrate = 9600\r\n"
                              "Parity=None\r\n"
                              "\r\n"
                              "; heads the next section\r\n"
                              "[Durum]\r\n"
                              "formTop=137\r\n");
    TIniFile ini(Path("w.ini"));
    // The existing line is rewritten in place. Its leading blanks and the file's spelling
    // "baudrate" stay, and only what follows '=' changes: "  baudrate = 9600" becomes "  baudrate
    // =115200".
    ini.WriteString("GENEL", "Baudrate", "115200"); // in place, the file's spelling kept
    // A new key goes after the section's last entry, ahead of the blank line and comment that
    // precede [Durum].
    ini.WriteString("Genel", "Telyolu", "COM3");    // after the section's last entry
    ini.WriteInteger("Durum", "formLeft", -8);
    // A section not in the file is appended at the end, its value written as UTF-8.
    ini.WriteString("Component", "EditXData", QStringLiteral("Gönder")); // new section at the end
    ini.WriteString("Component", "EditXTimer", "1000");
    ini.UpdateFile();
    QCOMPARE(ReadBytes(Path("w.ini")), QByteArray("; kept comment\r\n"
                                                  "[Genel]\r\n"
                                                  "Unknown=stays\r\n"
                                                  "  baudrate =115200\r\n"
                                                  "Parity=None\r\n"
                                                  "Telyolu=COM3\r\n"
                                                  "\r\n"
                                                  "; heads the next section\r\n"
                                                  "[Durum]\r\n"
                                                  "formTop=137\r\n"
                                                  "formLeft=-8\r\n"
                                                  "[Component]\r\n"
                                                  "EditXData=G\xC3\xB6nder\r\n"
                                                  "EditXTimer=1000\r\n"));
    // The object goes on reading what it wrote.
    QCOMPARE(ini.ReadString("genel", "BAUDRATE", ""), QStringLiteral("115200"));
    // The same object reads back what it wrote, with lookups in any letter case.
    QCOMPARE(ini.ReadInteger("Durum", "formleft", 0), -8);
}

// Writing values equal to the fixture's own, such as Stopbit "1,5", must leave its bytes
// identical.
void TestIniFile::unchangedValuesLeaveTheFileAlone() {
    const QString path = Path("Settings.ini");
    QVERIFY(QFile::copy(WindowsFixtures + "/Settings.ini", path));
    const QByteArray before = ReadBytes(path);
    TIniFile ini(path);
    ini.WriteString("Genel", "Baudrate", "115200");
    ini.WriteString("Genel", "Stopbit", "1,5");
    ini.WriteInteger("Genel", "CsumDurum", 1);
    ini.UpdateFile();
    QCOMPARE(ReadBytes(path), before);
}

// A new file gets its sections in the order they were first written, CR LF line ends and UTF-8
// with no byte order mark.
void TestIniFile::newFileIsUtf8WithCrlf() {
    TIniFile ini(Path("new.ini"));
    ini.WriteString("Durum", "CheckBoxHexY", "1");
    ini.WriteString("Component", "ButtonYGonder", QStringLiteral("Ölçüm Al"));
    ini.UpdateFile();
    QVERIFY(ini.FileExists());
    QCOMPARE(ReadBytes(Path("new.ini")),
             QByteArray("[Durum]\r\nCheckBoxHexY=1\r\n"
                        "[Component]\r\n"
                        "ButtonYGonder=\xC3\x96l\xC3\xA7\xC3\xBCm Al\r\n"));
}

void TestIniFile::utf8BomAndLfFiles() {
    WriteBytes(Path("bom.ini"), "\xEF\xBB\xBF[Component]\nButtonXGonder=\xC5\x9Fu\n");
    TIniFile ini(Path("bom.ini"));
    QCOMPARE(ini.ReadString("Component", "ButtonXGonder", ""), QStringLiteral("şu"));
    ini.WriteString("Component", "EditXData", "41");
    ini.UpdateFile();
    // Line feeds stay line feeds; the mark goes, as the Windows reader would take it
    // for part of the first section's name.
    QCOMPARE(ReadBytes(Path("bom.ini")),
             QByteArray("[Component]\nButtonXGonder=\xC5\x9Fu\nEditXData=41\n"));
}

void TestIniFile::carriageReturnAtLineEndSurvivesSaves() {
    // A file with bare LF line ends where one line ends in CR CR LF: the extra CR belongs to
    // the line and stays there however often the file is saved.
    WriteBytes(Path("cr.ini"), "[Genel]\nA=1\r\r\nB=2\r\n");
    // Each pass uses a new object, so the second save starts from the first one's output. C ends
    // as 1, and the result shows B=2's CR LF became LF while A's extra CR stayed in its value.
    for (int save = 0; save < 2; ++save) {
        TIniFile ini(Path("cr.ini"));
        QCOMPARE(ini.ReadString("Genel", "A", ""), QStringLiteral("1\r"));
        ini.WriteInteger("Genel", "C", save);
        ini.UpdateFile();
    }
    QCOMPARE(ReadBytes(Path("cr.ini")), QByteArray("[Genel]\nA=1\r\r\nB=2\nC=1\n"));
}

void TestIniFile::repeatedByteOrderMarks() {
    // Marks written over and over (by a tool that adds one to a file that has one) are no part
    // of the first section's name, before or after a save.
    WriteBytes(Path("bom2.ini"), "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[Genel]\r\nA=1\r\n");
    // All three marks are dropped on reading, so "Genel" is found, and none are written back.
    TIniFile ini(Path("bom2.ini"));
    QCOMPARE(ini.ReadString("Genel", "A", ""), QStringLiteral("1"));
    ini.WriteString("Durum", "B", "2");
    ini.UpdateFile();
    QCOMPARE(ReadBytes(Path("bom2.ini")), QByteArray("[Genel]\r\nA=1\r\n[Durum]\r\nB=2\r\n"));
}

void TestIniFile::encodeValue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "01 02 03"
                           << "01 02 03";
    QTest::newRow("backslashes alone stay plain") << "C:\\dir\\new"
                                                  << "C:\\dir\\new";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("inner quotes stay plain") << "say \"hi\""
                                             << "say \"hi\"";
    QTest::newRow("CR LF") << "AT\r\n"
                           << "\"AT\\r\\n\"";
    QTest::newRow("blank at the start") << " x"
                                        << "\" x\"";
    QTest::newRow("blank at the end with a backslash") << "C:\\ "
                                                       << "\"C:\\\\ \"";
    // A plain value with quotes at both ends would lose them on reading by the quote-pair rule, so
    // it is quoted and its own quotes escaped.
    QTest::newRow("quotes at both ends") << "\"q\""
                                         << "\"\\\"q\\\"\"";
    // A tab is written as \t; NUL and ESC become two-digit upper-case hex, \x00 and \x1B.
    QTest::newRow("tab and other controls")
        << QString("\t") + QChar(0) + QChar(0x1B) << "\"\\t\\x00\\x1B\"";
}

// Each row is checked in both directions, so DecodeValue must undo EncodeValue exactly.
void TestIniFile::encodeValue() {
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(TIniFile::EncodeValue(value), written);
    QCOMPARE(TIniFile::DecodeValue(written), value);
}

void TestIniFile::decodeHandWrittenValue_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("value");
    // Escapes are only decoded inside quotes, so an unquoted \n stays a backslash and an n.
    QTest::newRow("unquoted backslash escapes are literal") << "C:\\new\\table"
                                                            << "C:\\new\\table";
    QTest::newRow("quoted path") << "\"C:\\dir\""
                                 << "C:\\dir";
    // The backslash before the closing quote stays a backslash; it does not turn that quote into
    // an escaped one.
    QTest::newRow("quoted, trailing backslash") << "\"C:\\dir\\\""
                                                << "C:\\dir\\";
    // A \x escape needs two hex digits. Anything else is kept literally, as the next row shows for
    // a single digit.
    QTest::newRow("bad hex escape stays") << "\"a\\xG1\""
                                          << "a\\xG1";
    QTest::newRow("short hex escape stays") << "\"a\\x4\""
                                            << "a\\x4";
    QTest::newRow("hex escape") << "\"a\\x41\""
                                << "aA";
    QTest::newRow("one quote only at the start") << "\"abc"
                                                 << "\"abc";
}

void TestIniFile::decodeHandWrittenValue() {
    QFETCH(QString, raw);
    QFETCH(QString, value);
    QCOMPARE(TIniFile::DecodeValue(raw), value);
}

void TestIniFile::valuesRoundTrip_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("line breaks") << "AT\r\nOK\r\n";
    QTest::newRow("lone CR and LF") << "a\rb\nc";
    QTest::newRow("blanks at both ends") << "  41 42  ";
    QTest::newRow("Turkish letters") << QStringLiteral("şığ Gönder İÖÇÜ");
    QTest::newRow("quotes at both ends") << "\"x\"";
    QTest::newRow("quote only") << "\"";
    QTest::newRow("two quotes") << "\"\"";
    QTest::newRow("backslashes") << "C:\\new\\ \\\\n";
    QTest::newRow("escape lookalikes with a line break") << "\\r\\n\\x41\\\r\n";
    QTest::newRow("empty") << "";
    QTest::newRow("blank only") << " ";
    QTest::newRow("equals and semicolons") << ";a=b;#";
    QTest::newRow("control characters") << QString("\t") + QChar(0) + QChar(1) + QChar(0x7F);
    QTest::newRow("long") << QString(5000, u'ş') + "\r\n";
}

void TestIniFile::valuesRoundTrip() {
    QFETCH(QString, value);
    {
        // The block ends the writer before a new object reads the file back.
        TIniFile ini(Path("r.ini"));
        ini.WriteString("Component", "Before", "1");
        ini.WriteString("Component", "EditXData0", value);
        ini.WriteString("Component", "After", "2");
        ini.UpdateFile();
    }
    const TIniFile ini(Path("r.ini"));
    QCOMPARE(ini.ReadString("Component", "EditXData0", "missing"), value);
    QCOMPARE(ini.ReadString("Component", "After", ""), QStringLiteral("2"));
    // Exactly four CR LF pairs, the header and three entries, show that any line break in the
    // value was encoded rather than written raw.
    QCOMPARE(ReadBytes(Path("r.ini")).count("\r\n"), 4); // the value kept to its line
}

void TestIniFile::windowsSettingsLoads() {
    const TIniFile ini(WindowsFixtures + "/Settings.ini");
    QVERIFY(ini.FileExists());
    const QList<std::pair<QString, QString>> expected = {
        {"FontSize", "10"}, {"Baudrate", "115200"}, {"Databit", "8"},       {"Parity", "None"},
        {"Stopbit", "1,5"}, {"Telyolu", "COM3"},    {"CSumOffset", "2"},    {"CsumSira", "0"},
        {"CsumDurum", "1"}, {"YeniSatirEkle", "1"}, {"Ip", "192.168.1.50"}, {"port", "4001"}};
    // Every value comes back as the exact text in the file, such as Stopbit "1,5", not a parsed
    // number.
    for (const auto& [key, value] : expected)
        QCOMPARE(ini.ReadString("Genel", key, "missing"), value);
    QCOMPARE(ini.ReadInteger("Genel", "FontSize", 0), 10);
    QVERIFY(!ini.ValueExists("Genel", "AnsiCodePage"));
}

void TestIniFile::windowsDataLoads() {
    const TIniFile ini(WindowsFixtures + "/Data.ini");
    QCOMPARE(ini.ReadString("Component", "ButtonXGonder", ""), QStringLiteral("Gönder"));
    QCOMPARE(ini.ReadString("Component", "ButtonYGonder", ""), QStringLiteral("Ölçüm Al"));
    QCOMPARE(ini.ReadString("Component", "ButtonXGonder0", ""), QStringLiteral("Başlat"));
    QCOMPARE(ini.ReadString("Component", "EditXData1", ""), QStringLiteral("şığ"));
    QCOMPARE(ini.ReadString("Component", "EditCevrilenData", ""), QStringLiteral("5F 31 1F"));
    QCOMPARE(ini.ReadString("Component", "EditXTimer1", ""), QStringLiteral("2000"));
    // EditYData0 is present and EditYData1 is not, so ValueExists is checked both ways.
    QVERIFY(ini.ValueExists("Component", "EditYData0"));
    QVERIFY(!ini.ValueExists("Component", "EditYData1"));
    QCOMPARE(ini.ReadInteger("Durum", "panel1Height", 0), 287);
    QCOMPARE(ini.ReadInteger("Durum", "formLeft", 0), 308);
    QCOMPARE(ini.ReadString("Durum", "CheckBoxCRLFY", ""), QStringLiteral("1"));
    QCOMPARE(ini.ReadString("Genel", "CRLF", ""), QStringLiteral("0D 0A"));
}

void TestIniFile::windowsFileRewrittenAsUtf8() {
    const QString path = Path("Data.ini");
    QVERIFY(QFile::copy(WindowsFixtures + "/Data.ini", path));
    // QFile::copy carries over the fixture's permissions, which may not allow writing, so the
    // owner gets read and write before the save.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Read before the rewrite, so untouched keys can be compared after it.
    const TIniFile original(path);
    {
        TIniFile ini(path);
        ini.WriteString("Component", "EditXData1", QStringLiteral("şığ\r\n"));
        ini.UpdateFile();
    }
    const QByteArray bytes = ReadBytes(path);
    QVERIFY(bytes.contains("ButtonYGonder=\xC3\x96l\xC3\xA7\xC3\xBCm Al\r\n"));
    // The new value's CR LF forces quoting, so it is stored as UTF-8 with \r\n escapes on one
    // line.
    QVERIFY(bytes.contains("EditXData1=\"\xC5\x9F\xC4\xB1\xC4\x9F\\r\\n\"\r\n"));
    const TIniFile reread(path);
    QCOMPARE(reread.ReadString("Component", "EditXData1", ""), QStringLiteral("şığ\r\n"));
    // Keys that were not written must read the same after the file is rewritten.
    for (const QString key : {"ButtonXGonder", "ButtonYGonder0", "EditCevirilecekData"})
        QCOMPARE(reread.ReadString("Component", key, "x"),
                 original.ReadString("Component", key, "y"));
    QCOMPARE(reread.ReadString("Genel", "CRLF", ""), QStringLiteral("0D 0A"));
}

void TestIniFile::unwritableLocation_data() {
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("parent is a regular file") << "plain/Settings.ini" << false;
    QTest::newRow("folder missing") << "missing/Settings.ini" << false;
    QTest::newRow("read-only folder") << "ro/Settings.ini" << true;
}

void TestIniFile::unwritableLocation() {
    QFETCH(QString, relativePath);
    QFETCH(bool, readOnlyFolder);
    // "plain" is made in every row, so in the first row the file's parent folder is a regular
    // file.
    WriteBytes(Path("plain"), "a regular file\n");
    const QString path = Path(relativePath);
    if (readOnlyFolder) {
        QVERIFY(QDir(FDir->path()).mkdir("ro"));
        WriteBytes(path, "[Genel]\r\nBaudrate=9600\r\n");
        QFile::setPermissions(Path("ro"), QFile::ReadOwner | QFile::ExeOwner);
        // If the folder is still writable, the permission bits do not bind this user. Write access
        // is restored so the folder can be cleaned up, and the row is skipped.
        if (access(qPrintable(Path("ro")), W_OK) == 0) {
            QFile::setPermissions(Path("ro"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("the permission bits do not bind this user (root): see fullDiskKeepsOldFile");
        }
    }
    // For the missing-folder and regular-file rows, no file exists, so this is empty and must stay
    // empty.
    const QByteArray before = ReadBytes(path);
    TIniFile ini(path);
    ini.WriteString("Genel", "Baudrate", "115200");
    try {
        ini.UpdateFile();
        QFAIL("no EFileError");
    } catch (const EFileError& e) {
        QVERIFY2(e.Message().startsWith(QStringLiteral("Dosya yazılamadı: ") + path + " ("),
                 qPrintable(e.Message()));
    }
    // Write access is restored so the temporary folder can be removed. Rows without "ro" reach
    // here too.
    QFile::setPermissions(Path("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(ReadBytes(path), before);
    QCOMPARE(ReadBytes(Path("plain")), QByteArray("a regular file\n"));
}

// A disk that fills up during the save: the old file stays as it was and no temporary
// file is left behind. Unlike permission bits, the file size limit binds root too.
void TestIniFile::fullDiskKeepsOldFile() {
    const QString path = Path("Data.ini");
    QVERIFY(QFile::copy(WindowsFixtures + "/Data.ini", path));
    const QByteArray before = ReadBytes(path);
    TIniFile ini(path);
    // 200000 characters exceed the 64 KiB (65536-byte) cap, so the save hits the limit partway.
    ini.WriteString("Component", "EditXData", QString(200000, u'A'));
    try {
        UpdateWithFileSizeLimit(ini, 64 * 1024);
        QFAIL("no EFileError");
    } catch (const EFileError& e) {
        QVERIFY2(e.Message().startsWith(QStringLiteral("Dosya yazılamadı: ") + path + " ("),
                 qPrintable(e.Message()));
    }
    QCOMPARE(ReadBytes(path), before);
    // Hidden files are listed too, so a leftover temporary file from the failed save would show
    // here.
    QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Data.ini"});
    // Without the cap, the same object saves what it still holds.
    ini.UpdateFile(); // room again: the same object saves what it holds
    QCOMPARE(TIniFile(path).ReadString("Component", "EditXData", "").size(), 200000);
}

// A file that exists but cannot be read must not be replaced by the few entries written.
// What stands in the file's place is read as no entries (without blocking on a FIFO or
// reading a device without end) and is neither overwritten nor replaced at a save.
void TestIniFile::unreadableFileIsNotOverwritten_data() {
    QTest::addColumn<QString>("inItsPlace");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("no read permission") << "unreadable";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a link to /dev/zero") << "zero";
    QTest::newRow("a file over the size limit") << "huge";
}

void TestIniFile::unreadableFileIsNotOverwritten() {
    QFETCH(QString, inItsPlace);
    const QString path = Path("Settings.ini");
    const QByteArray old = "[Genel]\r\nBaudrate=9600\r\nIp=10.0.0.1\r\n";
    if (inItsPlace == u"folder") {
        // A folder takes the file's name.
        QVERIFY(QDir(FDir->path()).mkdir("Settings.ini"));
    } else if (inItsPlace == u"unreadable") {
        WriteBytes(path, old);
        // Write-only: the file exists, but reading it fails.
        QFile::setPermissions(path, QFile::WriteOwner);
        if (access(qPrintable(path), R_OK) == 0)
            QSKIP("the permission bits do not bind this user (root)");
    } else if (inItsPlace == u"fifo") {
        // Opening a FIFO for reading blocks until a writer appears, so reading it must not wait.
        QCOMPARE(mkfifo(qPrintable(path), 0600), 0);
    } else if (inItsPlace == u"zero") {
        // /dev/zero never reaches an end, so it must not be read without limit.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        // Sparse: the size is there without the disk space. Its start is a valid file.
        WriteBytes(path, old);
        // The size is one byte over MaxFileSize, without taking that much disk space.
        QCOMPARE(truncate(qPrintable(path), TIniFile::MaxFileSize + 1), 0);
    }
    const QFileInfo before(path);
    TIniFile ini(path);
    // FileExists is true in every row, unlike a missing file, which a save could create.
    QVERIFY(ini.FileExists());
    QVERIFY(!ini.SectionExists("Genel"));
    QCOMPARE(ini.ReadString("Genel", "Ip", "def"), QStringLiteral("def"));
    ini.WriteString("Genel", "Baudrate", "115200");
    try {
        ini.UpdateFile();
        QFAIL("no EFileError");
    } catch (const EFileError& e) {
        QVERIFY2(e.Message().startsWith(QStringLiteral("Dosya yazılamadı: ") + path + " ("),
                 qPrintable(e.Message()));
    }
    const QFileInfo after(path);
    // Comparing kind and size shows the save neither replaced the entry nor wrote into it. For
    // example, the link to /dev/zero must still be a link.
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.size(), before.size());
    if (inItsPlace == u"unreadable") {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Once it is readable again, the unreadable file must still hold its old bytes exactly.
        QCOMPARE(ReadBytes(path), old);
    }
}

// Runs the tests without a GUI application, as no test here makes a widget.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
