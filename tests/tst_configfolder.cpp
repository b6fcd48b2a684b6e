// SPDX-License-Identifier: GPL-3.0-or-later
// Where Settings.ini and Data.ini live: the choice from the command line, the environment and
// the install layout, the write probe, and the seeding of a first start.

#include "app/ConfigFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// Registers TConfigSource with Qt's meta-type system so it can be a QTest data column and be
// compared by QTEST in choice().
Q_DECLARE_METATYPE(TConfigSource)

namespace {

// Facts shared by every row of choice(): the program started in /home/u/work from an executable in
// a build tree under /home/u. Each row then sets only the command line, environment, layout and
// XDG fields.
TConfigFacts BuildTreeFacts() {
    TConfigFacts facts;
    facts.workingDir = QStringLiteral("/home/u/work");
    facts.exeDir = QStringLiteral("/home/u/src/build/bin");
    facts.homeDir = QStringLiteral("/home/u");
    return facts;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns "<missing>" when the file cannot be opened, so a comparison with expected content fails
// with a readable value instead of matching an empty file.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestConfigFolder : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void installedProgramNeverProbesItsOwnFolder();
    void probeCreatesAFile();
    void firstStartIsSeeded();
    void folderThatCannotBeMadeIsReported();
};

// Each row gives the inputs and the folder, seed folder and source expected back; an empty seedDir
// means nothing is copied in. The command line and environment rows never get a seed, while the
// XDG folder is seeded either from beside the executable or, when installed, from
// share/telyolu-test under the executable folder's parent.
void TestConfigFolder::choice_data() {
    QTest::addColumn<QString>("commandLineDir");
    QTest::addColumn<QString>("environmentDir");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("exeWritable");
    QTest::addColumn<QString>("xdgConfigHome");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("seedDir");
    QTest::addColumn<TConfigSource>("source");

    // The default XDG target is homeDir plus .config/telyolu-test, used when XDG_CONFIG_HOME is
    // empty or relative.
    const QString xdg = QStringLiteral("/home/u/.config/telyolu-test");
    const QString exe = QStringLiteral("/home/u/src/build/bin");
    QTest::newRow("build tree, writable: beside the executable, as designed")
        << ""
        << "" << false << true << "" << exe << "" << TConfigSource::ExeFolder;
    QTest::newRow("own folder not writable: XDG folder, seeded from beside the executable")
        << ""
        << "" << false << false << "" << xdg << exe << TConfigSource::ExeFolderNotWritable;
    QTest::newRow("installed: XDG folder, seeded from share/telyolu-test")
        << ""
        << "" << true << true << "" << xdg << "/home/u/src/build/share/telyolu-test"
        << TConfigSource::Installed;
    QTest::newRow("XDG_CONFIG_HOME is the base")
        << ""
        << "" << true << true << "/cfg"
        << "/cfg/telyolu-test"
        << "/home/u/src/build/share/telyolu-test" << TConfigSource::Installed;
    // A relative XDG_CONFIG_HOME counts as unset, so with the executable folder unwritable the
    // result matches the earlier row that has no XDG value.
    QTest::newRow("relative XDG_CONFIG_HOME is ignored")
        << ""
        << "" << false << false << "cfg" << xdg << exe << TConfigSource::ExeFolderNotWritable;
    // XDG_CONFIG_HOME is /cfg here, yet the environment folder is taken as given and nothing is
    // seeded.
    QTest::newRow("environment wins over the layout") << ""
                                                      << "/srv/tt" << true << true << "/cfg"
                                                      << "/srv/tt"
                                                      << "" << TConfigSource::Environment;
    // The trailing slash of /opt/tt/ is dropped in the chosen folder.
    QTest::newRow("command line wins over the environment") << "/opt/tt/"
                                                            << "/srv/tt" << true << true << ""
                                                            << "/opt/tt"
                                                            << "" << TConfigSource::CommandLine;
    // Resolved against workingDir, not exeDir, and cleaned: /home/u/work plus board/../rig gives
    // /home/u/work/rig.
    QTest::newRow("relative --config-dir is taken from the starting folder")
        << "board/../rig"
        << "" << false << true << ""
        << "/home/u/work/rig"
        << "" << TConfigSource::CommandLine;
    QTest::newRow("relative TELYOLU_CONFIG_DIR too") << ""
                                                     << "rig" << false << true << ""
                                                     << "/home/u/work/rig"
                                                     << "" << TConfigSource::Environment;
}

// Stubs the write probe so it answers exeWritable whatever path it is given; a row controls only
// whether the executable folder counts as writable.
void TestConfigFolder::choice() {
    QFETCH(QString, commandLineDir);
    QFETCH(QString, environmentDir);
    QFETCH(bool, installed);
    QFETCH(bool, exeWritable);
    QFETCH(QString, xdgConfigHome);
    TConfigFacts facts = BuildTreeFacts();
    facts.commandLineDir = commandLineDir;
    facts.environmentDir = environmentDir;
    facts.installedLayout = installed;
    facts.xdgConfigHome = xdgConfigHome;

    const TConfigFolder folder =
        ChooseConfigFolder(facts, [&](const QString&) { return exeWritable; });
    QTEST(folder.dir, "dir");
    QTEST(folder.seedDir, "seedDir");
    QTEST(folder.source, "source");
    // Every source the rows reach must also have a description text.
    QVERIFY(!ConfigSourceText(folder.source).isEmpty());
}

// With installedLayout set, choosing must not call the probe at all; the comma expression counts
// the call and still answers true.
void TestConfigFolder::installedProgramNeverProbesItsOwnFolder() {
    TConfigFacts facts = BuildTreeFacts();
    facts.installedLayout = true;
    int probes = 0;
    ChooseConfigFolder(facts, [&](const QString&) { return ++probes, true; });
    QCOMPARE(probes, 0);
}

void TestConfigFolder::probeCreatesAFile() {
    QTemporaryDir dir;
    QVERIFY(CanCreateFileIn(dir.path()));
    // Hidden entries are listed too, so a dot-file left by the probe would also fail this.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList()); // the probe leaves nothing behind
    // A folder that does not exist and a path that is a plain file both fail the probe.
    QVERIFY(!CanCreateFileIn(dir.filePath(QStringLiteral("missing"))));
    WriteFile(dir.filePath(QStringLiteral("file")), "x");
    QVERIFY(!CanCreateFileIn(dir.filePath(QStringLiteral("file"))));
    // Root may write into a folder without write bits, and the probe must say so; anyone
    // else may not.
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    QCOMPARE(CanCreateFileIn(locked), geteuid() == 0);
    // Puts the write bit back so QTemporaryDir can delete the folder when the test ends.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestConfigFolder::firstStartIsSeeded() {
    QTemporaryDir root;
    const QString seed = root.filePath(QStringLiteral("share"));
    const QString target = root.filePath(QStringLiteral("config/telyolu-test"));
    QVERIFY(QDir().mkpath(seed));
    WriteFile(seed + QStringLiteral("/Settings.ini"), "[Genel]\nBaudrate=115200\n");
    WriteFile(seed + QStringLiteral("/Data.ini"), "[Durum]\nformWidth=900\n");
    // The seed Settings.ini is made read-only, so the check below proves the copy is made
    // writable.
    QFile::setPermissions(seed + QStringLiteral("/Settings.ini"), QFile::ReadOwner);

    // An empty string means success; the target, two levels under root, does not exist yet and is
    // created.
    QCOMPARE(PrepareConfigFolder({target, seed, TConfigSource::Installed}), QString());
    QCOMPARE(ReadFile(target + QStringLiteral("/Settings.ini")),
             QByteArray("[Genel]\nBaudrate=115200\n"));
    QVERIFY(QFileInfo(target + QStringLiteral("/Settings.ini")).permissions() & QFile::WriteOwner);

    // Later starts keep what the user has; only a file that went missing comes back.
    WriteFile(target + QStringLiteral("/Settings.ini"), "[Genel]\nBaudrate=9600\n");
    QVERIFY(QFile::remove(target + QStringLiteral("/Data.ini")));
    QCOMPARE(PrepareConfigFolder({target, seed, TConfigSource::Installed}), QString());
    QCOMPARE(ReadFile(target + QStringLiteral("/Settings.ini")),
             QByteArray("[Genel]\nBaudrate=9600\n"));
    QCOMPARE(ReadFile(target + QStringLiteral("/Data.ini")),
             QByteArray("[Durum]\nformWidth=900\n"));

    // A folder named by the user is made but not seeded.
    const QString named = root.filePath(QStringLiteral("named"));
    QCOMPARE(PrepareConfigFolder({named, {}, TConfigSource::CommandLine}), QString());
    QVERIFY(QFileInfo(named).isDir());
    QVERIFY(QDir(named).isEmpty());
}

void TestConfigFolder::folderThatCannotBeMadeIsReported() {
    QTemporaryDir root;
    WriteFile(root.filePath(QStringLiteral("file")), "x");
    const QString inside = root.filePath(QStringLiteral("file/telyolu-test"));
    // A plain file stands where a parent folder is needed, so the folder cannot be made and the
    // returned text must name the full path.
    const QString problem = PrepareConfigFolder({inside, {}, TConfigSource::CommandLine});
    QVERIFY(problem.contains(inside));
}

// Runs the tests under a QCoreApplication, with no GUI, since nothing here shows a window.
QTEST_GUILESS_MAIN(TestConfigFolder)
#include "tst_configfolder.moc"
