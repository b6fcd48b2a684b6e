#pragma once
// Port discovery with the sysfs tty class folder given, so tests can stand in for it.

#include <QString>
#include <QStringList>

// As ListComPorts; sysClassTty is where the kernel describes its ttys (/sys/class/tty):
// the console's names and whether a ttyS port has a UART behind it are read there, so that
// neither is ever opened.
void ListComPorts(QStringList* list, const QString& devDir, const QString& sysClassTty);
