// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where Settings.ini and Data.ini live. The choice itself is pure (ChooseConfigFolder) so that
// every case can be tried without touching the file system; the probes and the preparation of
// the chosen folder stand apart.

#include <QString>
#include <functional>

enum class TConfigSource {
    CommandLine,          // --config-dir
    Environment,          // TELYOLU_CONFIG_DIR
    Installed,            // an installed program: the user's XDG configuration folder
    ExeFolder,            // beside the executable, as designed
    ExeFolderNotWritable, // beside the executable was wanted, but nothing can be written there
};

struct TConfigFacts {
    QString commandLineDir; // empty when not given
    QString environmentDir; // empty when unset
    QString workingDir;     // where the program was started; relative folders are taken from here
    QString exeDir;
    bool installedLayout = false; // exeDir/../share/telyolu-test exists
    QString xdgConfigHome;        // $XDG_CONFIG_HOME as it is (may be empty or relative)
    QString homeDir;
};

struct TConfigFolder {
    QString dir;     // absolute, clean
    QString seedDir; // where missing INI files are copied from at a first start; empty: none
    TConfigSource source = TConfigSource::ExeFolder;
};

// The name of the program in paths (no blank in it).
inline constexpr const char* ProgramPathName = "telyolu-test";

// canWriteIn is asked only when the executable's folder is a candidate: an installed program
// never writes into its own folder, not even to try.
TConfigFolder ChooseConfigFolder(const TConfigFacts& facts,
                                 const std::function<bool(const QString& dir)>& canWriteIn);

// Why the folder was chosen, in the program's words (for --help).
QString ConfigSourceText(TConfigSource source);

// The facts of this process: environment, executable's folder, install layout.
TConfigFacts GatherConfigFacts(const QString& commandLineDir, const QString& exeDir);

// Whether a file can be created in the folder. Tries it: root passes access checks that a
// write then fails (immutable folders, root-squashed network shares).
bool CanCreateFileIn(const QString& dir);

// Creates the folder when needed and copies Settings.ini and Data.ini from the seed folder
// where the folder lacks them. Returns an empty text, or what went wrong.
QString PrepareConfigFolder(const TConfigFolder& folder);
