// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a serial device is, for the port list's tool tips: the USB vendor, product and
// serial number the system knows of it, and its stable /dev/serial/by-id names.

#include <QString>
#include <QStringList>

struct TUsbIdentity {
    QString Vendor;
    QString Product;
    QString VendorId;
    QString ProductId;
    QString Serial;
    bool IsEmpty() const { return Vendor.isEmpty() && Product.isEmpty() && VendorId.isEmpty(); }
};

// From udev (the kernel's USB descriptors, and the hardware database's names when there);
// empty for a device that is no USB device or that udev does not know.
TUsbIdentity UsbIdentity(const QString& devicePath);

// The entries of byIdDir that lead to the same node as devicePath.
QStringList ByIdNames(const QString& devicePath,
                      const QString& byIdDir = QStringLiteral("/dev/serial/by-id"));

// The tool tip: identity on the first line, each by-id path on a line of its own; empty
// when nothing is known.
QString DeviceDescription(const TUsbIdentity& identity, const QStringList& byIdPaths);
