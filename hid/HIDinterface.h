// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// HID device enumeration: the HID interfaces present (hidraw device nodes), each with its
// ids, strings and output report length, in one stable order that the HID library numbers
// the same way.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

struct THIDDeviceRecord {
    QByteArray DevicePath;           // e.g. "/dev/hidraw3"
    uint16_t OutputReportLength = 0; // bytes, report id included; 0 when not read
    int Handle = -1;
    uint16_t VendorID = 0;
    uint16_t ProductID = 0;
    uint16_t VersionNumber = 0;
    QByteArray Manufacturer; // 8-bit text in the ANSI code page, at most 255 characters
    QByteArray Product;
    QByteArray SerialNumber; // "---" when the device gives none
    // Beyond the original nine fields: the device node could not be opened for lack of
    // rights (the scan tells the user how to fix it).
    bool AccessDenied = false;
};

constexpr int HIDDeviceTableSize = 32;
using THIDDeviceTable = std::array<THIDDeviceRecord, HIDDeviceTableSize>;

void ClearHIDDeviceRecord(THIDDeviceRecord& record);
// Fills the table with the interfaces present that pass the filters (0 and 0: every one);
// count stops at 31.
void FindHIDDevices(THIDDeviceTable& devices, uint8_t& count, uint16_t vendorFilter,
                    uint16_t productFilter);
// Fills one record from an interface path; a device that cannot be opened keeps its path.
void ReadHIDDeviceInfo(const QByteArray& path, THIDDeviceRecord& record);

// Where enumeration looks: the sysfs root ("/sys" by default) and the device folder
// ("/dev"). Tests point both at a fixture folder.
void SetHIDEnumerationRoots(const QString& sysRoot, const QString& devRoot);

// How enumeration opens a device node for reading and writing: a descriptor, or -1 with
// errno set. Tests stand in a refusal (EACCES) this way, which file modes cannot do for
// root; an empty function restores open(2).
void SetHIDNodeOpener(std::function<int(const QByteArray& path)> opener);
