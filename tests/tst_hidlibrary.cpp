// SPDX-License-Identifier: GPL-3.0-or-later
// The HID library's parts that need no device: report descriptor sizes, report formats, the
// coalescing of device events, the reader thread on a socket standing in for a hidraw node,
// the hand-off to the user-interface thread, and its C interface over a fixture folder.

#include "hid/HID_Intf.h"
#include "hid/HidReportDescriptor.h"
#include "hid/fake/HidFixture.h"
#include "hid/library/EventCoalescer.h"
#include "hid/library/HidLibraryTesting.h"
#include "hid/library/HidReportDelivery.h"
#include "hid/library/HidReportReader.h"
#include "hid/library/HidReports.h"
#include "hid/library/UiThread.h"

#include <QDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

class TestHidLibrary : public QObject {
    Q_OBJECT

private slots:
    void descriptorReportSizes_data();
    void descriptorReportSizes();
    void outputDataLengthByReportId();
    void outputReportPlan_data();
    void outputReportPlan();
    void outputReportBytes();
    void inputReportFromBytes_data();
    void inputReportFromBytes();
    void coalescerGivesOneNoticePerBurst();
    void coalescerEndsAnEndlessBurst();
    void readerDeliversReportsAndStopsAtOnce();
    void readerEndsWhenTheNodeHangsUp();
    void postedCallRunsOnTheUserInterfaceThread();
    void reportsComeInOneBoundedDelivery();
    void scanAndDeviceInfoOverAFixture();
    void openFailureGivesItsErrno_data();
    void openFailureGivesItsErrno();
    void scanOfThisMachineCountsItsHidrawNodes();
    void registeringTheUsbHandlerTwiceStartsOneMonitor();
};

namespace {

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values) {
        bytes.append(char(v));
    }
    return bytes;
}

// The map yields ids in ascending order, giving for example "1:8 2:20". An empty map gives an
// empty string.
QString Sizes(const std::map<uint8_t, int>& reports) {
    QStringList parts;
    for (const auto& [id, bytes] : reports) {
        parts << QStringLiteral("%1:%2").arg(id).arg(bytes);
    }
    return parts.join(u' ');
}

// Report size 8, report count n, then an Output (0x91) or Input (0x81) item.
QByteArray Field(int mainPrefix, int count) {
    return Bytes({0x75, 0x08, 0x95, count, mainPrefix, 0x02});
}
constexpr int Output = 0x91;
constexpr int Input = 0x81;

// Reports are appended by the reader thread under Mutex. Count takes the same lock so that the
// main thread can poll it. Gone is atomic because the hang-up callback sets it from the reader
// thread.
struct TReaderLog {
    std::mutex Mutex;
    QList<QByteArray> Reports;
    std::atomic<bool> Gone{false};

    int Count() {
        std::lock_guard lock(Mutex);
        return int(Reports.size());
    }
};

// Counts the entries under /proc/self/task, one for each thread of this process.
int ThreadCount() {
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

void NoUsbEvent() {}

} // namespace

void TestHidLibrary::descriptorReportSizes_data() {
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<bool>("usesReportIds");
    QTest::addColumn<QString>("outputs");
    QTest::addColumn<QString>("inputs");
    // Without report ids, both directions are filed under id 0. Arguments are the input length,
    // the output length and an optional id, as the expected sizes show.
    QTest::newRow("unnumbered") << HidVendorReportDescriptor(64, 32) << false << "0:32"
                                << "0:64";
    // 3 one-bit fields plus 1 nine-bit field make 12 bits, which give 2 bytes. Rounding each item
    // on its own would give 1 + 2 = 3 instead.
    QTest::newRow("bits round up to bytes")
        << Bytes({0x75, 0x01, 0x95, 0x03, 0x91, 0x02, 0x75, 0x09, 0x95, 0x01, 0x91, 0x03}) << false
        << "0:2"
        << "";
    // Each id is counted on its own: id 1 has 8 output and 4 input bytes, and id 2 has 20 output
    // bytes.
    QTest::newRow("numbered reports apart")
        << Bytes({0x85, 0x01}) + Field(Output, 8) + Field(Input, 4) + Bytes({0x85, 0x02}) +
               Field(Output, 20)
        << true << "1:8 2:20"
        << "1:4";
    // Id 1 gets 4×8 bits, which is 4 bytes. After the push, id 2 gets 2×16 bits, which is 4 bytes.
    // The pop returns to id 1 with 8-bit fields, and 2 more fields bring id 1 to 6 bytes.
    QTest::newRow("pop restores report id and size")
        << Bytes({0x85, 0x01, 0x75, 0x08, 0x95, 0x04, 0x91, 0x02, 0xA4, 0x85, 0x02,
                  0x75, 0x10, 0x95, 0x02, 0x91, 0x02, 0xB4, 0x95, 0x02, 0x91, 0x02})
        << true << "1:6 2:4"
        << "";
    // The long item's four data bytes look like a report size and an Output item. Reading them as
    // items would add to the 3 bytes that follow.
    QTest::newRow("long item skipped whole")
        << Bytes({0xFE, 0x04, 0x00, 0x75, 0x08, 0x91, 0x02}) + Field(Output, 3) << false << "0:3"
        << "";
    // The count item carries four data bytes, and only its low byte is set, giving a count of 16.
    QTest::newRow("four-byte count")
        << Bytes({0x75, 0x08, 0x97, 0x10, 0x00, 0x00, 0x00, 0x91, 0x02}) << false << "0:16"
        << "";
    // The last item announces data that the descriptor does not hold, so it is dropped and the
    // earlier 2 bytes stand.
    QTest::newRow("item cut off at the end ignored")
        << Field(Output, 2) + Bytes({0x96, 0x40}) << false << "0:2"
        << "";
    QTest::newRow("empty") << QByteArray() << false << ""
                           << "";
}

void TestHidLibrary::descriptorReportSizes() {
    QFETCH(QByteArray, descriptor);
    const THidReportLayout layout = ParseHidReportDescriptor(descriptor);
    QTEST(layout.UsesReportIds, "usesReportIds");
    QTEST(Sizes(layout.OutputBytes), "outputs");
    QTEST(Sizes(layout.InputBytes), "inputs");
}

void TestHidLibrary::outputDataLengthByReportId() {
    const THidReportLayout unnumbered = ParseHidReportDescriptor(HidVendorReportDescriptor(64, 8));
    // Without report ids, any id asks for the single output length, so id 7 also gives 8.
    QCOMPARE(unnumbered.OutputDataLength(0), 8);
    QCOMPARE(unnumbered.OutputDataLength(7), 8);
    const THidReportLayout numbered = ParseHidReportDescriptor(HidVendorReportDescriptor(8, 16, 1) +
                                                               HidVendorReportDescriptor(8, 40, 2));
    QCOMPARE(numbered.OutputDataLength(1), 16);
    QCOMPARE(numbered.OutputDataLength(2), 40);
    // An id absent from a numbered descriptor has no output data.
    QCOMPARE(numbered.OutputDataLength(3), 0);
    // Whole-report lengths are the longest report's data plus the id byte: 40 + 1 = 41 for output
    // and 8 + 1 = 9 for input.
    QCOMPARE(numbered.OutputReportByteLength(), 41);
    QCOMPARE(numbered.InputReportByteLength(), 9);
}

void TestHidLibrary::outputReportPlan_data() {
    QTest::addColumn<int>("deviceDataLength");
    QTest::addColumn<int>("taken");
    QTest::addColumn<int>("wireLength");
    // A zero length counts as unknown and takes all 64 data bytes. Taken data never exceeds 64,
    // while the wire length is the device's length plus the id byte, so 100 gives 101 bytes padded
    // with zeros.
    QTest::newRow("unknown: all 64") << 0 << 64 << 65;
    QTest::newRow("8-byte reports") << 8 << 8 << 9;
    QTest::newRow("63-byte reports") << 63 << 63 << 64;
    QTest::newRow("64-byte reports") << 64 << 64 << 65;
    QTest::newRow("longer reports padded") << 100 << 64 << 101;
}

void TestHidLibrary::outputReportPlan() {
    QFETCH(int, deviceDataLength);
    const TOutputReportPlan plan = PlanOutputReport(deviceDataLength);
    QTEST(plan.DataTaken, "taken");
    QTEST(plan.WireLength, "wireLength");
}

void TestHidLibrary::outputReportBytes() {
    THIDReport report{};
    report.ReportID = 7;
    for (int i = 0; i < 64; ++i) {
        report.Data[i] = uint8_t(i + 1);
    }
    // Eight data bytes are taken, so the bytes are the id 7 followed by data values 1 to 8.
    const QByteArray shortReport = BuildOutputReport(report, PlanOutputReport(8));
    QCOMPARE(shortReport, Bytes({7, 1, 2, 3, 4, 5, 6, 7, 8}));
    const QByteArray longReport = BuildOutputReport(report, PlanOutputReport(100));
    QCOMPARE(longReport.size(), 101);
    // The first 65 bytes equal the report's own memory, id and then data. The remaining 36 are the
    // zero padding up to 101.
    QCOMPARE(longReport.mid(0, 65), QByteArray(reinterpret_cast<const char*>(&report), 65));
    QCOMPARE(longReport.mid(65), QByteArray(36, '\0'));
}

void TestHidLibrary::inputReportFromBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("usesReportIds");
    QTest::addColumn<int>("reportId");
    QTest::addColumn<QByteArray>("data");
    // With report ids, the first byte becomes the id and is left out of the data. Without them,
    // the id is 0 and every byte is data.
    QTest::newRow("numbered") << Bytes({3, 'O', 'K'}) << true << 3 << QByteArray("OK");
    QTest::newRow("unnumbered") << Bytes({3, 'O', 'K'}) << false << 0 << Bytes({3, 'O', 'K'});
    // Data beyond 64 bytes is cut off.
    QTest::newRow("longer than 64") << QByteArray(65, 'x') << false << 0 << QByteArray(64, 'x');
    QTest::newRow("id alone") << Bytes({9}) << true << 9 << QByteArray();
}

void TestHidLibrary::inputReportFromBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, usesReportIds);
    QFETCH(QByteArray, data);
    const TInputReport input = InputReportFromBytes(bytes, usesReportIds);
    QTEST(int(input.Report.ReportID), "reportId");
    QCOMPARE(int(input.Length), data.size());
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(input.Report.Data), input.Length), data);
}

void TestHidLibrary::coalescerGivesOneNoticePerBurst() {
    // The first duration is the quiet time after the last event, and the second caps a whole
    // burst. With nothing pending, the poll timeout is -1 and no notice is due.
    TEventCoalescer coalescer(300ms, 1500ms);
    const auto t0 = TEventCoalescer::TClock::time_point{} + 10s;
    QCOMPARE(coalescer.PollTimeout(t0), -1);
    QVERIFY(!coalescer.TakeDueNotice(t0 + 1h));

    // Three interfaces of one device within 20 ms: one notice, 300 ms after the last.
    coalescer.AddEvent(t0);
    coalescer.AddEvent(t0 + 10ms);
    coalescer.AddEvent(t0 + 20ms);
    // The notice is due 300 ms after the last event, at t0 + 320 ms.
    QCOMPARE(coalescer.PollTimeout(t0 + 20ms), 300);
    // Half a millisecond left gives 1 rather than 0, so the poll never wakes before the deadline.
    QCOMPARE(coalescer.PollTimeout(t0 + 319ms + 500us), 1);
    QVERIFY(!coalescer.TakeDueNotice(t0 + 319ms));
    QVERIFY(coalescer.TakeDueNotice(t0 + 320ms));
    // A notice is taken once; it is not due a second time.
    QVERIFY(!coalescer.TakeDueNotice(t0 + 330ms));
    QCOMPARE(coalescer.PollTimeout(t0 + 330ms), -1);

    // A second device a second later is a burst of its own.
    coalescer.AddEvent(t0 + 1320ms);
    QVERIFY(coalescer.TakeDueNotice(t0 + 1620ms));
}

void TestHidLibrary::coalescerEndsAnEndlessBurst() {
    TEventCoalescer coalescer(300ms, 1500ms);
    const auto t0 = TEventCoalescer::TClock::time_point{} + 10s;
    int notices = 0;
    // Events come every 100 ms and each restarts the 300 ms wait. The 1500 ms cap forces one
    // notice at t0 + 1500 ms. The next burst's cap would fall at t0 + 3000 ms, when the loop has
    // already ended.
    for (auto t = t0; t < t0 + 3s; t += 100ms) {
        notices += coalescer.TakeDueNotice(t) ? 1 : 0;
        coalescer.AddEvent(t);
    }
    QCOMPARE(notices, 1);
    QCOMPARE(coalescer.Deadline(), t0 + 1500ms + 1500ms);
}

void TestHidLibrary::readerDeliversReportsAndStopsAtOnce() {
    int fds[2];
    // SOCK_SEQPACKET keeps message bounds, so each write arrives as one report, as a hidraw read
    // would.
    QCOMPARE(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds), 0);
    TReaderLog log;
    THidReportReader reader;
    QVERIFY(reader.Start(
        fds[0],
        [&log](QByteArrayView report) {
            std::lock_guard lock(log.Mutex);
            log.Reports << report.toByteArray();
        },
        [&log] { log.Gone = true; }));
    QCOMPARE(::write(fds[1], "\x01OK", 3), 3);
    QCOMPARE(::write(fds[1],
                     "\x01"
                     "ERR",
                     4),
             4);
    QTRY_COMPARE_WITH_TIMEOUT(log.Count(), 2, 5000);
    QCOMPARE(log.Reports, (QList<QByteArray>{"\x01OK", "\x01"
                                                       "ERR"}));

    // An idle reader is woken, not waited out.
    QElapsedTimer timer;
    timer.start();
    // Stop returns well within a second while no data is coming in. Gone stays false because
    // stopping is not a hang-up.
    reader.Stop();
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY(!reader.IsStarted());
    QVERIFY(!log.Gone);
    ::close(fds[1]);
}

void TestHidLibrary::readerEndsWhenTheNodeHangsUp() {
    int fds[2];
    QCOMPARE(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds), 0);
    TReaderLog log;
    THidReportReader reader;
    QVERIFY(reader.Start(
        fds[0],
        [&log](QByteArrayView report) {
            std::lock_guard lock(log.Mutex);
            log.Reports << report.toByteArray();
        },
        [&log] { log.Gone = true; }));
    // A report sent just before the unplug still arrives; then the thread ends by itself.
    QCOMPARE(::write(fds[1], "last", 4), 4);
    ::close(fds[1]);
    // Closing the peer ends the reader thread on its own. The report written before the close is
    // delivered first.
    QTRY_VERIFY_WITH_TIMEOUT(log.Gone.load(), 5000);
    QCOMPARE(log.Count(), 1);
    // Stop must still be callable after the thread has ended by itself.
    reader.Stop();
}

void TestHidLibrary::postedCallRunsOnTheUserInterfaceThread() {
    std::atomic<QThread*> ranOn{nullptr};
    // Posted from a plain std::thread. The call runs on the main thread once its event loop runs,
    // which QTRY does while it waits.
    std::thread worker(
        [&ranOn] { PostToUiThread([&ranOn] { ranOn = QThread::currentThread(); }); });
    worker.join();
    QTRY_COMPARE_WITH_TIMEOUT(ranOn.load(), QThread::currentThread(), 5000);
}

// A device streaming while the window is busy: one delivery waits however many reports
// come, what is held stays within the bound, and what found no room is counted.
void TestHidLibrary::reportsComeInOneBoundedDelivery() {
    constexpr size_t capacity = 100;
    QList<int> delivered; // each report's first data byte pair, as a number
    QStringList order;
    std::atomic<int> posts{0};
    // The arguments are the capacity, the per-report callback, the callback given the dropped
    // count, and the function that posts work to the user-interface thread.
    THidReportDelivery delivery(
        capacity,
        [&](const TInputReport& r) {
            QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
            delivered << (r.Report.Data[0] | r.Report.Data[1] << 8);
            order << QStringLiteral("report");
        },
        [&](uint64_t dropped) { order << QStringLiteral("dropped %1").arg(dropped); },
        [&](std::function<void()> call) {
            ++posts;
            return PostToUiThread(std::move(call));
        });
    auto stream = [&](int from, int count) {
        std::thread device([&] {
            for (int i = from; i < from + count; ++i) {
                TInputReport r;
                r.Report.Data[0] = uint8_t(i);
                r.Report.Data[1] = uint8_t(i >> 8);
                r.Length = 2;
                delivery.Add(r);
            }
        });
        device.join();
    };

    // 5000 reports arrive while the main thread handles no events. Only one post is made, 100
    // reports are held, and the other 4900 are dropped.
    stream(0, 5000);
    QCOMPARE(posts.load(), 1);
    QCOMPARE(delivery.Held(), capacity);
    QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), int(capacity), 5000);
    for (int i = 0; i < int(capacity); ++i)
        QCOMPARE(delivered[i], i);
    QCOMPARE(order.size(), int(capacity) + 1);
    // The dropped count is reported once, after the held reports, as the last entry.
    QCOMPARE(order.last(), QStringLiteral("dropped 4900"));
    QCOMPARE(delivery.Held(), size_t(0));

    // The next report asks for a delivery again; nothing was dropped this time.
    stream(7000, 3);
    QCOMPARE(posts.load(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), int(capacity) + 3, 5000);
    QCOMPARE(delivered.last(), 7002);
    QCOMPARE(order.last(), QStringLiteral("report"));

    // A close forgets what is held: it is not delivered.
    stream(9000, 10);
    // Clear runs before the posted delivery gets to run, so the delivery finds nothing to hand
    // over.
    delivery.Clear();
    QCoreApplication::processEvents();
    QCOMPARE(delivered.size(), int(capacity) + 3);
}

void TestHidLibrary::scanAndDeviceInfoOverAFixture() {
    THidFixture hid;
    hid.Add(THidFixtureDevice()
                .VendorID(0x04D8)
                .ProductID(0x0042)
                .VersionNumber(0x0105)
                .Manufacturer(QStringLiteral("Çağrı"))
                .Product(QStringLiteral("Okuyucu"))
                .ReportDescriptor(HidVendorReportDescriptor(32, 8, 2)));
    hid.Add(THidFixtureDevice().SerialNumber(QStringLiteral("S1")));
    hid.Add(THidFixtureDevice().Access(THidNodeAccess::Missing));
    // Points enumeration at the fixture folder. The real roots are restored at the end so later
    // tests see this machine again.
    HIDsetEnumerationRootsForTests(hid.SysRoot().toUtf8().constData(),
                                   hid.DevRoot().toUtf8().constData());
    QCOMPARE(HIDscanForDevices(), 3);

    THIDDeviceInfo info;
    HIDGetDeviceInfo(0, &info);
    QCOMPARE(QByteArray(info.DevicePath), hid.DevicePath(0));
    QCOMPARE(info.Opened, 1);
    QCOMPARE(info.VendorID, 0x04D8);
    QCOMPARE(info.ProductID, 0x0042);
    QCOMPARE(info.VersionNumber, 0x0105);
    // HidVendorReportDescriptor(32, 8, 2) gives 8 + 1 = 9 bytes out and 32 + 1 = 33 bytes in, both
    // counting the id byte.
    QCOMPARE(info.OutputReportLength, 9);
    QCOMPARE(info.InputReportLength, 33);
    QCOMPARE(info.UsesReportIds, 1);
    // These strings are compared as UTF-8, unlike the code-page bytes of FindHIDDevices in
    // tst_hidenum.
    QCOMPARE(QString::fromUtf8(info.Manufacturer), QStringLiteral("Çağrı"));
    QCOMPARE(QByteArray(info.Product), QByteArray("Okuyucu"));
    QCOMPARE(QByteArray(info.SerialNumber), QByteArray());

    HIDGetDeviceInfo(1, &info);
    QCOMPARE(QByteArray(info.SerialNumber), QByteArray("S1"));

    HIDGetDeviceInfo(2, &info);
    QCOMPARE(QByteArray(info.DevicePath), hid.DevicePath(2));
    // The missing node is listed with its path but is not opened, and its IDs stay 0.
    QCOMPARE(info.Opened, 0);
    QCOMPARE(info.VendorID, 0);

    // Filling with 0xAA first shows that an index beyond the scan sets every byte to zero.
    std::memset(&info, 0xAA, sizeof(info));
    HIDGetDeviceInfo(3, &info);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&info), sizeof(info)),
             QByteArray(sizeof(info), '\0'));
    HIDsetEnumerationRootsForTests("/sys", "/dev");
}

void TestHidLibrary::openFailureGivesItsErrno_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("error");
    // Index 0 is present in the fixture, but its node is not a hidraw device. Index 2 lies past
    // the two scanned entries.
    QTest::newRow("not a hidraw node") << 0 << ENOTTY;
    QTest::newRow("node absent") << 1 << ENOENT;
    QTest::newRow("beyond the inventory") << 2 << ENODEV;
}

void TestHidLibrary::openFailureGivesItsErrno() {
    QFETCH(int, index);
    THidFixture hid;
    hid.Add(THidFixtureDevice());
    hid.Add(THidFixtureDevice().Access(THidNodeAccess::Missing));
    HIDsetEnumerationRootsForTests(hid.SysRoot().toUtf8().constData(),
                                   hid.DevRoot().toUtf8().constData());
    QCOMPARE(HIDscanForDevices(), 2);
    QCOMPARE(HIDopenDevice(uint8_t(index)), 0);
    QTEST(HIDlastOpenError(), "error");
    // Nothing is open, so nothing is taken.
    QCOMPARE(HIDwriteDevice(THIDReport{}), 0);
    HIDcloseDevice();
    HIDsetEnumerationRootsForTests("/sys", "/dev");
}

void TestHidLibrary::scanOfThisMachineCountsItsHidrawNodes() {
    const QStringList nodes =
        QDir(QStringLiteral("/sys/class/hidraw"))
            .entryList({QStringLiteral("hidraw*")}, QDir::AllEntries | QDir::System);
    // The scan result is compared to the node count capped at 255.
    QCOMPARE(int(HIDscanForDevices()), int(std::min<qsizetype>(nodes.size(), 255)));
}

void TestHidLibrary::registeringTheUsbHandlerTwiceStartsOneMonitor() {
    const int before = ThreadCount();
    USBsetEventHandler(&NoUsbEvent);
    const int afterFirst = ThreadCount();
    USBsetEventHandler(&NoUsbEvent);
    USBsetEventHandler(&NoUsbEvent);
    // At most one new thread may appear, and it may already be running from earlier tests. The
    // repeated calls add none.
    QVERIFY(afterFirst <= before + 1);
    QCOMPARE(ThreadCount(), afterFirst);
}

QTEST_GUILESS_MAIN(TestHidLibrary)
#include "tst_hidlibrary.moc"
