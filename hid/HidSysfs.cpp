// SPDX-License-Identifier: GPL-3.0-or-later
#include "hid/HidSysfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <mutex>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Bus type of USB, the first field of HID_ID and the bustype from HIDIOCGRAWINFO.
constexpr uint16_t BusUsb = 0x0003;

// The defaults, which SetHidSysfsRoots and SetHidNodeOpener replace under SettingsMutex. An empty
// Opener means open(2).
struct TSysfsSettings {
    QString SysRoot = QStringLiteral("/sys");
    QString DevRoot = QStringLiteral("/dev");
    THidNodeOpener Opener;
};

std::mutex& SettingsMutex() {
    static std::mutex mutex;
    return mutex;
}

TSysfsSettings& Settings() {
    static TSysfsSettings settings;
    return settings;
}

// Each call copies the settings under the lock, so one listing or one read uses one set of roots
// and one opener, even while another thread changes them.
TSysfsSettings CurrentSettings() {
    std::lock_guard lock(SettingsMutex());
    return Settings();
}

// O_CLOEXEC keeps the descriptor out of programs started with exec while it is open.
int OpenNode(const TSysfsSettings& settings, const QByteArray& path) {
    if (settings.Opener) {
        return settings.Opener(path);
    }
    return ::open(path.constData(), O_RDWR | O_CLOEXEC);
}

// A sysfs attribute without the line end the kernel puts behind it; null when absent.
std::optional<QByteArray> ReadAttribute(const QString& path) {
    // An attribute that cannot be opened counts as absent, not as empty.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray text = file.readAll();
    // Only one trailing newline is removed.
    if (text.endsWith('\n')) {
        text.chop(1);
    }
    return text;
}

std::optional<QString> ReadTextAttribute(const QString& path) {
    const auto bytes = ReadAttribute(path);
    if (!bytes) {
        return std::nullopt;
    }
    return QString::fromUtf8(*bytes);
}

// The HID_ID, HID_NAME and HID_UNIQ values of a uevent file. HasId is true only when all three id
// fields parsed.
struct THidUevent {
    bool HasId = false;
    uint16_t Bus = 0;
    uint16_t Vendor = 0;
    uint16_t Product = 0;
    QString Name;
    QString Uniq;
};

// HID_ID=0003:0000046D:0000C52B, HID_NAME=..., HID_UNIQ=...
THidUevent ParseHidUevent(const QByteArray& text) {
    THidUevent event;
    // Lines without '=' are skipped. When a key repeats, the last line with it wins, HID_ID's
    // validity included.
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0) {
            continue;
        }
        const QByteArray key = line.left(equals);
        const QByteArray value = line.mid(equals + 1);
        if (key == "HID_ID") {
            const QList<QByteArray> parts = value.split(':');
            bool busOk = false, vendorOk = false, productOk = false;
            // For example, "0003:0000046D:0000C52B" gives bus 3, vendor 0x046D and product 0xC52B.
            // Each value is cut to 16 bits. A count of parts other than 3, or a part that is not
            // hex, leaves HasId false.
            if (parts.size() == 3) {
                event.Bus = uint16_t(parts[0].toUInt(&busOk, 16));
                event.Vendor = uint16_t(parts[1].toUInt(&vendorOk, 16));
                event.Product = uint16_t(parts[2].toUInt(&productOk, 16));
            }
            event.HasId = busOk && vendorOk && productOk;
        } else if (key == "HID_NAME") {
            event.Name = QString::fromUtf8(value);
        } else if (key == "HID_UNIQ") {
            event.Uniq = QString::fromUtf8(value);
        }
    }
    return event;
}

// The usb_device above a USB HID interface: the first folder upwards with an idVendor.
QString FindUsbDeviceDir(const QString& hidDir, const QString& sysRoot) {
    // The canonical root compares with the canonical hidDir path, so the walk upwards stops at the
    // sysfs root even when that root is reached through a link.
    const QString top = QFileInfo(sysRoot).canonicalFilePath();
    QDir dir(hidDir);
    while (dir.cdUp()) {
        if (QFileInfo::exists(dir.filePath(QStringLiteral("idVendor")))) {
            return dir.path();
        }
        if (dir.path() == top || dir.isRoot()) {
            break;
        }
    }
    return {};
}

// A missing manufacturer or product becomes empty text, and an empty serial is left as none.
// bcdDevice is read as hex, so "0110" gives 0x0110; a missing bcdDevice leaves the version as it
// was.
void ReadUsbStrings(const QString& usbDir, THidNodeInfo& info) {
    info.Manufacturer =
        ReadTextAttribute(usbDir + QStringLiteral("/manufacturer")).value_or(QString());
    info.Product = ReadTextAttribute(usbDir + QStringLiteral("/product")).value_or(QString());
    const auto serial = ReadTextAttribute(usbDir + QStringLiteral("/serial"));
    if (serial && !serial->isEmpty()) {
        info.SerialNumber = *serial;
    }
    if (const auto bcd = ReadAttribute(usbDir + QStringLiteral("/bcdDevice"))) {
        info.VersionNumber = uint16_t(bcd->toUInt(nullptr, 16));
    }
}

// False when sysfs does not know the device.
bool ReadFromSysfs(const QString& sysRoot, const QString& nodeDir, THidNodeInfo& info) {
    // The device link resolved; empty when it is missing, and then the caller falls back to the
    // node's ioctls.
    const QString hidDir = QFileInfo(nodeDir + QStringLiteral("/device")).canonicalFilePath();
    if (hidDir.isEmpty()) {
        return false;
    }
    const THidUevent event =
        ParseHidUevent(ReadAttribute(hidDir + QStringLiteral("/uevent")).value_or(QByteArray()));
    if (!event.HasId) {
        return false;
    }
    info.BusType = event.Bus;
    info.VendorID = event.Vendor;
    info.ProductID = event.Product;
    // A missing attribute leaves the descriptor empty, and ReadHidNodeInfo then asks the node for
    // it.
    info.ReportDescriptor =
        ReadAttribute(hidDir + QStringLiteral("/report_descriptor")).value_or(QByteArray());
    // Only a USB interface has its strings on a usb_device; a Bluetooth device may sit
    // below a USB adapter whose strings are not its own.
    const QString usbDir = event.Bus == BusUsb ? FindUsbDeviceDir(hidDir, sysRoot) : QString();
    if (!usbDir.isEmpty()) {
        ReadUsbStrings(usbDir, info);
        return true;
    }
    // A non-USB device, or a USB one with no usb_device above it, takes its product text from
    // HID_NAME and its serial from a non-empty HID_UNIQ; the manufacturer stays unset.
    info.Product = event.Name;
    if (!event.Uniq.isEmpty()) {
        info.SerialNumber = event.Uniq;
    }
    return true;
}

// The ids and name from the open node, when sysfs does not know the device.
void ReadIdentityFromNode(int fd, THidNodeInfo& info) {
    // A failed ioctl leaves the ids as they were.
    hidraw_devinfo devinfo{};
    if (ioctl(fd, HIDIOCGRAWINFO, &devinfo) == 0) {
        info.BusType = uint16_t(devinfo.bustype);
        info.VendorID = uint16_t(devinfo.vendor);
        info.ProductID = uint16_t(devinfo.product);
    }
    char name[256] = {};
    // Passing one byte less than the buffer keeps a zero at its end, so the name is always
    // terminated.
    if (ioctl(fd, HIDIOCGRAWNAME(sizeof(name) - 1), name) > 0) {
        info.Product = QString::fromUtf8(name);
    }
}

void ReadDescriptorFromNode(int fd, THidNodeInfo& info) {
    hidraw_report_descriptor descriptor{};
    int size = 0;
    if (ioctl(fd, HIDIOCGRDESCSIZE, &size) != 0 || size <= 0) {
        return;
    }
    // Clamped so the kernel never writes past the fixed value buffer.
    descriptor.size = uint32_t(std::min(size, HID_MAX_DESCRIPTOR_SIZE));
    if (ioctl(fd, HIDIOCGRDESC, &descriptor) == 0) {
        info.ReportDescriptor =
            QByteArray(reinterpret_cast<const char*>(descriptor.value), descriptor.size);
    }
}

// Skips the six letters of "hidraw"; sizeof counts the terminating zero, hence the minus one. The
// pattern allows at most nine digits, so the number fits an int.
int NodeNumber(const QString& name) {
    return name.mid(int(sizeof("hidraw")) - 1).toInt();
}

} // namespace

void SetHidSysfsRoots(const QString& sysRoot, const QString& devRoot) {
    std::lock_guard lock(SettingsMutex());
    Settings().SysRoot = sysRoot;
    Settings().DevRoot = devRoot;
}

void SetHidNodeOpener(THidNodeOpener opener) {
    std::lock_guard lock(SettingsMutex());
    Settings().Opener = std::move(opener);
}

std::vector<QByteArray> ListHidrawNodes() {
    const TSysfsSettings settings = CurrentSettings();
    static const QRegularExpression nodeName(
        QRegularExpression::anchoredPattern(QStringLiteral("hidraw[0-9]{1,9}")));
    // System also lists entries whose links do not resolve, as in a fixture folder without the
    // real targets.
    QStringList names = QDir(settings.SysRoot + QStringLiteral("/class/hidraw"))
                            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    names.removeIf([](const QString& name) { return !nodeName.match(name).hasMatch(); });
    // Sorting by number puts hidraw10 after hidraw2, the order the library numbers devices in.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return NodeNumber(a) < NodeNumber(b); });
    std::vector<QByteArray> paths;
    for (const QString& name : names) {
        // Device paths are built from DevRoot and the class entry's name, in the local file-name
        // encoding.
        paths.push_back(QFile::encodeName(settings.DevRoot + u'/' + name));
    }
    return paths;
}

THidNodeInfo ReadHidNodeInfo(const QByteArray& path) {
    const TSysfsSettings settings = CurrentSettings();
    THidNodeInfo info;
    info.DevicePath = path;
    const int fd = OpenNode(settings, path);
    if (fd < 0) {
        // errno is read right after the failed open, before another call can change it; sysfs is
        // not read for a node that cannot be opened.
        info.OpenError = errno;
        return info;
    }
    info.Opened = true;
    const QString nodeName = QFileInfo(QFile::decodeName(path)).fileName();
    const bool known = ReadFromSysfs(
        settings.SysRoot, settings.SysRoot + QStringLiteral("/class/hidraw/") + nodeName, info);
    // Only when sysfs lacks the device or a valid HID_ID do the ids and name come from the node.
    if (!known) {
        ReadIdentityFromNode(fd, info);
    }
    // This covers both a device unknown to sysfs and a known one whose report_descriptor attribute
    // was missing or empty; the node stays open until this is done.
    if (info.ReportDescriptor.isEmpty()) {
        ReadDescriptorFromNode(fd, info);
    }
    ::close(fd);
    return info;
}
