// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/SerialDeviceInfo.h"

#include <QDir>
#include <QFileInfo>
#include <libudev.h>
#include <memory>

namespace {

// Both overloads sit in one type, so each unique_ptr below releases its object with the matching
// unref.
struct TUdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

// A missing value (null) becomes an empty string, and surrounding whitespace is dropped.
QString Text(const char* value) {
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

// The hardware database's name where there is one, the device's own string otherwise.
QString Named(udev_device* tty, udev_device* usb, const char* databaseKey, const char* attribute) {
    QString name = Text(udev_device_get_property_value(tty, databaseKey));
    return name.isEmpty() ? Text(udev_device_get_sysattr_value(usb, attribute)) : name;
}

} // namespace

// Links are followed to the kernel's name, for example a by-id link to ttyUSB0, which is looked up
// in the tty subsystem. A port without a USB device above it gives an empty identity. So does a
// missing node or any failed udev step.
TUsbIdentity UsbIdentity(const QString& devicePath) {
    TUsbIdentity identity;
    const QString kernelName = QFileInfo(QFileInfo(devicePath).canonicalFilePath()).fileName();
    if (kernelName.isEmpty())
        return identity;
    std::unique_ptr<udev, TUdevDeleter> context(udev_new());
    if (!context)
        return identity;
    std::unique_ptr<udev_device, TUdevDeleter> tty(udev_device_new_from_subsystem_sysname(
        context.get(), "tty", kernelName.toLocal8Bit().constData()));
    if (!tty)
        return identity;
    // Owned by the tty device; not to be released.
    udev_device* usb =
        udev_device_get_parent_with_subsystem_devtype(tty.get(), "usb", "usb_device");
    if (!usb)
        return identity;
    identity.Vendor = Named(tty.get(), usb, "ID_VENDOR_FROM_DATABASE", "manufacturer");
    identity.Product = Named(tty.get(), usb, "ID_MODEL_FROM_DATABASE", "product");
    // The ids are kept as the text sysfs gives, not as numbers.
    identity.VendorId = Text(udev_device_get_sysattr_value(usb, "idVendor"));
    identity.ProductId = Text(udev_device_get_sysattr_value(usb, "idProduct"));
    identity.Serial = Text(udev_device_get_sysattr_value(usb, "serial"));
    return identity;
}

QStringList ByIdNames(const QString& devicePath, const QString& byIdDir) {
    QStringList names;
    const QString target = QFileInfo(devicePath).canonicalFilePath();
    // An unresolvable device returns early, so the empty canonical path of a broken link can never
    // match.
    if (target.isEmpty())
        return names;
    const QDir dir(byIdDir);
    const auto entries =
        dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Several links may point to the same device; all of them are kept, in name order.
    for (const QFileInfo& entry : entries)
        if (entry.canonicalFilePath() == target)
            names << entry.absoluteFilePath();
    return names;
}

QString DeviceDescription(const TUsbIdentity& identity, const QStringList& byIdPaths) {
    QStringList lines;
    if (!identity.IsEmpty()) {
        // Trimming the joined names leaves no stray space when vendor or product is missing.
        // Example: vendor X, no product, ids 1234 and abcd give "X (1234:abcd)".
        QString line = QStringList{identity.Vendor, identity.Product}.join(u' ').trimmed();
        if (!identity.VendorId.isEmpty())
            line += QStringLiteral(" (%1:%2)").arg(identity.VendorId, identity.ProductId);
        if (!identity.Serial.isEmpty())
            line += QStringLiteral(", seri no %1").arg(identity.Serial);
        lines << line.trimmed();
    }
    lines << byIdPaths;
    // One line per by-id path follows the identity line. With no identity and no paths the result
    // is empty.
    return lines.join(u'\n');
}
