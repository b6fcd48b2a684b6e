// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder laid out as sysfs and /dev with hidraw interfaces in it. While a fixture lives,
// FindHIDDevices reads it instead of the machine's devices:
//
//     THidFixture hid;
//     const auto mirabel = THidFixtureDevice().Manufacturer("Mirabel Elektronik");
//     hid.AddAll({THidFixtureDevice(), mirabel, THidFixtureDevice(), THidFixtureDevice(),
//     mirabel});

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>

enum class THidNodeAccess {
    Openable,
    Denied,  // the node is there, opening it fails with EACCES
    Missing, // sysfs lists the interface, the node is absent (ENOENT)
};

// One interface to add; each setter returns the device, so they chain.
class THidFixtureDevice {
public:
    THidFixtureDevice& VendorID(uint16_t id) { return Set(FVendorID, id); }
    THidFixtureDevice& ProductID(uint16_t id) { return Set(FProductID, id); }
    THidFixtureDevice& VersionNumber(uint16_t version) { return Set(FVersionNumber, version); }
    // Not set: the device has no such string.
    THidFixtureDevice& Manufacturer(const QString& text) { return Set(FManufacturer, text); }
    THidFixtureDevice& Product(const QString& text) { return Set(FProduct, text); }
    THidFixtureDevice& SerialNumber(const QString& text) { return Set(FSerialNumber, text); }
    THidFixtureDevice& Access(THidNodeAccess access) { return Set(FAccess, access); }
    // Not set: 64-byte input and output reports without report ids. Empty: sysfs shows none.
    THidFixtureDevice& ReportDescriptor(const QByteArray& bytes) {
        return Set(FReportDescriptor, bytes);
    }
    // USB (3) sits below a usb_device with the strings; other buses give HID_NAME and HID_UNIQ.
    THidFixtureDevice& BusType(uint16_t bus) { return Set(FBusType, bus); }

private:
    friend class THidFixture;
    template <typename T, typename V> THidFixtureDevice& Set(T& field, const V& value) {
        field = value;
        return *this;
    }

    uint16_t FVendorID = 0x1234;
    uint16_t FProductID = 0x0001;
    uint16_t FVersionNumber = 0x0100;
    std::optional<QString> FManufacturer;
    std::optional<QString> FProduct;
    std::optional<QString> FSerialNumber;
    THidNodeAccess FAccess = THidNodeAccess::Openable;
    std::optional<QByteArray> FReportDescriptor;
    uint16_t FBusType = 0x0003;
};

// A vendor-defined report descriptor with one input and one output report of these data
// sizes, numbered with reportId when it is not 0.
QByteArray HidVendorReportDescriptor(int inputBytes, int outputBytes, uint8_t reportId = 0);

class THidFixture {
public:
    THidFixture();
    // Enumeration reads /sys and /dev again.
    ~THidFixture();
    THidFixture(const THidFixture&) = delete;
    THidFixture& operator=(const THidFixture&) = delete;

    bool IsValid() const { return FDir.isValid(); }
    // Adds the next hidraw node (hidraw0, hidraw1, ...); its index in the enumeration order
    // while none is removed.
    int Add(const THidFixtureDevice& device);
    void AddAll(std::initializer_list<THidFixtureDevice> devices);
    // The interface goes, as an unplugged device's does; the numbers of the others stay.
    void Remove(int nodeNumber);

    QString SysRoot() const;
    QString DevRoot() const;
    QByteArray DevicePath(int nodeNumber) const;

private:
    static QByteArray Uevent(int nodeNumber, const THidFixtureDevice& device);
    bool Write(const QString& path, const QByteArray& content) const;
    QString CreateUsbDevice(int nodeNumber, const THidFixtureDevice& device) const;
    QString CreateHidDevice(const QString& parent, int nodeNumber,
                            const THidFixtureDevice& device) const;
    void CreateNode(const QString& hidDir, int nodeNumber, const THidFixtureDevice& device);

    QTemporaryDir FDir;
    int FNextNumber = 0;
    std::set<QByteArray> FDeniedPaths;
};
