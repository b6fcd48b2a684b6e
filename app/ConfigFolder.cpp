// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ConfigFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryFile>

namespace {

QString Absolute(const QString& dir, const QString& base) {
    // An absolute dir is kept as given and a relative one is resolved against base. cleanPath
    // removes "." and ".." and any trailing slash: "conf/../x" under "/home/u" gives "/home/u/x".
    return QDir::cleanPath(QDir(base).absoluteFilePath(dir));
}

// $XDG_CONFIG_HOME when it is an absolute path (the base directory rules ignore any other
// value), else ~/.config; then the program's own folder in it.
QString XdgConfigFolder(const TConfigFacts& facts) {
    QString base = facts.xdgConfigHome;
    // A relative value such as "cfg" is ignored and falls back to home/.config.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir(facts.homeDir).filePath(QStringLiteral(".config"));
    return QDir::cleanPath(QDir(base).filePath(QString::fromLatin1(ProgramPathName)));
}

QString SharedDefaultsFolder(const QString& exeDir) {
    // Concatenated, then cleaned: "/usr/bin" gives "/usr/share/telyolu-test".
    return QDir::cleanPath(exeDir + QStringLiteral("/../share/") +
                           QString::fromLatin1(ProgramPathName));
}

const char* const IniFiles[] = {"Settings.ini", "Data.ini"};

} // namespace

// The precedence is fixed: command line, then environment, then installed layout, then the
// executable's folder if writable, then the XDG folder. The first case that matches returns.
TConfigFolder ChooseConfigFolder(const TConfigFacts& facts,
                                 const std::function<bool(const QString& dir)>& canWriteIn) {
    // Folders the user names get no seed folder, so PrepareConfigFolder only creates them.
    if (!facts.commandLineDir.isEmpty())
        return {Absolute(facts.commandLineDir, facts.workingDir), {}, TConfigSource::CommandLine};
    if (!facts.environmentDir.isEmpty())
        return {Absolute(facts.environmentDir, facts.workingDir), {}, TConfigSource::Environment};
    const QString exeDir = QDir::cleanPath(facts.exeDir);
    if (facts.installedLayout)
        return {XdgConfigFolder(facts), SharedDefaultsFolder(exeDir), TConfigSource::Installed};
    // This is the only place canWriteIn is called.
    if (canWriteIn(exeDir))
        return {exeDir, {}, TConfigSource::ExeFolder};
    // The executable's folder becomes the seed, so its INI files are copied into the user's folder
    // on a first start.
    return {XdgConfigFolder(facts), exeDir, TConfigSource::ExeFolderNotWritable};
}

QString ConfigSourceText(TConfigSource source) {
    switch (source) {
    case TConfigSource::CommandLine:
        return QStringLiteral("--config-dir ile verildi");
    case TConfigSource::Environment:
        return QStringLiteral("TELYOLU_CONFIG_DIR ile verildi");
    case TConfigSource::Installed:
        return QStringLiteral("kurulu program: kullanıcının ayar klasörü");
    case TConfigSource::ExeFolder:
        return QStringLiteral("programın klasörü");
    case TConfigSource::ExeFolderNotWritable:
        return QStringLiteral("programın klasörüne yazılamıyor: kullanıcının ayar klasörü");
    }
    // Reached only for a value outside the enumerators, which yields an empty text.
    return {};
}

TConfigFacts GatherConfigFacts(const QString& commandLineDir, const QString& exeDir) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    TConfigFacts facts;
    facts.commandLineDir = commandLineDir;
    facts.environmentDir = env.value(QStringLiteral("TELYOLU_CONFIG_DIR"));
    facts.workingDir = QDir::currentPath();
    facts.exeDir = exeDir;
    // The installed layout is decided solely by whether the shared folder exists as a directory.
    facts.installedLayout = QFileInfo(SharedDefaultsFolder(exeDir)).isDir();
    facts.xdgConfigHome = env.value(QStringLiteral("XDG_CONFIG_HOME"));
    facts.homeDir = QDir::homePath();
    return facts;
}

bool CanCreateFileIn(const QString& dir) {
    // QTemporaryFile replaces the XXXXXX with unique characters, so concurrent probes do not
    // collide.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".telyolu-write-test-XXXXXX")));
    return probe.open(); // removed again when probe goes
}

QString PrepareConfigFolder(const TConfigFolder& folder) {
    // mkpath also succeeds when the folder already exists, and creates any missing parents.
    if (!QDir().mkpath(folder.dir))
        return QStringLiteral("Ayar klasörü oluşturulamadı: %1").arg(folder.dir);
    if (folder.seedDir.isEmpty())
        return {};
    QStringList failed;
    for (const char* name : IniFiles) {
        const QString target = QDir(folder.dir).filePath(QString::fromLatin1(name));
        const QString source = QDir(folder.seedDir).filePath(QString::fromLatin1(name));
        // An existing target is never overwritten, and a missing source is skipped without error.
        if (QFileInfo::exists(target) || !QFileInfo::exists(source))
            continue;
        // A packager's file may be read-only; the user's copy must not be.
        if (QFile::copy(source, target))
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther);
        else
            failed << source;
    }
    // Every file that failed to copy is listed, not just the first.
    if (!failed.isEmpty())
        return QStringLiteral("Kopyalanamadı: %1 -> %2").arg(failed.join(u", "), folder.dir);
    return {};
}
