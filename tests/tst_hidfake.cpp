// SPDX-License-Identifier: GPL-3.0-or-later
// The fake HID library and the fixture folder that the window's tests are built on.

#include "hid/HIDinterface.h"
#include "hid/fake/FakeHid.h"
#include "hid/fake/HidFixture.h"

#include <QtTest>

#include <cstring>

// init runs before each test function and resets the fake library. Queued results, the call log
// and registrations therefore never carry over between functions.
class TestHidFake : public QObject {
    Q_OBJECT

private slots:
    void init() { FakeHid::Reset(); }
    void writeResultsComeFromQueueThenFunction();
    void openResultsPerIndex();
    void injectionReachesTheRegisteredCallbacks();
    void removedInterfaceLeavesTheScan();
};

namespace {

// Every data byte gets the fill character, so WrittenData can check each written report as 64
// equal bytes.
THIDReport Report(uint8_t id, char fill) {
    THIDReport report{};
    report.ReportID = id;
    std::memset(report.Data, fill, sizeof(report.Data));
    return report;
}

// The handlers are free functions with no context, so they record into these namespace globals,
// which the test clears before use.
QList<QByteArray> Received;
int DeviceChanges = 0;

// Keeps the report id followed by only the first length data bytes.
void Receive(THIDReport report, uint8_t length) {
    Received << QByteArray(1, char(report.ReportID)) +
                    QByteArray(reinterpret_cast<const char*>(report.Data), length);
}

void DeviceChanged() {
    ++DeviceChanges;
}

} // namespace

void TestHidFake::writeResultsComeFromQueueThenFunction() {
    // A write with nothing open returns 0 but is still recorded and logged, as the checks at the
    // end count it.
    QCOMPARE(HIDwriteDevice(Report(1, 'a')), 0); // nothing open yet
    QVERIFY(HIDopenDevice(0));
    // Queued results are used in order, 8 and then 0. Once the queue is empty the result falls
    // back to 64.
    FakeHid::QueueWriteResults({8, 0});
    QCOMPARE(HIDwriteDevice(Report(1, 'b')), 8);
    QCOMPARE(HIDwriteDevice(Report(1, 'c')), 0);
    QCOMPARE(HIDwriteDevice(Report(1, 'd')), 64);
    // A write function set after the queue has run out decides the result, here echoing the report
    // id.
    FakeHid::SetWriteFunction([](const THIDReport& report) { return uint8_t(report.ReportID); });
    QCOMPARE(HIDwriteDevice(Report(5, 'e')), 5);
    HIDcloseDevice();
    QCOMPARE(HIDwriteDevice(Report(1, 'f')), 0);

    // Six reports: every write call is recorded, including the two made with no device open.
    QCOMPARE(FakeHid::WrittenReports().size(), size_t(6));
    QCOMPARE(FakeHid::WrittenReports()[4].ReportID, 5);
    QCOMPARE(FakeHid::WrittenData(), QByteArray(64, 'a') + QByteArray(64, 'b') +
                                         QByteArray(64, 'c') + QByteArray(64, 'd') +
                                         QByteArray(64, 'e') + QByteArray(64, 'f'));
    QCOMPARE(FakeHid::CallLog(), (QStringList{"write", "open 0", "write", "write", "write", "write",
                                              "close", "write"}));
}

void TestHidFake::openResultsPerIndex() {
    // Only index 3 fails, with EACCES. Any other index opens, and the error is reset to 0 on
    // success.
    FakeHid::SetOpenResult(3, false);
    FakeHid::SetScanCount(5);
    QCOMPARE(HIDscanForDevices(), 5);
    QCOMPARE(HIDopenDevice(3), 0);
    QCOMPARE(HIDlastOpenError(), EACCES);
    QVERIFY(!FakeHid::IsOpen());
    QCOMPARE(HIDopenDevice(44), 1);
    QCOMPARE(HIDlastOpenError(), 0);
    QVERIFY(FakeHid::IsOpen());
    QCOMPARE(FakeHid::Calls().OpenIndexes, (std::vector<uint8_t>{3, 44}));

    // After Reset the scan count is 0, index 3 opens again, and the Scans counter starts over, so
    // it reads 1.
    FakeHid::Reset();
    QCOMPARE(HIDscanForDevices(), 0);
    QCOMPARE(HIDopenDevice(3), 1);
    QCOMPARE(FakeHid::Calls().Scans, 1);
}

void TestHidFake::injectionReachesTheRegisteredCallbacks() {
    Received.clear();
    DeviceChanges = 0;
    // Injection reports false while no handler is registered.
    QVERIFY(!FakeHid::InjectInputReport(1, "x"));
    QVERIFY(!FakeHid::InjectDeviceChange());
    HIDsetEventHandler(&Receive);
    USBsetEventHandler(&DeviceChanged);
    QVERIFY(FakeHid::InjectInputReport(2, "OK"));
    // A 70-byte report reaches the handler cut to 64 data bytes.
    QVERIFY(FakeHid::InjectInputReport(3, QByteArray(70, 'z')));
    QVERIFY(FakeHid::InjectDeviceChange());
    QCOMPARE(Received, (QList<QByteArray>{"\x02OK", "\x03" + QByteArray(64, 'z')}));
    QCOMPARE(DeviceChanges, 1);
    QCOMPARE(FakeHid::Calls().ReceiveRegistrations, 1);
    QCOMPARE(FakeHid::Calls().UsbRegistrations, 1);
}

void TestHidFake::removedInterfaceLeavesTheScan() {
    THidFixture hid;
    const auto mirabel = THidFixtureDevice().Manufacturer(QStringLiteral("Mirabel Elektronik"));
    hid.AddAll({THidFixtureDevice(), mirabel, THidFixtureDevice(), THidFixtureDevice(), mirabel});
    // The removed interface disappears from the scan, but DevicePath keeps its indexes from the
    // order of adding. devices[3] is therefore fixture device 4, the second "Mirabel" one.
    hid.Remove(1);
    THIDDeviceTable devices;
    uint8_t count = 0;
    FindHIDDevices(devices, count, 0, 0);
    QCOMPARE(count, 4);
    QCOMPARE(devices[0].DevicePath, hid.DevicePath(0));
    QCOMPARE(devices[1].DevicePath, hid.DevicePath(2));
    QCOMPARE(devices[3].Manufacturer, QByteArray("Mirabel Elektronik"));
}

QTEST_GUILESS_MAIN(TestHidFake)
#include "tst_hidfake.moc"
