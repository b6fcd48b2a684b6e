// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Port discovery with the sysfs tty class folder given, so tests can stand in for it.

#include <QString>
#include <QStringList>
#include <functional>

// As ListComPorts; sysClassTty is where the kernel describes its ttys (/sys/class/tty):
// the console's names and whether a ttyS port has a UART behind it are read there, so that
// neither is ever opened.
void ListComPorts(QStringList* list, const QString& devDir, const QString& sysClassTty);

// The errno with which this user would be refused reading and writing path (0: allowed).
using TAccessProbe = std::function<int(const QString& path)>;
int AccessError(const QString& path);

// The serial device nodes that exist but that this user may not open (no rights), in the
// order of ListComPorts; nothing is opened to find them.
void ListDeniedComPorts(QStringList* list, const QString& devDir, const QString& sysClassTty,
                        const TAccessProbe& accessError = AccessError);
