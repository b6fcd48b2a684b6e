// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the port names users know map to device nodes.

#include <QByteArray>
#include <QString>

// "COM1" to "COM9" are /dev/ttyS0 to /dev/ttyS8; "\\.\COM" and a number n is /dev/ttyS(n-1);
// a name that starts with "/" is a device path as it is. Anything else, a plain "COM10"
// included, names no device: the result is empty.
QByteArray PortDevicePath(const QString& portName);

// The system's text for an errno value.
QString SystemErrorText(int error);
