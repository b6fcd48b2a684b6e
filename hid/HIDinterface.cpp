// SPDX-License-Identifier: GPL-3.0-or-later
#include "hid/HIDinterface.h"

#include "hid/HidReportDescriptor.h"
#include "hid/HidSysfs.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cerrno>

namespace {

// Texts from the device are cut to this many bytes after conversion to the ANSI code page.
constexpr qsizetype MaxStringLength = 255;
// Stored when the node reports no serial number; HidSysfs reports none when the serial attribute
// is missing or empty.
const QByteArray NoSerialNumber = QByteArrayLiteral("---");

// The text is converted first and then cut, so the 255 limit counts converted bytes, not the
// input's characters.
QByteArray AnsiString(const QString& text) {
    return AnsiCodePage().FromUnicode(text).left(MaxStringLength);
}

// With both filters zero, every device passes. Otherwise both ids must match, so vendor 0x046D
// with product 0 passes only a device whose product id is 0.
bool PassesFilter(const THIDDeviceRecord& record, uint16_t vendorFilter, uint16_t productFilter) {
    if (vendorFilter == 0 && productFilter == 0) {
        return true;
    }
    return record.VendorID == vendorFilter && record.ProductID == productFilter;
}

} // namespace

void ClearHIDDeviceRecord(THIDDeviceRecord& record) {
    record = THIDDeviceRecord{};
}

void ReadHIDDeviceInfo(const QByteArray& path, THIDDeviceRecord& record) {
    // Clearing first leaves nothing from an earlier device in a reused record. A node that fails
    // to open keeps only its path, zero ids and AccessDenied, so any nonzero filter drops it.
    ClearHIDDeviceRecord(record);
    record.DevicePath = path;
    const THidNodeInfo node = ReadHidNodeInfo(path);
    if (!node.Opened) {
        record.AccessDenied = node.OpenError == EACCES || node.OpenError == EPERM;
        return;
    }
    record.VendorID = node.VendorID;
    record.ProductID = node.ProductID;
    record.VersionNumber = node.VersionNumber;
    record.Manufacturer = AnsiString(node.Manufacturer);
    record.Product = AnsiString(node.Product);
    record.SerialNumber = node.SerialNumber ? AnsiString(*node.SerialNumber) : NoSerialNumber;
    const int outputLength =
        ParseHidReportDescriptor(node.ReportDescriptor).OutputReportByteLength();
    // Clamped so the length fits 16 bits. The walker's cap of 2^24 bits per report id still allows
    // byte counts above 0xFFFF.
    record.OutputReportLength = uint16_t(std::min(outputLength, 0xFFFF));
}

void FindHIDDevices(THIDDeviceTable& devices, uint8_t& count, uint16_t vendorFilter,
                    uint16_t productFilter) {
    for (THIDDeviceRecord& record : devices) {
        ClearHIDDeviceRecord(record);
    }
    count = 0;
    for (const QByteArray& path : ListHidrawNodes()) {
        THIDDeviceRecord record;
        ReadHIDDeviceInfo(path, record);
        record.Handle = -1;
        if (!PassesFilter(record, vendorFilter, productFilter)) {
            continue;
        }
        // The last entry takes every device beyond the 31st in turn and is never counted.
        devices[count] = std::move(record);
        // The count is a uint8_t kept below 32, so the index never leaves the table. With 33
        // matching devices, entries 0..30 hold the first 31 and entry 31 ends up holding the 33rd.
        if (count < HIDDeviceTableSize - 1) {
            ++count;
        }
    }
}

void SetHIDEnumerationRoots(const QString& sysRoot, const QString& devRoot) {
    SetHidSysfsRoots(sysRoot, devRoot);
}

void SetHIDNodeOpener(THidNodeOpener opener) {
    SetHidNodeOpener(std::move(opener));
}
