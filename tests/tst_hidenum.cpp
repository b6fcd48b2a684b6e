// SPDX-License-Identifier: GPL-3.0-or-later
// HID enumeration over a folder laid out as sysfs and /dev.

#include "hid/HIDinterface.h"
#include "hid/fake/HidFixture.h"
#include "platform/CodePage.h"

#include <QtTest>

// Registering both types lets the data-driven rows below carry a node access mode and a whole
// fixture device as column values, and lets QFETCH read them back.
Q_DECLARE_METATYPE(THidNodeAccess)
Q_DECLARE_METATYPE(THidFixtureDevice)

class TestHidEnum : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every other slot, so the code page it sets holds for all rows, including
    // the expected byte strings in stringsInTheAnsiCodePage_data.
    void initTestCase();
    void noInterfacesGiveAnEmptyTable();
    void readsIdsStringsAndPath();
    void unopenableNodeKeepsOnlyItsPath_data();
    void unopenableNodeKeepsOnlyItsPath();
    void countStopsAt31InNaturalNodeOrder();
    void entriesNotNamedLikeANodeAreSkipped();
    void filterKeepsExactVendorAndProduct();
    void stringsInTheAnsiCodePage_data();
    void stringsInTheAnsiCodePage();
    void outputReportLengthFromDescriptor_data();
    void outputReportLengthFromDescriptor();
};

namespace {

// Count starts at 0xFF so that a scan which never writes it is caught: no test here expects 255,
// so a leftover value fails every count comparison.
struct TScan {
    THIDDeviceTable Devices;
    uint8_t Count = 0xFF;
};

// With both filters zero no device is left out, as the unfiltered scan of five devices in
// filterKeepsExactVendorAndProduct shows.
TScan Scan(uint16_t vendorFilter = 0, uint16_t productFilter = 0) {
    TScan scan;
    FindHIDDevices(scan.Devices, scan.Count, vendorFilter, productFilter);
    return scan;
}

// Everything but the path and the access flag as ClearHIDDeviceRecord leaves it.
bool HoldsNothingButItsPath(const THIDDeviceRecord& r) {
    // Handle is compared with -1, not 0, because a cleared record marks "no handle" with -1.
    return r.OutputReportLength == 0 && r.Handle == -1 && r.VendorID == 0 && r.ProductID == 0 &&
           r.VersionNumber == 0 && r.Manufacturer.isEmpty() && r.Product.isEmpty() &&
           r.SerialNumber.isEmpty();
}

// Adds an empty path and a false access flag: the state of a table slot that the scan never
// filled.
bool IsEmptyRecord(const THIDDeviceRecord& r) {
    return HoldsNothingButItsPath(r) && r.DevicePath.isEmpty() && !r.AccessDenied;
}

} // namespace

void TestHidEnum::initTestCase() {
    SetAnsiCodePage(1254);
}

// Each slot of the table is checked, not only the count, so a scan that leaves stale entries
// behind an empty result fails here.
void TestHidEnum::noInterfacesGiveAnEmptyTable() {
    THidFixture hid;
    QVERIFY(hid.IsValid());
    const TScan scan = Scan();
    QCOMPARE(scan.Count, 0);
    for (const THIDDeviceRecord& record : scan.Devices) {
        QVERIFY(IsEmptyRecord(record));
    }
}

void TestHidEnum::readsIdsStringsAndPath() {
    THidFixture hid;
    hid.Add(THidFixtureDevice()
                .VendorID(0x04D8)
                .ProductID(0xF00D)
                .VersionNumber(0x0213)
                .Manufacturer(QStringLiteral("Acme Devices"))
                .Product(QStringLiteral("Reader"))
                .SerialNumber(QStringLiteral("SN-0042")));
    const TScan scan = Scan();
    QCOMPARE(scan.Count, 1);
    const THIDDeviceRecord& r = scan.Devices[0];
    QCOMPARE(r.DevicePath, hid.DevicePath(0));
    QCOMPARE(r.VendorID, 0x04D8);
    QCOMPARE(r.ProductID, 0xF00D);
    QCOMPARE(r.VersionNumber, 0x0213);
    QCOMPARE(r.Manufacturer, QByteArray("Acme Devices"));
    QCOMPARE(r.Product, QByteArray("Reader"));
    QCOMPARE(r.SerialNumber, QByteArray("SN-0042"));
    // No descriptor is given for this device; 65 matches the first row of
    // outputReportLengthFromDescriptor_data, which is 64 data bytes plus the report id byte.
    QCOMPARE(r.OutputReportLength, 65);
    // The record keeps no open handle after enumeration, even though the node could be read.
    QCOMPARE(r.Handle, -1);
    QVERIFY(!r.AccessDenied);
    // The slot after the last device found must stay cleared.
    QVERIFY(IsEmptyRecord(scan.Devices[1]));
}

void TestHidEnum::unopenableNodeKeepsOnlyItsPath_data() {
    QTest::addColumn<THidNodeAccess>("access");
    QTest::addColumn<bool>("accessDenied");
    // Both modes leave only the path; only a node that exists but cannot be opened sets
    // AccessDenied.
    QTest::newRow("no rights") << THidNodeAccess::Denied << true;
    QTest::newRow("node absent") << THidNodeAccess::Missing << false;
}

void TestHidEnum::unopenableNodeKeepsOnlyItsPath() {
    QFETCH(THidNodeAccess, access);
    QFETCH(bool, accessDenied);
    THidFixture hid;
    // A readable device comes first, so the test also shows that a failing node after it still
    // counts and does not disturb the earlier record.
    hid.Add(THidFixtureDevice().Product(QStringLiteral("Keyboard")));
    hid.Add(THidFixtureDevice()
                .Manufacturer(QStringLiteral("Acme"))
                .SerialNumber(QStringLiteral("1"))
                .Access(access));
    const TScan scan = Scan();
    QCOMPARE(scan.Count, 2);
    QCOMPARE(scan.Devices[0].Product, QByteArray("Keyboard"));
    QCOMPARE(scan.Devices[1].DevicePath, hid.DevicePath(1));
    QCOMPARE(scan.Devices[1].AccessDenied, accessDenied);
    QVERIFY(HoldsNothingButItsPath(scan.Devices[1]));

    // A record read again holds nothing of what it held before.
    THIDDeviceRecord reused = scan.Devices[0];
    // The copy still holds "Keyboard" as its Product, so a reader that overwrites only the fields
    // it manages to read would fail the check below.
    ReadHIDDeviceInfo(hid.DevicePath(1), reused);
    QCOMPARE(reused.DevicePath, hid.DevicePath(1));
    QVERIFY(HoldsNothingButItsPath(reused));
}

void TestHidEnum::countStopsAt31InNaturalNodeOrder() {
    THidFixture hid;
    // Forty nodes make the suffixes reach two digits. In plain text order hidraw10 would follow
    // hidraw1, and slot 2 would then hold product 10 instead of 2.
    for (int i = 0; i < 40; ++i) {
        hid.Add(THidFixtureDevice().ProductID(uint16_t(i)));
    }
    const TScan scan = Scan();
    QCOMPARE(scan.Count, 31);
    for (int i = 0; i < 31; ++i) {
        QCOMPARE(scan.Devices[i].DevicePath, hid.DevicePath(i));
        QCOMPARE(scan.Devices[i].ProductID, i);
    }
}

void TestHidEnum::entriesNotNamedLikeANodeAreSkipped() {
    THidFixture hid;
    hid.Add(THidFixtureDevice());
    // A trailing line break must not pass for the end of the name.
    const QDir nodes(hid.SysRoot() + QStringLiteral("/class/hidraw"));
    // "hidrawx" has no number after the prefix. Only the one node the fixture added may be
    // counted.
    for (const QString& name : {QStringLiteral("hidraw7\n"), QStringLiteral("hidrawx")}) {
        QVERIFY(nodes.mkdir(name));
    }
    const TScan scan = Scan();
    QCOMPARE(scan.Count, 1);
    QCOMPARE(scan.Devices[0].DevicePath, hid.DevicePath(0));
}

void TestHidEnum::filterKeepsExactVendorAndProduct() {
    THidFixture hid;
    const auto device = [](uint16_t vendor, uint16_t product) {
        return THidFixtureDevice().VendorID(vendor).ProductID(product);
    };
    // Devices 1 and 4 match (0x1234, 0). Device 0 has another product, device 2 has another
    // vendor, and device 3 is denied, so its IDs cannot be read.
    hid.AddAll({device(0x1234, 0x0001), device(0x1234, 0).Product(QStringLiteral("first")),
                device(0x5678, 0), device(0x1234, 0).Access(THidNodeAccess::Denied),
                device(0x1234, 0).Product(QStringLiteral("second"))});
    // When a vendor is given, a zero product is compared exactly: device 0, with product 0x0001,
    // is left out, so the count is 2, not 3.
    const TScan filtered = Scan(0x1234, 0);
    QCOMPARE(filtered.Count, 2);
    QCOMPARE(filtered.Devices[0].Product, QByteArray("first"));
    QCOMPARE(filtered.Devices[0].DevicePath, hid.DevicePath(1));
    QCOMPARE(filtered.Devices[1].Product, QByteArray("second"));
    QCOMPARE(filtered.Devices[1].DevicePath, hid.DevicePath(4));
    QVERIFY(IsEmptyRecord(filtered.Devices[2]));
    QCOMPARE(Scan().Count, 5);
}

void TestHidEnum::stringsInTheAnsiCodePage_data() {
    QTest::addColumn<THidFixtureDevice>("device");
    QTest::addColumn<QByteArray>("manufacturer");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QByteArray>("serial");
    QTest::newRow("Turkish letters")
        << THidFixtureDevice()
               .Manufacturer(QStringLiteral("Çağrı Şirketi"))
               .Product(QStringLiteral("Ölçüm İğnesi"))
               .SerialNumber(QStringLiteral("ĞÜŞ1"))
        << QByteArray("\xC7\x61\xF0r\xFD \xDEirketi") << QByteArray("\xD6l\xE7\xFCm \xDD\xF0nesi")
        << QByteArray("\xD0\xDC\xDE"
                      "1");
    // Each character the page cannot hold becomes one '?', five for the five-letter name and one
    // per ideograph. A character the page does have keeps its byte.
    QTest::newRow("letters the page lacks")
        << THidFixtureDevice()
               .Manufacturer(QStringLiteral("Завод"))
               .Product(QStringLiteral("名前 €"))
        << QByteArray("?????") << QByteArray("?? \x80") << QByteArray("---");
    // A missing serial number reads as "---", whether it is absent or set empty. Missing
    // manufacturer and product strings stay empty.
    QTest::newRow("no strings") << THidFixtureDevice() << QByteArray() << QByteArray()
                                << QByteArray("---");
    QTest::newRow("empty serial number") << THidFixtureDevice().SerialNumber(QString())
                                         << QByteArray() << QByteArray() << QByteArray("---");
    // Each character of the 300-character name maps to one byte, so cutting at 255 characters
    // gives 255 bytes.
    QTest::newRow("cut to 255 characters")
        << THidFixtureDevice().Manufacturer(QString(300, u'ı')).Product(QString(255, u'x'))
        << QByteArray(255, '\xFD') << QByteArray(255, 'x') << QByteArray("---");
    // For this bus type the manufacturer comes back empty, while the product and the serial number
    // are read unchanged.
    QTest::newRow("Bluetooth: name and uniq of the HID device")
        << THidFixtureDevice()
               .BusType(0x0005)
               .Product(QStringLiteral("Kablosuz Klavye"))
               .SerialNumber(QStringLiteral("a0:b1:c2:d3:e4:f5"))
        << QByteArray() << QByteArray("Kablosuz Klavye") << QByteArray("a0:b1:c2:d3:e4:f5");
}

void TestHidEnum::stringsInTheAnsiCodePage() {
    QFETCH(THidFixtureDevice, device);
    QFETCH(QByteArray, manufacturer);
    QFETCH(QByteArray, product);
    QFETCH(QByteArray, serial);
    THidFixture hid;
    hid.Add(device);
    const TScan scan = Scan();
    QCOMPARE(scan.Count, 1);
    QCOMPARE(scan.Devices[0].Manufacturer, manufacturer);
    QCOMPARE(scan.Devices[0].Product, product);
    QCOMPARE(scan.Devices[0].SerialNumber, serial);
}

void TestHidEnum::outputReportLengthFromDescriptor_data() {
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<int>("length");
    // The report id byte is always counted: a device without numbered reports takes a 0 there.
    QTest::newRow("64 bytes, no report ids") << HidVendorReportDescriptor(64, 64) << 65;
    QTest::newRow("8 bytes, no report ids") << HidVendorReportDescriptor(8, 8) << 9;
    // The report id byte adds one to the 32 data bytes, giving 33.
    QTest::newRow("report id 5 of 32 bytes") << HidVendorReportDescriptor(64, 32, 5) << 33;
    // The longest report wins: 40 data bytes plus the id byte give 41, not the sum of both
    // reports.
    QTest::newRow("the longest of two numbered reports")
        << HidVendorReportDescriptor(8, 16, 1) + HidVendorReportDescriptor(8, 40, 2) << 41;
    // With no output report at all, no id byte is added and the length stays 0.
    QTest::newRow("input reports only") << HidVendorReportDescriptor(64, 0) << 0;
    QTest::newRow("no descriptor") << QByteArray() << 0;
}

void TestHidEnum::outputReportLengthFromDescriptor() {
    QFETCH(QByteArray, descriptor);
    QFETCH(int, length);
    THidFixture hid;
    hid.Add(THidFixtureDevice().ReportDescriptor(descriptor));
    const TScan scan = Scan();
    QCOMPARE(scan.Count, 1);
    QCOMPARE(int(scan.Devices[0].OutputReportLength), length);
}

QTEST_GUILESS_MAIN(TestHidEnum)
#include "tst_hidenum.moc"
