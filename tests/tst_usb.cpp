// SPDX-License-Identifier: GPL-3.0-or-later
// USB HID devices through the fake library: the scan's list and preselection, opening and
// closing, sending text in 64-byte reports, input reports in the log, device changes, and
// the row send path.

#include "hid/fake/FakeHid.h"
#include "hid/fake/HidFixture.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "tests/support/HexText.h"
#include "tests/support/WindowFixture.h"
#include "window/Controls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <cstring>

namespace {

// Forty dashes: the rule the scan prints above and below its device list. Input reports and '*'
// continue the last log line, so expected lines such as Rule + "data" start with it.
const QString Rule(40, u'-');
// Appended to the row of a device whose node could not be opened; that row shows empty
// manufacturer and product before it, as "1, , " plus this suffix.
const QString DeniedSuffix = QStringLiteral(" (erişim izni yok: udev kuralını kurun, bkz. README)");
// The log line a failed open adds when the library reports EACCES or EPERM; an EIO refusal adds no
// line at all.
const QString OpenDenied =
    QStringLiteral("usb cihazı açılamadı: erişim izni yok (udev kuralını kurun, bkz. README)");
// Lamp colours for an open device and a refused open or send; with no device open the lamp shows
// the palette's button colour instead.
const QColor Lime(0, 255, 0);
const QColor Red(255, 0, 0);

// The product is set only when one is given, so rows built with just a manufacturer leave the
// fixture's product untouched.
THidFixtureDevice Device(const QString& manufacturer, const QString& product = {}) {
    THidFixtureDevice d;
    d.Manufacturer(manufacturer);
    if (!product.isEmpty())
        d.Product(product);
    return d;
}

// 64 data bytes: the given ones, zeros behind them.
QByteArray Padded(const QByteArray& data) {
    // Expects at most 64 input bytes. For example, "AT\r\n" (4 bytes) gets 60 zero bytes behind
    // it, matching the full Data of a written report.
    return data + QByteArray(64 - data.size(), '\0');
}

// Copies all 64 data bytes of every report the fake library received, in write order, so trailing
// zeros are compared too; pair it with Padded.
QByteArrayList ReportData() {
    QByteArrayList out;
    for (const THIDReport& r : FakeHid::WrittenReports())
        out << QByteArray(reinterpret_cast<const char*>(r.Data), 64);
    return out;
}

// A window whose devices are those of a sysfs-like folder; the fake library does the rest.
class TUsbWindow {
public:
    // The body runs after both members are built (Hid first, as declared), so the devices are
    // added to a window that already exists; the tests only see them through a scan or an injected
    // device change.
    explicit TUsbWindow(std::initializer_list<THidFixtureDevice> devices = {}) {
        Hid.AddAll(devices);
    }

    // Forwards to the form, so w->IsUSBDeviceOpen() and similar calls reach TForm1 directly.
    TForm1* operator->() const { return Window.operator->(); }

    void Scan() const { Window.Click(QStringLiteral("ScanBut")); }
    // The number goes through NumberBox as typed text, so the window's own parsing decides what,
    // if anything, is opened.
    void Open(const QString& number) const {
        Window.Type(QStringLiteral("NumberBox"), number);
        Window.Click(QStringLiteral("OpenBut"));
    }
    void Close() const { Window.Click(QStringLiteral("CloseButton")); }
    // The first row sends its data, typed as text (with CR LF behind) or as hex pairs.
    void SendRow(const QString& data, bool hex = false) const {
        Window.SetChecked(QStringLiteral("CheckBoxXHex"), hex);
        Window.Type(QStringLiteral("EditXData"), data);
        Window.Click(QStringLiteral("ButtonXGonder"));
    }
    void SetReportId(const QString& id) const { Window.Type(QStringLiteral("ReportIdEdit"), id); }
    // A line of the window's own: the fixed line's send with no port open asks for one.
    void LeaveALogLine() const { Window.Click(QStringLiteral("Button9")); }
    bool CloseEnabled() const { return Window.Enabled(QStringLiteral("CloseButton")); }
    QString Number() const { return Window.Text(QStringLiteral("NumberBox")); }
    // Scans and opens that device; the calls so far are forgotten.
    void ScanAndOpen(const QString& number) {
        Scan();
        Open(number);
        FCallsBefore = FakeHid::CallLog().size();
    }
    // The library calls since ScanAndOpen.
    QStringList NewCalls() const { return FakeHid::CallLog().mid(FCallsBefore); }
    // The lamp is the brush colour of the OpenIndicator shape, compared with Lime, Red or
    // ButtonFace.
    QColor Lamp() const {
        return Window.Get<TShape>(QStringLiteral("OpenIndicator"))->BrushColor();
    }
    QColor ButtonFace() const { return Window->palette().color(QPalette::Button); }

    THidFixture Hid;
    TWindowFixture Window;

private:
    // Index into FakeHid::CallLog(); stays 0 until ScanAndOpen, so NewCalls returns the whole log
    // before that.
    qsizetype FCallsBefore = 0;
};

// Expected text of the window's prompt when a send finds nothing open; the double space before
// "ya" belongs to the expected text.
const QString AskForAPort = QStringLiteral("Portu, tcp, usb  ya da udp'yi Aç");

} // namespace

class TestUsb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and every data row, so the call log, queued results and open
    // state never carry over.
    void init() { FakeHid::Reset(); }

    void scanListsDevicesInTheCodePage() {
        TUsbWindow w({Device(QStringLiteral("Acme"), QStringLiteral("Sensör Kartı")),
                      Device(QStringLiteral("Şimşek Ltd"), QStringLiteral("Röle"))});
        // Before any scan the Close button starts enabled; the scan turns it off because nothing
        // is open afterwards.
        QVERIFY(w.CloseEnabled());
        // A line is left in the log first, so the comparison below also shows the scan replacing
        // whatever the log held.
        w.LeaveALogLine();
        w.Scan();
        QCOMPARE(w.Window.LogLines(),
                 QStringList({"2 cihaz bulundu", Rule, QStringLiteral("0, Acme, Sensör Kartı"),
                              QStringLiteral("1, Şimşek Ltd, Röle"), Rule}));
        QCOMPARE(w.Lamp(), w.ButtonFace());
        QVERIFY(!w.CloseEnabled());
        // The first two call-log entries come before the scan and are not checked; the scan itself
        // asks for exactly these three calls, in this order.
        QCOMPARE(FakeHid::CallLog().mid(2), QStringList({"scan", "sethid", "setusb"}));
    }

    void scanWithoutDevices() {
        TUsbWindow w;
        w.Scan();
        QCOMPARE(w.Window.LogLines(), QStringList({"usb cihaz yok"}));
        // None to open: "usb ac" does not ask the library.
        w.Open(QStringLiteral("0"));
        QVERIFY(!FakeHid::CallLog().contains("open 0"));
    }

    void scanMarksDevicesWithoutRights() {
        THidFixtureDevice denied = Device(QStringLiteral("Mirabel"));
        denied.Access(THidNodeAccess::Denied);
        TUsbWindow w({Device(QStringLiteral("Acme"), QStringLiteral("Kart")), denied});
        w.Scan();
        // Unopened, the device gives no strings: not even the marker is seen.
        QCOMPARE(w.Window.LogLines(), QStringList({"2 cihaz bulundu", Rule, "0, Acme, Kart",
                                                   QStringLiteral("1, , ") + DeniedSuffix, Rule}));
        // The denied device's manufacturer cannot be read, so no device is preselected and the
        // empty NumberBox stays empty.
        QCOMPARE(w.Number(), QString());
    }

    void scanPreselectsTheMarkedDevice_data() {
        QTest::addColumn<QStringList>("manufacturers");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Manufacturers containing "Mirabel" (case-sensitive) are at indices 1 and 4; the scan
        // keeps the last match, so NumberBox becomes "4".
        QTest::newRow("last of two wins")
            << QStringList({"Acme", "Mirabel Elektronik", "Acme", "Acme", "Mirabel"}) << ""
            << "4";
        QTest::newRow("inside a longer name") << QStringList({"Acme", "ElkMirabelix"}) << "0"
                                              << "1";
        // No manufacturer contains "Mirabel" with this exact case, so the scan leaves the typed
        // "7" as it was.
        QTest::newRow("other letter case keeps the text")
            << QStringList({"MIRABEL", "mirabel ltd", "Acme"}) << "7"
            << "7";
    }
    void scanPreselectsTheMarkedDevice() {
        QFETCH(QStringList, manufacturers);
        QFETCH(QString, before);
        QFETCH(QString, after);
        TUsbWindow w;
        for (const QString& m : manufacturers)
            w.Hid.Add(Device(m));
        w.Window.Type(QStringLiteral("NumberBox"), before);
        w.Scan();
        QCOMPARE(w.Number(), after);
    }

    void scanClosesAnOpenDevice() {
        TUsbWindow w({Device(QStringLiteral("Acme"), QStringLiteral("Kart"))});
        w.ScanAndOpen(QStringLiteral("0"));
        QVERIFY(w->IsUSBDeviceOpen());
        QVERIFY(w.CloseEnabled());
        w.LeaveALogLine();
        w.Scan();
        // The scan first closes the open device, then scans; both callbacks are registered again
        // after the scan.
        QCOMPARE(w.NewCalls(), QStringList({"close", "scan", "sethid", "setusb"}));
        QVERIFY(!FakeHid::IsOpen());
        QVERIFY(!w->IsUSBDeviceOpen());
        // -1 is the open number the window reports when no device is open.
        QCOMPARE(w->OpenUSBDeviceNumber(), -1);
        QCOMPARE(w.Window.LogLines(),
                 QStringList({"1 cihaz bulundu", Rule, "0, Acme, Kart", Rule}));
        QCOMPARE(w.Lamp(), w.ButtonFace());
        QVERIFY(!w.CloseEnabled());
    }

    // Every row starts with device 2 open and then types the number.
    void open_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("lamp");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("first device")
            << "0" << true << 0 << QStringList({"close", "open 0", "info 0"}) << 0 << "lime"
            << "";
        // The library is given the number as a byte, 300 & 0xFF = 44, while the window keeps 300
        // as its open number.
        QTest::newRow("300 opens 44")
            << "300" << true << 0 << QStringList({"close", "open 44", "info 44"}) << 300 << "lime"
            << "";
        QTest::newRow("refused") << "1" << false << EIO << QStringList({"close", "open 1"}) << -1
                                 << "red"
                                 << "";
        QTest::newRow("no rights") << "1" << false << EACCES << QStringList({"close", "open 1"})
                                   << -1 << "red" << OpenDenied;
        QTest::newRow("not permitted") << "1" << false << EPERM << QStringList({"close", "open 1"})
                                       << -1 << "red" << OpenDenied;
        // "x" does not parse: the window closes device 2 but asks for no open, so the lamp shows
        // the button face and Close turns off.
        QTest::newRow("not a number") << "x" << true << 0 << QStringList({"close"}) << -1 << "face"
                                      << "";
        // Blank input asks the library nothing, and device 2 stays open with a lime lamp.
        QTest::newRow("blank") << "  " << true << 0 << QStringList() << 2 << "lime"
                               << "";
    }
    void open() {
        QFETCH(QString, number);
        QFETCH(bool, opens);
        QFETCH(int, error);
        QFETCH(QStringList, calls);
        QFETCH(int, index);
        QFETCH(QString, lamp);
        QFETCH(QString, logLine);
        TUsbWindow w({Device("A"), Device("B"), Device("C")});
        w.ScanAndOpen(QStringLiteral("2"));
        const QStringList logBefore = w.Window.LogLines();
        // Keyed by the byte the library sees: "300" gives 44, while "x" and "  " fall back to 0,
        // an index no row tries to open.
        FakeHid::SetOpenResult(uint8_t(StrToIntDef(number, 0)), opens, error);
        w.Open(number);
        QCOMPARE(w.NewCalls(), calls);
        const bool open = index != -1;
        QCOMPARE(w->IsUSBDeviceOpen(), open);
        QCOMPARE(w->OpenUSBDeviceNumber(), index);
        QCOMPARE(w.CloseEnabled(), open);
        const QColor expected = lamp == "lime" ? Lime : lamp == "red" ? Red : w.ButtonFace();
        QCOMPARE(w.Lamp(), expected);
        // An open adds at most one log line; every row except the permission rows leaves the log
        // as it was.
        QCOMPARE(w.Window.LogLines(),
                 logLine.isEmpty() ? logBefore : logBefore + QStringList{logLine});
        QVERIFY(w.Window.Dialogs.Messages.isEmpty());
    }

    void openWithoutScannedDevicesDoesNothing() {
        TUsbWindow w({Device("A")});
        w.Open(QStringLiteral("0")); // no scan yet: the count is 0
        QVERIFY(!FakeHid::CallLog().contains("open 0"));
        QVERIFY(!w->IsUSBDeviceOpen());
        QVERIFY(w.CloseEnabled()); // as at start
    }

    void closeButton() {
        TUsbWindow w({Device("A")});
        w.Close(); // nothing open: the library is not asked
        QVERIFY(!FakeHid::CallLog().contains("close"));
        QVERIFY(!w.CloseEnabled());
        w.ScanAndOpen(QStringLiteral("0"));
        w.Close();
        // With a device open, Close asks the library exactly once, with nothing else.
        QCOMPARE(w.NewCalls(), QStringList({"close"}));
        QVERIFY(!w->IsUSBDeviceOpen());
        QCOMPARE(w->OpenUSBDeviceNumber(), -1);
        QCOMPARE(w.Lamp(), w.ButtonFace());
        QVERIFY(!w.CloseEnabled());
    }

    // A row's bytes go to the device in 64-byte reports. The bytes are typed as hex pairs, so
    // that the row adds no line end, except in the code page's case, which is typed as text.
    void write_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("reportId");
        QTest::addColumn<QList<int>>("taken");
        QTest::addColumn<QByteArrayList>("reports");
        QTest::addColumn<bool>("complete");
        const QByteArray a64(64, 'a');
        QTest::newRow("64 bytes, one report")
            << HexPairs(a64) << true << "0" << QList<int>() << QByteArrayList({a64}) << true;
        // A 65th byte starts a second report, which holds "a" and 63 zeros.
        QTest::newRow("65 bytes, two reports") << HexPairs(a64 + 'a') << true << "0" << QList<int>()
                                               << QByteArrayList({a64, "a"}) << true;
        QTest::newRow("no bytes") << "" << true << "0" << QList<int>() << QByteArrayList() << true;
        // The library claims 200 bytes for a 10-byte report; the send still ends after that one
        // report, and the lamp turns lime.
        QTest::newRow("library takes more than remains")
            << HexPairs("0123456789") << true << "0" << QList<int>({200})
            << QByteArrayList({"0123456789"}) << true;
        // Trace: 16 bytes go out, 6 are taken, so the remaining 10 ("6789ABCDEF") are sent again;
        // 4 of those are taken, so the last 6 follow in a third report.
        QTest::newRow("short take sends the rest again")
            << HexPairs("0123456789ABCDEF") << true << "0" << QList<int>({6, 4})
            << QByteArrayList({"0123456789ABCDEF", "6789ABCDEF", "ABCDEF"}) << true;
        // 200 bytes: the first report is taken whole, the second is taken as 0, and the other 72
        // bytes are never sent; the lamp stays red.
        QTest::newRow("take of 0 drops the rest")
            << HexPairs(QByteArray(200, 'b')) << true << "0" << QList<int>({64, 0})
            << QByteArrayList({QByteArray(64, 'b'), QByteArray(64, 'b')}) << false;
        // Typed as text, the three characters become one byte each in the code page, followed by
        // the row's CR LF.
        QTest::newRow("text in the code page")
            << QStringLiteral("şİ€") << false << "0" << QList<int>()
            << QByteArrayList({"\xFE\xDD\x80\r\n"}) << true;
        // The report id is masked to a byte, 300 & 0xFF = 44, which the check below applies to
        // every report of the row.
        QTest::newRow("report id 300 is 44")
            << HexPairs("x") << true << "300" << QList<int>() << QByteArrayList({"x"}) << true;
    }
    void write() {
        QFETCH(QString, data);
        QFETCH(bool, hex);
        QFETCH(QString, reportId);
        QFETCH(QList<int>, taken);
        QFETCH(QByteArrayList, reports);
        QFETCH(bool, complete);
        TUsbWindow w({Device("A")});
        w.ScanAndOpen(QStringLiteral("0"));
        // A send the device refuses turns the lamp red first: whatever the lamp showed, the
        // send decides.
        w.SetReportId(QStringLiteral("0"));
        // A single report taken as 0 turns the lamp red, so only a complete send in the row below
        // can make it lime.
        FakeHid::QueueWriteResults({0});
        w.SendRow(QStringLiteral("00"), true);
        QCOMPARE(w.Lamp(), Red);
        // Reports written so far, so the comparison covers only this row's reports.
        const size_t before = FakeHid::WrittenReports().size();

        w.SetReportId(reportId);
        // Each entry is the count the library claims for one write, in order; values must fit in
        // uint8_t (200 does).
        FakeHid::QueueWriteResults(std::vector<uint8_t>(taken.begin(), taken.end()));
        w.SendRow(data, hex);
        QByteArrayList expected;
        for (const QByteArray& r : reports)
            expected << Padded(r);
        QCOMPARE(ReportData().mid(qsizetype(before)), expected);
        for (size_t i = before; i < FakeHid::WrittenReports().size(); ++i)
            QCOMPARE(int(FakeHid::WrittenReports()[i].ReportID), StrToInt(reportId) & 0xFF);
        QCOMPARE(w.Lamp(), complete ? Lime : Red);
        // A failed send leaves the device open.
        QVERIFY(w->IsUSBDeviceOpen());
        QVERIFY(FakeHid::IsOpen());
        QVERIFY(w.CloseEnabled());
    }

    // Once the device is closed, a row does not reach the USB send: no report, and the report
    // id that is no number is not even read.
    void writeWithoutDeviceSendsNothing() {
        TUsbWindow w({Device("A")});
        w.ScanAndOpen(QStringLiteral("0"));
        w.Close();
        // "kein" would not parse, yet no error box appears, because the closed device's send path
        // is never reached.
        w.SetReportId(QStringLiteral("kein"));
        w.SendRow(QStringLiteral("abc"));
        QCOMPARE(FakeHid::Calls().Writes, 0);
        QVERIFY(w.Window.Dialogs.Errors.isEmpty());
        QCOMPARE(w.Window.LastLogLine(), AskForAPort);
    }

    void reportIdThatIsNoNumberEndsInTheErrorBox() {
        TUsbWindow w({Device("A")});
        w.ScanAndOpen(QStringLiteral("0"));
        FakeHid::QueueWriteResults({0});
        w.SendRow(QStringLiteral("a")); // the lamp turns red
        QCOMPARE(w.Lamp(), Red);
        w.SetReportId(QStringLiteral("x1"));
        w.SendRow(QStringLiteral("AT"));
        // The report id parse fails before any write, and its error text reaches the error box;
        // Writes stays at 1 from the refused send above, and the lamp stays red.
        QCOMPARE(w.Window.Dialogs.Errors, QStringList({"'x1' is not a valid integer value"}));
        QCOMPARE(FakeHid::Calls().Writes, 1);
        QCOMPARE(w.Lamp(), Red);
        QVERIFY(w->IsUSBDeviceOpen());
    }

    // Between reports the window handles its events; what they do to the device ends the send.
    void actionsDuringASend_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("lamp");
        // Closing, opening another device and a device change each end the send after the first
        // report; only the input report lets all four reports go out. The lamp shows face after a
        // close or rescan, and lime for the newly opened device.
        QTest::newRow("Usb Kapat") << "close"
                                   << "face";
        QTest::newRow("usb ac on another device") << "open"
                                                  << "lime";
        QTest::newRow("device change") << "change"
                                       << "face";
        QTest::newRow("input report") << "input"
                                      << "lime";
    }
    void actionsDuringASend() {
        QFETCH(QString, action);
        QFETCH(QString, lamp);
        TUsbWindow w({Device("A"), Device("B")});
        w.ScanAndOpen(QStringLiteral("0"));
        // The user acts while the first report is out.
        bool acted = false;
        // Runs for every report written. On the first one it queues the action, so the action runs
        // when the window processes events before the next report; returning 64 means every report
        // is taken whole.
        FakeHid::SetWriteFunction([&](const THIDReport&) -> uint8_t {
            if (!acted) {
                acted = true;
                QMetaObject::invokeMethod(
                    w.Window.Form.get(),
                    [&w, action] {
                        if (action == "close")
                            w.Close();
                        else if (action == "open")
                            w.Open(QStringLiteral("1"));
                        else if (action == "change")
                            FakeHid::InjectDeviceChange();
                        else
                            FakeHid::InjectInputReport(0, "ok");
                    },
                    Qt::QueuedConnection);
            }
            return 64;
        });
        // 200 characters plus CR LF give 202 bytes: reports of 64, 64, 64 and 10 bytes.
        w.SendRow(QString(200, u'c')); // 202 bytes: four reports
        const int reports = action == "input" ? 4 : 1;
        QCOMPARE(int(FakeHid::WrittenReports().size()), reports);
        const QColor expected = lamp == "lime" ? Lime : w.ButtonFace();
        QCOMPARE(w.Lamp(), expected);
    }

    void inputReportContinuesTheLastLine() {
        TUsbWindow w({Device("A")});
        w.ScanAndOpen(QStringLiteral("0"));
        // Neither display option applies to input reports.
        w.Window.SetChecked(QStringLiteral("CheckBoxYeniSatiraEkle"), true);
        w.Window.SetChecked(QStringLiteral("CheckBoxAlmaHexString"), false);
        w.LeaveALogLine();
        // The byte \xFE shows as 'ş' in the log, and the report's text continues the prompt's line
        // rather than starting a new one.
        QVERIFY(FakeHid::InjectInputReport(5, QByteArray("x\xFEy")));
        QCOMPARE(w.Window.LastLogLine(), AskForAPort + QStringLiteral("xşy"));

        // Only the first length bytes count, and never more than the report holds.
        THIDReport report{};
        // Every data byte is 'z', so the number of z's shown equals the number of bytes taken from
        // the report.
        std::memset(report.Data, 'z', sizeof(report.Data));
        w.Window.Click(QStringLiteral("Button6")); // "Temizle": an empty line to start on
        // A length of 3 shows just three bytes.
        QVERIFY(FakeHid::InjectInputReport(report, 3));
        QCOMPARE(w.Window.LastLogLine(), QStringLiteral("zzz"));
        QVERIFY(FakeHid::InjectInputReport(report, 200));
        // A length of 200 is cut to the report's 64 bytes; added to the earlier "zzz", this gives
        // 67 z's on one line.
        QCOMPARE(w.Window.LastLogLine(), QString(67, u'z'));
    }

    void droppedReportsAreReportedOnALineOfTheirOwn() {
        TUsbWindow w({Device("A")});
        w.ScanAndOpen(QStringLiteral("0"));
        QVERIFY(FakeHid::InjectInputReport(0, "data"));
        // The data continues the scan's closing rule, while the drop count gets a line of its own
        // below it.
        QVERIFY(FakeHid::InjectDroppedReports(900));
        QCOMPARE(w.Window.LogLines().mid(w.Window.LogLines().size() - 2),
                 (QStringList{QStringLiteral("----------------------------------------data"),
                              QStringLiteral("usb: 900 rapor gösterilemeden atıldı (cihaz, "
                                             "pencerenin gösterebileceğinden hızlı gönderiyor)")}));
    }

    void deviceChangeScansAgain() {
        TUsbWindow w({Device("A", "Kart")});
        // First through the registration of the window's creation, then through the scan's.
        QVERIFY(FakeHid::InjectDeviceChange());
        QCOMPARE(w.Window.LogLines(), QStringList({"1 cihaz bulundu", Rule, "0, A, Kart", Rule}));
        w.Hid.Add(Device("B", "Röle"));
        QVERIFY(FakeHid::InjectDeviceChange());
        QCOMPARE(w.Window.LogLines(), QStringList({"2 cihaz bulundu", Rule, "0, A, Kart",
                                                   QStringLiteral("1, B, Röle"), Rule}));
        // One scan for each injected change; creating the window and adding devices do not scan.
        QCOMPARE(FakeHid::Calls().Scans, 2);
        // The input-report callback was registered again by the scan and still reaches the log.
        QVERIFY(FakeHid::InjectInputReport(0, "!"));
        // The "!" continues the rule, the last line left by the second scan.
        QCOMPARE(w.Window.LastLogLine(), Rule + u'!');
    }

    void rowSendGoesToTheDevice() {
        TUsbWindow w({Device("A")});
        w.ScanAndOpen(QStringLiteral("0"));
        w.SetReportId(QStringLiteral("3"));
        // Sent as text with report id 3, the row adds CR LF: one report of "AT\r\n" padded with
        // zeros.
        w.SendRow(QStringLiteral("AT"));
        QCOMPARE(ReportData(), QByteArrayList({Padded("AT\r\n")}));
        QCOMPARE(int(FakeHid::WrittenReports().front().ReportID), 3);
        // No '*' is in the log after the first send, while the window reports a response time as
        // due.
        QVERIFY(!w.Window.LogLines().join(u'\n').contains(u'*'));
        QVERIFY(w->IsResponseTimeDue());

        // The Y row as hex pairs sends three bytes with no line end; afterwards a single '*'
        // continues the scan's closing rule.
        w.Window.Type(QStringLiteral("EditYData"), QStringLiteral("01 02 FF"));
        w.Window.SetChecked(QStringLiteral("CheckBoxYHex"), true);
        w.Window.Click(QStringLiteral("ButtonYGonder"));
        QCOMPARE(ReportData().last(), Padded("\x01\x02\xFF"));
        QCOMPARE(w.Window.LastLogLine(), Rule + u'*');
        QCOMPARE(w.Lamp(), Lime);
    }
};

// Creates the application and runs every private slot; each _data function feeds its rows to the
// slot of the same name.
QTEST_MAIN(TestUsb)
#include "tst_usb.moc"
