// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hidraw interfaces as sysfs and the device folder show them. Both the enumeration that
// the window lists and the HID library's inventory read them here, so both number the
// devices the same way.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct THidNodeInfo {
    QByteArray DevicePath;
    // The node opened for reading and writing; nothing else is read when it did not.
    bool Opened = false;
    int OpenError = 0; // errno of the failed open
    uint16_t BusType = 0;
    uint16_t VendorID = 0;
    uint16_t ProductID = 0;
    uint16_t VersionNumber = 0;
    QString Manufacturer;
    QString Product;
    std::optional<QString> SerialNumber;
    QByteArray ReportDescriptor;
};

// Opens a device node for reading and writing: a descriptor, or -1 with errno set.
using THidNodeOpener = std::function<int(const QByteArray& path)>;

// "/sys" and "/dev" unless set; tests point them at a folder laid out the same way.
void SetHidSysfsRoots(const QString& sysRoot, const QString& devRoot);
// An empty opener restores open(2).
void SetHidNodeOpener(THidNodeOpener opener);

// The device nodes of the hidraw interfaces present, hidraw2 before hidraw10.
std::vector<QByteArray> ListHidrawNodes();
THidNodeInfo ReadHidNodeInfo(const QByteArray& path);
