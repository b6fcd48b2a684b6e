// SPDX-License-Identifier: GPL-3.0-or-later
// The program itself, started as a user starts it from a shell without a display: --help and
// --version answer and exit, a faulty line or an unusable settings folder stops the start.

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one child run; exitCode stays -1 after a timeout or an abnormal exit, and out and err
// stay empty after a timeout.
struct TRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// No display of any kind: a start that reached the window system would fail.
TRun Run(const QStringList& args, const QStringList& extraEnv = {}) {
    // The full system environment is kept apart from the display variables; forcing xcb without
    // DISPLAY makes any attempt to open the window system fail. Removing TELYOLU_CONFIG_DIR keeps
    // a value from the caller's shell from changing the folder that --help names.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("TELYOLU_CONFIG_DIR"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Each extra entry is split at its first '=': "TELYOLU_CONFIG_DIR=/srv/rig" gives the name
    // TELYOLU_CONFIG_DIR and the value /srv/rig, and any later '=' stays in the value.
    for (const QString& pair : extraEnv)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TELYOLU_EXE), args);
    TRun run;
    // Waits up to 30 s; on timeout the child is killed and reaped, and the default TRun is
    // returned, so the comparisons fail instead of hanging.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    // A crash counts as -1, so only a normal exit can match an expected code.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void versionNeedsNoDisplay();
    void helpNamesTheFolderInUse();
    void faultyLineStopsTheStart();
    void namedFolderThatCannotBeMadeStopsTheStart();
};

void TestStartup::versionNeedsNoDisplay() {
    const TRun run = Run({QStringLiteral("--version")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("telyolu-test " TELYOLU_VERSION "\n"));
    QCOMPARE(run.err, QString());
}

void TestStartup::helpNamesTheFolderInUse() {
    // Run from the build tree: the executable's folder, as designed.
    TRun run = Run({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(QStringLiteral("Kullanım: telyolu-test")), qPrintable(run.out));
    // The expected folder is compared in canonical form, with symbolic links and relative parts
    // resolved.
    const QString exeDir = QFileInfo(QStringLiteral(TELYOLU_EXE_DIR)).canonicalFilePath();
    QVERIFY2(run.out.contains(QStringLiteral("Ayar klasörü: %1\n").arg(exeDir)),
             qPrintable(run.out));

    // The short form -h gives the same help, and the environment variable replaces the
    // executable's folder as the one named.
    run = Run({QStringLiteral("-h")}, {QStringLiteral("TELYOLU_CONFIG_DIR=/srv/rig")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("Ayar klasörü: /srv/rig\n")), qPrintable(run.out));
}

void TestStartup::faultyLineStopsTheStart() {
    const TRun run = Run({QStringLiteral("--bogus")});
    // An unknown option exits with 2, writes nothing to standard output, and starts its message
    // with the program name.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith(QStringLiteral("telyolu-test: Bilinmeyen seçenek: --bogus\n")),
             qPrintable(run.err));
}

void TestStartup::namedFolderThatCannotBeMadeStopsTheStart() {
    // A plain file named "file" makes "file/cfg" impossible to create, since no folder can be made
    // under a file; the start must exit with 1 and name that path on standard error.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString inside = dir.filePath(QStringLiteral("file/cfg"));
    const TRun run = Run({QStringLiteral("--config-dir"), inside});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(inside), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
