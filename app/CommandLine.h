// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line: what the user asked for at start, and the texts of --help and --version.
// Read before any window system is touched, so --help and --version work without a display.

#include <QString>
#include <QStringList>

struct TConfigFolder;

struct TCommandLine {
    bool help = false;
    bool version = false;
    bool open = false; // open the selected port once the window is shown
    QString port;      // entry of the port list to select; empty: as stored
    QString baud;      // entry of the baud list to select; empty: as stored
    QString configDir; // folder of Settings.ini and Data.ini; empty: the usual choice
    QString error;     // what is wrong with the line; the program does not start then
};

// arguments as the process got them, the program's name first. The toolkit's own options
// (-platform, -style, ...) are let through to it.
TCommandLine ParseCommandLine(const QStringList& arguments);

QString VersionText();
// The help names the settings folder in use and why.
QString HelpText(const TConfigFolder& folder);
// Printed on the error output after a faulty command line.
QString UsageErrorText(const QString& error);
