// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a serial port could not be opened, in words a user can act on: missing rights (with
// the group to join), another program holding it (by name and process id when the system
// tells), or no device at all.

#include <QString>
#include <QStringList>
#include <vector>

struct TPortHolder {
    QString Program;
    qint64 Pid = 0;
    bool operator==(const TPortHolder&) const = default;
};

// The processes that have the device node open, found through procDir (/proc). Processes
// whose descriptors this user may not read are not seen.
std::vector<TPortHolder> PortHolders(const QString& devicePath,
                                     const QString& procDir = QStringLiteral("/proc"));

// The group that owns the device node ("dialout" when it cannot be told).
QString DeviceGroup(const QString& devicePath);

// The log line after a failed opening of portName (devicePath is its node, empty when the
// name names none) with the errno it failed with.
QString OpenFailureLine(const QString& portName, const QString& devicePath, int error,
                        const std::vector<TPortHolder>& holders = {});

// The log line about serial devices that exist but that this user may not open.
QString DeniedPortsLine(const QStringList& devicePaths, const QString& group);
