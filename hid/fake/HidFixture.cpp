// SPDX-License-Identifier: GPL-3.0-or-later
#include "hid/fake/HidFixture.h"

#include "hid/HIDinterface.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A device with this bus type is placed below a usb_device folder. Any other value goes under the
// virtual uhid folder.
constexpr uint16_t BusUsb = 0x0003;

// Upper-case hex, zero-padded to the width. For example, Hex(0x1234, 8) gives "00001234", the
// width the uevent's HID_ID uses for the vendor and product ids.
QString Hex(unsigned value, int width) {
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

QString Hex4(uint16_t value) {
    return Hex(value, 4);
}

QByteArray DefaultDescriptor() {
    return HidVendorReportDescriptor(64, 64);
}

} // namespace

// The report id item is emitted only for a non-zero reportId, so by default the reports carry no
// id. Each size is written low byte first: 64 gives 0x40, 0x00 and 300 gives 0x2C, 0x01.
QByteArray HidVendorReportDescriptor(int inputBytes, int outputBytes, uint8_t reportId) {
    QByteArray d;
    auto item = [&d](std::initializer_list<int> bytes) {
        for (int b : bytes) {
            d.append(char(b));
        }
    };
    item({0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01}); // vendor page, usage 1, application
    if (reportId != 0) {
        item({0x85, reportId});
    }
    item({0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08}); // 0..255 in 8-bit fields
    item({0x96, inputBytes & 0xFF, inputBytes >> 8, 0x09, 0x01, 0x81, 0x02});
    item({0x96, outputBytes & 0xFF, outputBytes >> 8, 0x09, 0x01, 0x91, 0x02});
    item({0xC0});
    return d;
}

// With the defaults plus manufacturer "A" and product "B", node 0 gives
// HID_ID=0003:00001234:00000001, HID_NAME=A B, HID_PHYS ending in -1/input0 and an empty HID_UNIQ.
// A manufacturer without a product leaves a trailing space in the name.
QByteArray THidFixture::Uevent(int nodeNumber, const THidFixtureDevice& device) {
    const QString product = device.FProduct.value_or(QString());
    // The kernel names a USB device by its manufacturer and product strings together.
    const QString name = device.FBusType == BusUsb && device.FManufacturer
                             ? *device.FManufacturer + u' ' + product
                             : product;
    const QString text =
        QStringLiteral("DRIVER=hid-generic\n") +
        QStringLiteral("HID_ID=%1:%2:%3\n")
            .arg(Hex(device.FBusType, 4), Hex(device.FVendorID, 8), Hex(device.FProductID, 8)) +
        QStringLiteral("HID_NAME=") + name + u'\n' +
        QStringLiteral("HID_PHYS=usb-0000:00:14.0-%1/input0\n").arg(nodeNumber + 1) +
        QStringLiteral("HID_UNIQ=") + device.FSerialNumber.value_or(QString()) + u'\n';
    return text.toUtf8();
}

// The class and dev folders are made up front, so a fixture with no devices yet still has both
// folders. The opener refuses Denied paths with EACCES and opens every other path as a real file
// in the temporary folder. It captures this, so it must not outlive the fixture.
THidFixture::THidFixture() {
    QDir(FDir.path()).mkpath(QStringLiteral("sys/class/hidraw"));
    QDir(FDir.path()).mkpath(QStringLiteral("dev"));
    SetHIDEnumerationRoots(SysRoot(), DevRoot());
    SetHIDNodeOpener([this](const QByteArray& path) {
        if (FDeniedPaths.count(path) != 0) {
            errno = EACCES;
            return -1;
        }
        return ::open(path.constData(), O_RDWR | O_CLOEXEC);
    });
}

// Clears the opener before the fixture dies, because the installed lambda captures this.
THidFixture::~THidFixture() {
    SetHIDNodeOpener({});
    SetHIDEnumerationRoots(QStringLiteral("/sys"), QStringLiteral("/dev"));
}

QString THidFixture::SysRoot() const {
    return FDir.filePath(QStringLiteral("sys"));
}

QString THidFixture::DevRoot() const {
    return FDir.filePath(QStringLiteral("dev"));
}

QByteArray THidFixture::DevicePath(int nodeNumber) const {
    return QFile::encodeName(DevRoot() + QStringLiteral("/hidraw%1").arg(nodeNumber));
}

// Numbers are handed out in sequence and never reused, even after Remove.
int THidFixture::Add(const THidFixtureDevice& device) {
    const int number = FNextNumber++;
    const QString parent = device.FBusType == BusUsb
                               ? CreateUsbDevice(number, device)
                               : SysRoot() + QStringLiteral("/devices/virtual/misc/uhid");
    CreateNode(CreateHidDevice(parent, number, device), number, device);
    return number;
}

void THidFixture::AddAll(std::initializer_list<THidFixtureDevice> devices) {
    for (const THidFixtureDevice& device : devices) {
        Add(device);
    }
}

// Only the class link and the device node are removed. The sysfs device folders stay behind, and
// later additions keep taking fresh numbers.
void THidFixture::Remove(int nodeNumber) {
    QFile::remove(SysRoot() + QStringLiteral("/class/hidraw/hidraw%1").arg(nodeNumber));
    QFile::remove(QFile::decodeName(DevicePath(nodeNumber)));
}

// True only when the file opened and every byte was written. The callers in this file ignore the
// result.
bool THidFixture::Write(const QString& path, const QByteArray& content) const {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Builds .../usb1/1-N, where N is the node number plus 1, with each id as four upper-case hex
// digits and a newline. A string file is written only for a string that is set, so an unset one is
// absent rather than empty. Returns the interface folder, which becomes the HID device's parent.
QString THidFixture::CreateUsbDevice(int nodeNumber, const THidFixtureDevice& device) const {
    const QString dir =
        SysRoot() +
        QStringLiteral("/devices/pci0000:00/0000:00:14.0/usb1/1-%1").arg(nodeNumber + 1);
    QDir().mkpath(dir);
    Write(dir + QStringLiteral("/idVendor"), Hex4(device.FVendorID).toLatin1() + '\n');
    Write(dir + QStringLiteral("/idProduct"), Hex4(device.FProductID).toLatin1() + '\n');
    Write(dir + QStringLiteral("/bcdDevice"), Hex4(device.FVersionNumber).toLatin1() + '\n');
    if (device.FManufacturer) {
        Write(dir + QStringLiteral("/manufacturer"), device.FManufacturer->toUtf8() + '\n');
    }
    if (device.FProduct) {
        Write(dir + QStringLiteral("/product"), device.FProduct->toUtf8() + '\n');
    }
    if (device.FSerialNumber) {
        Write(dir + QStringLiteral("/serial"), device.FSerialNumber->toUtf8() + '\n');
    }
    // The interface between the usb_device and the HID device, as in the kernel's tree.
    const QString interfaceDir = dir + QStringLiteral("/1-%1:1.0").arg(nodeNumber + 1);
    QDir().mkpath(interfaceDir);
    Write(interfaceDir + QStringLiteral("/bInterfaceNumber"), "00\n");
    return interfaceDir;
}

// The folder is named bus:vendor:product.sequence, for example 0003:1234:0001.0001 for node 0 with
// the defaults. An unset descriptor gets the 64/64 default, while one set empty writes no
// report_descriptor file.
QString THidFixture::CreateHidDevice(const QString& parent, int nodeNumber,
                                     const THidFixtureDevice& device) const {
    const QString dir =
        parent + QStringLiteral("/%1:%2:%3.%4")
                     .arg(Hex4(device.FBusType), Hex4(device.FVendorID), Hex4(device.FProductID),
                          Hex(unsigned(nodeNumber + 1), 4));
    QDir().mkpath(dir);
    Write(dir + QStringLiteral("/uevent"), Uevent(nodeNumber, device));
    const QByteArray descriptor = device.FReportDescriptor.value_or(DefaultDescriptor());
    if (!descriptor.isEmpty()) {
        Write(dir + QStringLiteral("/report_descriptor"), descriptor);
    }
    return dir;
}

// The node folder links back to its HID folder through "device", and class/hidraw/hidrawN links to
// the node folder. Symlink failures are ignored. The /dev entry is an empty regular file made
// unless the access is Missing. A Denied entry exists, but the fixture's opener refuses it.
void THidFixture::CreateNode(const QString& hidDir, int nodeNumber,
                             const THidFixtureDevice& device) {
    const QString name = QStringLiteral("hidraw%1").arg(nodeNumber);
    const QString nodeDir = hidDir + QStringLiteral("/hidraw/") + name;
    QDir().mkpath(nodeDir);
    Write(nodeDir + QStringLiteral("/uevent"),
          QStringLiteral("MAJOR=243\nMINOR=%1\nDEVNAME=%2\n").arg(nodeNumber).arg(name).toLatin1());
    [[maybe_unused]] const int linkedDevice =
        ::symlink(QFile::encodeName(hidDir).constData(),
                  QFile::encodeName(nodeDir + QStringLiteral("/device")).constData());
    [[maybe_unused]] const int linkedClass = ::symlink(
        QFile::encodeName(nodeDir).constData(),
        QFile::encodeName(SysRoot() + QStringLiteral("/class/hidraw/") + name).constData());
    if (device.FAccess != THidNodeAccess::Missing) {
        Write(DevRoot() + u'/' + name, QByteArray());
    }
    if (device.FAccess == THidNodeAccess::Denied) {
        FDeniedPaths.insert(DevicePath(nodeNumber));
    }
}
