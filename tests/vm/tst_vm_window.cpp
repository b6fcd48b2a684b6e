// SPDX-License-Identifier: GPL-3.0-or-later
// The window on the kernel's real drivers, inside the guest of scripts/vm-test.sh: an FTDI
// adapter on ftdi_sio (/dev/ttyUSB0), a 16550 on the 8250 driver (/dev/ttyS1) and a USB
// keyboard on hidraw. The host holds the far ends of both lines and the hands that unplug
// the adapter and press keys; it is asked through files on the share (scripts/vm/host.py).
// Driven as a user would: by object name, clicks and the log. Each check reports its figure
// to the host with "say", which the stage prints.

#include "log/LogView.h"
#include "tests/support/WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <memory>
#include <utility>

namespace {

// The test's half of the share's request files; every wait is bounded.
class THost {
public:
    THost() : FShare(qEnvironmentVariable("VM_SHARE")) {}
    bool Present() const { return !FShare.isEmpty() && QFileInfo(FShare).isDir(); }

    // The host's answer, or "error ..." when none came in time.
    QString Ask(const QString& request, int limitMs = 30000) {
        const QString name = QStringLiteral("%1").arg(++FNext, 5, 10, QLatin1Char('0'));
        const QString tmp = Path(QStringLiteral("req.tmp"));
        {
            QFile f(tmp);
            if (!f.open(QIODevice::WriteOnly))
                return QStringLiteral("error cannot write %1").arg(tmp);
            f.write(request.toUtf8() + '\n');
        }
        QFile::rename(tmp, Path(QStringLiteral("req-") + name));
        const QString answer = Path(QStringLiteral("ans-") + name);
        const QDeadlineTimer deadline(limitMs);
        while (!QFileInfo::exists(answer)) {
            if (deadline.hasExpired())
                return QStringLiteral("error no answer to '%1'").arg(request);
            QTest::qWait(10);
        }
        QFile f(answer);
        f.open(QIODevice::ReadOnly);
        const QString reply = QString::fromUtf8(f.readAll()).trimmed();
        f.close();
        f.remove();
        return reply;
    }

    void Say(const QString& line) { Ask(QStringLiteral("say ") + line); }

    bool Write(const QString& port, const QByteArray& bytes) {
        if (!WriteFile(QStringLiteral("out.bin"), bytes))
            return false;
        return Ask(QStringLiteral("write %1 out.bin").arg(port), 90000) ==
               QString::number(bytes.size());
    }

    // What the far end received since the last read or clear: count bytes unless time ran out.
    QByteArray Read(const QString& port, qsizetype count, int limitMs) {
        Ask(QStringLiteral("read %1 %2 %3 in.bin").arg(port).arg(count).arg(limitMs),
            limitMs + 30000);
        QFile f(Path(QStringLiteral("in.bin")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QString Path(const QString& name) const { return FShare + u'/' + name; }
    bool WriteFile(const QString& name, const QByteArray& bytes) const {
        QFile f(Path(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    QString FShare;
    int FNext = 0;
};

// Every byte value many times over, in an order that shows loss and reordering.
QByteArray Pattern(qsizetype size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 256 + seed) & 0xFF);
    return bytes;
}

// Where the two byte strings first differ, for the failure message.
QString FirstDifference(const QByteArray& got, const QByteArray& want) {
    qsizetype i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    return QStringLiteral("%1 of %2 bytes, first difference at %3")
        .arg(got.size())
        .arg(want.size())
        .arg(i);
}

// The guest's device and the host's name for its far end.
struct TLine {
    QString Device;
    QString Far;
};
const TLine Usb{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("usb")};
const TLine Isa{QStringLiteral("/dev/ttyS1"), QStringLiteral("isa")};

constexpr qsizetype BulkSize = 65536;

} // namespace

class TestVmWindow : public QObject {
    Q_OBJECT

    THost Host;
    std::unique_ptr<TWindowFixture> W;

    template <class T = QWidget> T* Get(const char* name) const {
        return W->Get<T>(QString::fromLatin1(name));
    }
    void Click(const char* name) const { W->Click(QString::fromLatin1(name)); }
    TLogView* Log() const { return W->Log(); }
    QString LogText() const { return Log()->Text(); }

    QCheckBox* ReconnectBox() const {
        for (QCheckBox* box :
             W->Child<QWidget>(QStringLiteral("EklerBar"))->findChildren<QCheckBox*>())
            if (box->text() == QStringLiteral("Yeniden bağlan"))
                return box;
        qFatal("no \"Yeniden bağlan\" box");
    }

    // "listele", the user's choices, then "Port Ac". Empty when the window shows the port
    // open, else why not.
    QString OpenPort(const QString& device, const QString& rate, const QString& bits,
                     const QString& parity, const QString& stop) {
        Click("Button33");
        if (Get<QComboBox>("ComboBox5")->findText(device) < 0)
            return QStringLiteral("\"listele\" did not find ") + device;
        W->Choose(QStringLiteral("ComboBox5"), device);
        W->Choose(QStringLiteral("ComboBox1"), rate);
        W->Choose(QStringLiteral("ComboBox2"), bits);
        W->Choose(QStringLiteral("ComboBox3"), parity);
        W->Choose(QStringLiteral("ComboBox4"), stop);
        Click("Button3");
        if (!(*W)->IsSerialPortOpen())
            return device + QStringLiteral(" did not open: ") + LogText().right(300);
        return {};
    }
    void ClosePort() {
        if (W->Enabled(QStringLiteral("Button4")))
            Click("Button4");
    }

    // The far end's settings once they are what is expected (every open passes 9600 first).
    QString AwaitFarSettings(const QString& far, const QString& want, int limitMs = 5000) {
        QString got;
        const QDeadlineTimer deadline(limitMs);
        do {
            got = Host.Ask(QStringLiteral("termios ") + far);
            if (got == want)
                break;
            QTest::qWait(20);
        } while (!deadline.hasExpired());
        return got;
    }

    // The bytes the log shows in hex since it was last cleared, once count have come.
    QByteArray AwaitLogBytes(qsizetype count, int limitMs) {
        const QDeadlineTimer deadline(limitMs);
        // Three characters a byte ("4F ").
        while (Log()->Length() < count * 3 && !deadline.hasExpired())
            QTest::qWait(20);
        return QByteArray::fromHex(LogText().toLatin1());
    }

    bool LogHas(const QString& line) { return LogText().split(u'\n').contains(line); }

    // Both ways through the open port, byte for byte; the figure for the stage's output.
    QString ExchangeBulk(const TLine& line, qsizetype size, int seed) {
        const QByteArray in = Pattern(size, seed);
        Click("Button6"); // "Temizle"
        QElapsedTimer t;
        t.start();
        if (!Host.Write(line.Far, in))
            return QStringLiteral("FAIL: the far end could not send");
        const QByteArray got = AwaitLogBytes(size, 60000);
        const double inSeconds = t.elapsed() / 1000.0;
        if (got != in)
            return QStringLiteral("FAIL: into the window: ") + FirstDifference(got, in);

        const QByteArray out = Pattern(size, seed + 101);
        Host.Ask(QStringLiteral("clear ") + line.Far);
        W->SetChecked(QStringLiteral("CheckBox13"), true); // "Hex"
        W->Type(QStringLiteral("Edit4"), QString::fromLatin1(out.toHex(' ').toUpper()));
        t.restart();
        Click("Button9"); // "Gönder"
        const QByteArray sent = Host.Read(line.Far, size, 60000);
        const double outSeconds = t.elapsed() / 1000.0;
        if (sent != out)
            return QStringLiteral("FAIL: out of the window: ") + FirstDifference(sent, out);
        return QStringLiteral("both ways %1 bytes exact (in %2 s, out %3 s)")
            .arg(size)
            .arg(inSeconds, 0, 'f', 1)
            .arg(outSeconds, 0, 'f', 1);
    }

private Q_SLOTS:
    void initTestCase() {
        if (!Host.Present())
            QSKIP("runs only inside the guest of scripts/vm-test.sh");
        W = std::make_unique<TWindowFixture>();
        QVERIFY(W->Shown);
        // The log as hex, without response times between the bytes.
        QVERIFY(!W->Checked(QStringLiteral("CheckBoxAlmaHexString")));
        W->SetChecked(QStringLiteral("CheckBoxSureGoster"), false);
    }

    void cleanup() {
        if (W)
            ClosePort();
    }

    void cleanupTestCase() { W.reset(); }

    // The adapter with what udev knows of it, the UART, and never the kernel's console nor
    // the 8250's slots without a UART.
    void listeleFindsThePortsButNotTheConsole() {
        Click("Button33"); // "listele"
        auto* list = Get<QComboBox>("ComboBox5");
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->itemText(i);
        QVERIFY2(entries.contains(Usb.Device) && entries.contains(Isa.Device),
                 qPrintable(entries.join(u' ')));

        QFile active(QStringLiteral("/sys/class/tty/console/active"));
        QVERIFY(active.open(QIODevice::ReadOnly));
        const QStringList consoles =
            QString::fromLatin1(active.readAll())
                .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QVERIFY(!consoles.isEmpty());
        for (const QString& entry : entries) {
            const QString node = QFileInfo(entry).canonicalFilePath();
            for (const QString& console : consoles)
                QVERIFY2(node != QStringLiteral("/dev/") + console,
                         qPrintable(entry + QStringLiteral(" is the console")));
            for (const char* empty : {"/dev/ttyS2", "/dev/ttyS3"})
                QVERIFY2(node != QLatin1String(empty), empty);
        }

        const QString tip = list->itemData(list->findText(Usb.Device), Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(QStringLiteral("Future Technology Devices International")) &&
                     tip.contains(QStringLiteral("0403:6001")) &&
                     tip.contains(QStringLiteral("/dev/serial/by-id/usb-QEMU_QEMU_USB_SERIAL")),
                 qPrintable(tip));
        Host.Say(QStringLiteral("listele: %1 (%2), %3; console %4 not listed")
                     .arg(Usb.Device, tip.split(u'\n').join(QStringLiteral("; ")), Isa.Device,
                          consoles.join(u' ')));
    }

    // 8N1 at both rates through both drivers: the far end's rate, then 64 KiB each way.
    void dataBothWaysByteExact_data() {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("far");
        QTest::newRow("ttyUSB0 115200") << true << "115200"
                                        << "115200 8 N 1";
        QTest::newRow("ttyUSB0 921600") << true << "921600"
                                        << "921600 8 N 1";
        QTest::newRow("ttyS1 115200") << false << "115200"
                                      << "115200 8 N 1";
        // The 16550's clock (1.8432 MHz) ends at 115200. The driver refuses 921600, and the
        // port keeps what every opening sets first (9600 8E1); the log says nothing of it.
        QTest::newRow("ttyS1 921600") << false << "921600"
                                      << "9600 8 E 1";
    }
    void dataBothWaysByteExact() {
        QFETCH(bool, usb);
        QFETCH(QString, rate);
        QFETCH(QString, far);
        const TLine& line = usb ? Usb : Isa;
        const QString refused = OpenPort(line.Device, rate, QStringLiteral("8"),
                                         QStringLiteral("None"), QStringLiteral("1"));
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        const QString got = AwaitFarSettings(line.Far, far);
        const QString name = QFileInfo(line.Device).fileName();
        if (got != far) {
            Host.Say(QStringLiteral("FAIL: %1 %2 8N1: far end has %3, not %4")
                         .arg(name, rate, got, far));
            QFAIL(qPrintable(got));
        }
        const QString figure = ExchangeBulk(line, BulkSize, rate.size());
        Host.Say(QStringLiteral("%1 %2 8N1 (far end %3) %4").arg(name, rate, got, figure));
        QVERIFY2(!figure.startsWith(QStringLiteral("FAIL")), qPrintable(figure));
    }

    // Rate, size, parity and stop bits of the window's choice as the far end sees them.
    void lineSettingsReachTheFarEnd_data() {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("bits");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("far");
        // The FTDI chip knows only 7 and 8 data bits.
        QTest::newRow("ttyUSB0 9600 7E1") << true << "9600"
                                          << "7"
                                          << "Even"
                                          << "1"
                                          << "9600 7 E 1";
        QTest::newRow("ttyUSB0 57600 8O2") << true << "57600"
                                           << "8"
                                           << "Odd"
                                           << "2"
                                           << "57600 8 O 2";
        QTest::newRow("ttyUSB0 230400 7N2") << true << "230400"
                                            << "7"
                                            << "None"
                                            << "2"
                                            << "230400 7 N 2";
        QTest::newRow("ttyS1 19200 7O2") << false << "19200"
                                         << "7"
                                         << "Odd"
                                         << "2"
                                         << "19200 7 O 2";
        QTest::newRow("ttyS1 38400 6E1") << false << "38400"
                                         << "6"
                                         << "Even"
                                         << "1"
                                         << "38400 6 E 1";
        QTest::newRow("ttyS1 1200 5N1") << false << "1200"
                                        << "5"
                                        << "None"
                                        << "1"
                                        << "1200 5 N 1";
    }
    void lineSettingsReachTheFarEnd() {
        QFETCH(bool, usb);
        QFETCH(QString, rate);
        QFETCH(QString, bits);
        QFETCH(QString, parity);
        QFETCH(QString, stop);
        QFETCH(QString, far);
        const TLine& line = usb ? Usb : Isa;
        const QString refused = OpenPort(line.Device, rate, bits, parity, stop);
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        const QString got = AwaitFarSettings(line.Far, far);
        Host.Say(QStringLiteral("%1%2 %3 %4%5%6 reached the far end as \"%7\"")
                     .arg(got == far ? QString() : QStringLiteral("FAIL: "),
                          QFileInfo(line.Device).fileName(), rate, bits, parity.left(1), stop,
                          got));
        QCOMPARE(got, far);
    }

    // device_del of the open adapter closes the port with its log line; with "Yeniden
    // bağlan" on, device_add brings the same node back and the port opens again by itself,
    // with its settings, and carries data.
    void unplugClosesAndPlugReopens() {
        QCheckBox* reconnect = ReconnectBox();
        if (!reconnect->isChecked())
            W->Click(reconnect);
        const QString refused = OpenPort(Usb.Device, QStringLiteral("115200"), QStringLiteral("8"),
                                         QStringLiteral("None"), QStringLiteral("1"));
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        QCOMPARE(AwaitFarSettings(Usb.Far, QStringLiteral("115200 8 N 1")),
                 QStringLiteral("115200 8 N 1"));
        Click("Button6");

        QElapsedTimer t;
        t.start();
        QCOMPARE(Host.Ask(QStringLiteral("unplug")), QStringLiteral("ok"));
        const QString closed =
            QStringLiteral("Port kapandı: cihaz bağlantısı kesildi (%1)").arg(Usb.Device);
        QTRY_VERIFY_WITH_TIMEOUT(LogHas(closed), 15000);
        const double closeSeconds = t.elapsed() / 1000.0;
        QVERIFY(W->Enabled(QStringLiteral("Button3")));
        QVERIFY(LogHas(QStringLiteral("Yeniden bağlan: %1 bekleniyor").arg(Usb.Device)));
        Host.Say(QStringLiteral("unplug (device_del) closed %1 after %2 s: \"%3\"")
                     .arg(Usb.Device)
                     .arg(closeSeconds, 0, 'f', 1)
                     .arg(closed));

        t.restart();
        QCOMPARE(Host.Ask(QStringLiteral("plug")), QStringLiteral("ok"));
        const QString reopened = QStringLiteral("Port yeniden açıldı (%1)").arg(Usb.Device);
        QTRY_VERIFY_WITH_TIMEOUT(LogHas(reopened), 20000);
        const double reopenSeconds = t.elapsed() / 1000.0;
        QVERIFY((*W)->IsSerialPortOpen());
        const QString far = AwaitFarSettings(Usb.Far, QStringLiteral("115200 8 N 1"));
        QCOMPARE(far, QStringLiteral("115200 8 N 1"));
        const QString figure = ExchangeBulk(Usb, 4096, 7);
        Host.Say(QStringLiteral("%1reconnect after device_add %2 s (\"Yeniden bağlan\"), far end "
                                "%3, %4")
                     .arg(figure.startsWith(QStringLiteral("FAIL")) ? QStringLiteral("FAIL: ")
                                                                    : QString())
                     .arg(reopenSeconds, 0, 'f', 1)
                     .arg(far, figure));
        QVERIFY2(!figure.startsWith(QStringLiteral("FAIL")), qPrintable(figure));
        W->Click(reconnect);
    }

    // "Usb Tara" lists the keyboard, "usb ac" opens it, keys pressed through QMP arrive as
    // its 8-byte boot reports (press, then release), and device_del closes it.
    void keyboardReportsAndUnplug() {
        Click("ScanBut"); // "Usb Tara"
        QTRY_VERIFY_WITH_TIMEOUT(LogHas(QStringLiteral("1 cihaz bulundu")), 5000);
        const QStringList lines = LogText().split(u'\n');
        const QString device = lines.value(2);
        QVERIFY2(device.startsWith(QStringLiteral("0, QEMU, QEMU USB Keyboard")),
                 qPrintable(lines.join(u'|')));
        W->Type(QStringLiteral("NumberBox"), QStringLiteral("0"));
        Click("OpenBut"); // "usb ac"
        QVERIFY2((*W)->IsUSBDeviceOpen() && W->Enabled(QStringLiteral("CloseButton")),
                 qPrintable(LogText()));

        const qsizetype before = Log()->Length();
        QElapsedTimer t;
        t.start();
        QCOMPARE(Host.Ask(QStringLiteral("keys a b c")), QStringLiteral("ok"));
        // Usages 04, 05, 06 in the third byte of each press; a release is all zeros.
        const qsizetype want = 6 * 8;
        QTRY_VERIFY_WITH_TIMEOUT(Log()->Length() >= before + want, 10000);
        const double seconds = t.elapsed() / 1000.0;
        const QString reports = LogText().right(Log()->Length() - before);
        QByteArray bytes;
        for (QChar c : reports)
            bytes += char(c.unicode());
        const QByteArray expected = QByteArray::fromHex("0000040000000000"
                                                        "0000000000000000"
                                                        "0000050000000000"
                                                        "0000000000000000"
                                                        "0000060000000000"
                                                        "0000000000000000");
        const bool exact = bytes == expected;
        Host.Say(QStringLiteral("%1usb ac: \"%2\"; keys a b c as %3 reports of 8 bytes %4 in %5 s")
                     .arg(exact ? QString() : QStringLiteral("FAIL: "), device)
                     .arg(bytes.size() / 8)
                     .arg(exact ? QStringLiteral("exact") : QString::fromLatin1(bytes.toHex(' ')))
                     .arg(seconds, 0, 'f', 1));
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));

        t.restart();
        QCOMPARE(Host.Ask(QStringLiteral("unplug-kbd")), QStringLiteral("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(!(*W)->IsUSBDeviceOpen(), 10000);
        QVERIFY(!W->Enabled(QStringLiteral("CloseButton")));
        QTRY_VERIFY_WITH_TIMEOUT(LogHas(QStringLiteral("usb cihaz yok")), 5000);
        Host.Say(QStringLiteral("keyboard device_del closed it after %1 s (\"usb cihaz yok\")")
                     .arg(t.elapsed() / 1000.0, 0, 'f', 1));
    }
};

QTEST_MAIN(TestVmWindow)
#include "tst_vm_window.moc"
