// SPDX-License-Identifier: GPL-3.0-or-later
// "Dosya Gönder…" in the real window: a file streamed whole to a pty and to a TCP peer, the
// pause after each line or block, a cancel and an unplugged line mid-way that say how far
// it got, the one log line that stands for the file's bytes, refusals, and the dialog's
// choices kept in Settings.ini.

#include "hid/fake/FakeHid.h"
#include "hid/fake/HidFixture.h"
#include "net/NetComponents.h"
#include "tests/support/FakePort.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Loopback.h"
#include "tests/support/PtyPair.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowPort.h"
#include "window/ExtFileSend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr qint64 MiB = 1024 * 1024;

QByteArray RandomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(1818);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// The file laid into the window's folder; its path.
QString LayFile(const TWindowFixture& w, const QString& name, const QByteArray& bytes) {
    TWindowFixture::WriteFile(w.Dir.path(), name, bytes);
    return QDir(w.Dir.path()).filePath(name);
}

TFileSend* Feature(const TWindowFixture& w) {
    return w->findChild<TFileSend*>();
}

// Ctrl+Shift+D, then the dialog filled in and "Gönder" pressed as a user does. mode is the
// object name of its radio button; pause and block size are set when given.
void SendFile(const TWindowFixture& w, const QString& path, const QString& mode, int pauseMs = -1,
              int blockSize = -1) {
    // The keys come back to the main window once an earlier send's progress window is gone;
    // on a slow run that takes a few turns of the event loop.
    QTRY_VERIFY(QApplication::activeWindow() == w.Form.get());
    QTest::keyClick(w.Form.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    TFileSendDialog* dialog = Feature(w)->Dialog();
    QVERIFY(dialog && dialog->isVisible());
    TWindowFixture::TypeInto(dialog->findChild<QLineEdit*>(QStringLiteral("DosyaYolu")), path);
    TWindowFixture::ClickOn(dialog->findChild<QAbstractButton*>(mode));
    if (pauseMs >= 0)
        dialog->findChild<QSpinBox*>(QStringLiteral("BeklemeMs"))->setValue(pauseMs);
    if (blockSize >= 0)
        dialog->findChild<QSpinBox*>(QStringLiteral("BlokBayt"))->setValue(blockSize);
    TWindowFixture::ClickOn(dialog->findChild<QAbstractButton*>(QStringLiteral("Gonder")));
}

// The count of bytes a "gönderimi ... N / M bayt gönderildi" line states; -1 when no line
// starts so.
qint64 StatedCount(const TWindowFixture& w, const QString& start) {
    static const QRegularExpression count(QStringLiteral("(\\d+) / (\\d+) bayt gönderildi"));
    for (const QString& line : w.LogLines())
        if (line.startsWith(start))
            if (const auto m = count.match(line); m.hasMatch())
                return m.captured(1).toLongLong();
    return -1;
}

bool LogHasLineStarting(const TWindowFixture& w, const QString& start) {
    const QStringList lines = w.LogLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return line.startsWith(start); });
}

// Waits until the progress shows some of the file gone.
bool SomeSent(const TWindowFixture& w) {
    return QTest::qWaitFor(
        [&] {
            const TFileSendProgress* progress = Feature(w)->Progress();
            auto* bar = progress ? progress->findChild<QProgressBar*>() : nullptr;
            return bar && bar->value() > 0;
        },
        10000);
}

} // namespace

class TestFileSend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholeFileReachesPtyWithOneLogLine();
    void enterInThePathSends();
    void wholeFileReachesTcpPeer();
    void udpGetsTheFileInWholeDatagrams();
    void usbGetsTheFileInReportsAndStopsAtARefusedOne();
    void pauseFollowsEachLineOrBlock_data();
    void pauseFollowsEachLineOrBlock();
    void escapeCancelsAndStatesWhatTheDeviceGets();
    void unplugStopsWithTheCountSent();
    void refusedWithoutAStreamTransport_data();
    void refusedWithoutAStreamTransport();
    void choicesKeptInTheirOwnSection();
};

// 1 MiB of random bytes arrive byte for byte. With "Giden" on, the log gets one line for
// the file, not a megabyte of hex.
void TestFileSend::wholeFileReachesPtyWithOneLogLine() {
    TWindowFixture w;
    TPtyPair pty;
    w.Choose(QStringLiteral("ComboBox1"), QStringLiteral("921600"));
    QVERIFY(OpenPortOnPty(w, pty));
    w.Click(w.Child<QAbstractButton>(QStringLiteral("CheckBoxGiden")));
    const QByteArray file = RandomBytes(MiB);
    const qsizetype linesBefore = w.Log()->LineCount();

    SendFile(w, LayFile(w, QStringLiteral("veri.bin"), file), QStringLiteral("KipHam"));
    const QByteArray got = ReadServingEvents(pty, file.size(), 60000);
    QCOMPARE(got.size(), file.size());
    QCOMPARE(Sha256(got), Sha256(file));
    QTRY_VERIFY_WITH_TIMEOUT(!Feature(w)->Sending(), 10000);
    QVERIFY(!Feature(w)->Progress());
    QCOMPARE(w.LogLines().mid(linesBefore),
             (QStringList{QStringLiteral("> Dosya: veri.bin (1048576 bayt)"),
                          QStringLiteral("Dosya gönderildi: veri.bin (1048576 bayt)")}));
}

// A path typed and Enter pressed sends, as "Gönder" does; it does not open the browser.
void TestFileSend::enterInThePathSends() {
    TWindowFixture w;
    TPtyPair pty;
    QVERIFY(OpenPortOnPty(w, pty));
    const QByteArray file = RandomBytes(4096);
    QTest::keyClick(w.Form.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    TFileSendDialog* dialog = Feature(w)->Dialog();
    QVERIFY(dialog && dialog->isVisible());
    auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("DosyaYolu"));
    TWindowFixture::TypeInto(path, LayFile(w, QStringLiteral("kisa.bin"), file));
    QTest::keyClick(path, Qt::Key_Return);
    QCOMPARE(Sha256(ReadServingEvents(pty, file.size(), 10000)), Sha256(file));
    QTRY_VERIFY_WITH_TIMEOUT(!Feature(w)->Sending(), 10000);
    QVERIFY(w.Dialogs.Queries.isEmpty());
}

// The socket path: a peer that reads slowly gets it all; the window never holds more than
// its bound meanwhile.
void TestFileSend::wholeFileReachesTcpPeer() {
    TWindowFixture w;
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    w.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1"));
    w.Type(QStringLiteral("Editport"), QString::number(server.serverPort()));
    w.SetChecked(QStringLiteral("CheckBoxTcpClient"), true);
    QVERIFY(server.waitForNewConnection(LoopbackWaitMs));
    QTcpSocket* peer = server.nextPendingConnection();
    QTRY_VERIFY_WITH_TIMEOUT(!w->IsTcpClientIdle() && LogHasLineStarting(w, "bağlandı"),
                             LoopbackWaitMs);
    const QByteArray file = RandomBytes(4 * MiB);

    SendFile(w, LayFile(w, QStringLiteral("veri.bin"), file), QStringLiteral("KipBlok"), 0, 100000);
    QByteArray got;
    qint64 mostHeld = 0;
    QTRY_VERIFY_WITH_TIMEOUT((mostHeld = std::max(mostHeld, w->OutputQueues().Client),
                              got += peer->readAll(), got.size() == file.size()),
                             60000);
    QCOMPARE(Sha256(got), Sha256(file));
    QVERIFY2(mostHeld <= 256 * 1024, QByteArray::number(mostHeld));
    QTRY_VERIFY(LogHasLineStarting(w, QStringLiteral("Dosya gönderildi: veri.bin (4194304")));
}

// The UDP endpoint talks to the port it is bound to: on 127.0.0.1 it gets the file back,
// in datagrams no larger than an Ethernet frame carries.
void TestFileSend::udpGetsTheFileInWholeDatagrams() {
    TWindowFixture w;
    w.Choose(QStringLiteral("ComboBox5"), QStringLiteral("Udp"));
    w.Type(QStringLiteral("EditIP"), QStringLiteral("127.0.0.1"));
    w.Type(QStringLiteral("Editport"), QString::number(FreeUdpPort()));
    w.Click(QStringLiteral("Button3"));
    QSignalSpy arrived(w.Get<TUdpEndpoint>(QStringLiteral("IdUDPServer1")),
                       &TUdpEndpoint::DatagramReceived);
    const QByteArray file = RandomBytes(20000);

    SendFile(w, LayFile(w, QStringLiteral("veri.bin"), file), QStringLiteral("KipHam"));
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got =
                                  [&] {
                                      QByteArray all;
                                      for (const QList<QVariant>& datagram : arrived) {
                                          const QByteArray bytes = datagram.first().toByteArray();
                                          if (bytes.size() > 1472)
                                              return QByteArray("too large");
                                          all += bytes;
                                      }
                                      return all;
                                  }())
                                     .size() >= file.size(),
                             LoopbackWaitMs);
    QCOMPARE(Sha256(got), Sha256(file));
}

// Every report carries 64 bytes of the file, the last one padded. A report the device
// refuses ends the send there, with a line, rather than leaving a hole in the stream.
void TestFileSend::usbGetsTheFileInReportsAndStopsAtARefusedOne() {
    FakeHid::Reset();
    THidFixture hid;
    hid.AddAll({THidFixtureDevice()});
    TWindowFixture w;
    w.Click(QStringLiteral("ScanBut"));
    w.Type(QStringLiteral("NumberBox"), QStringLiteral("0"));
    w.Click(QStringLiteral("OpenBut"));
    QVERIFY(w->IsUSBDeviceOpen());
    const QByteArray file = RandomBytes(3000);
    const QString path = LayFile(w, QStringLiteral("veri.bin"), file);

    SendFile(w, path, QStringLiteral("KipHam"));
    QTRY_VERIFY(!Feature(w)->Sending());
    QCOMPARE(FakeHid::WrittenData(), file + QByteArray(3008 - 3000, '\0'));

    const size_t before = FakeHid::WrittenReports().size();
    FakeHid::QueueWriteResults({64, 64, 0});
    SendFile(w, path, QStringLiteral("KipHam"));
    QTRY_VERIFY(!Feature(w)->Sending());
    QCOMPARE(FakeHid::WrittenReports().size(), before + 3);
    QVERIFY2(LogHasLineStarting(w, QStringLiteral("Dosya gönderimi durdu, Usb 0 yazılamadı "
                                                  "(cihaz raporu almadı): 128 / 3000 bayt")),
             qPrintable(w.LogLines().join(u'\n')));
}

// The pause comes after each line or block but the last: the send cannot end sooner.
void TestFileSend::pauseFollowsEachLineOrBlock_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("pauses");
    QTest::newRow("lines") << "KipSatir" << -1 << QByteArray("bir\niki\r\nüç") << 2;
    QTest::newRow("blocks") << "KipBlok" << 4 << QByteArray("0123456789") << 2;
}

void TestFileSend::pauseFollowsEachLineOrBlock() {
    QFETCH(QString, mode);
    QFETCH(int, blockSize);
    QFETCH(QByteArray, file);
    QFETCH(int, pauses);
    constexpr int PauseMs = 150;
    TWindowFixture w;
    TPtyPair pty;
    QVERIFY(OpenPortOnPty(w, pty));
    QElapsedTimer clock;
    clock.start();
    SendFile(w, LayFile(w, QStringLiteral("satirlar.txt"), file), mode, PauseMs, blockSize);
    QCOMPARE(ReadServingEvents(pty, file.size(), 10000), file);
    QTRY_VERIFY_WITH_TIMEOUT(!Feature(w)->Sending(), 10000);
    QVERIFY2(clock.elapsed() >= pauses * PauseMs, QByteArray::number(clock.elapsed()));
}

// Escape on the progress window ends the send; the count it states is exactly what reaches
// the device, a prefix of the file (what the port already held still goes out).
void TestFileSend::escapeCancelsAndStatesWhatTheDeviceGets() {
    TWindowFixture w;
    TPtyPair pty;
    QVERIFY(OpenPortOnPty(w, pty));
    const QByteArray file = RandomBytes(4 * MiB);
    // The device reads nothing yet: the send stalls part of the way, with bytes in the
    // port's queue, which a cancel cannot call back.
    SendFile(w, LayFile(w, QStringLiteral("buyuk.bin"), file), QStringLiteral("KipHam"));
    QTRY_VERIFY_WITH_TIMEOUT(w->OutputQueues().Serial > 0, 10000);
    QTest::keyClick(Feature(w)->Progress(), Qt::Key_Escape);
    QTRY_VERIFY(!Feature(w)->Sending());
    QVERIFY(!Feature(w)->Progress());

    const qint64 stated = StatedCount(w, QStringLiteral("Dosya gönderimi iptal edildi: "));
    QVERIFY2(stated > 0 && stated < file.size(), QByteArray::number(stated));
    QByteArray got = ReadServingEvents(pty, stated, 10000);
    got += pty.ReadAvailable(std::chrono::milliseconds(200));
    QCOMPARE(got.size(), stated);
    QCOMPARE(Sha256(got), Sha256(QByteArrayView(file).first(stated)));
}

// An adapter unplugged mid-way ends the send with a line that says how far it got.
void TestFileSend::unplugStopsWithTheCountSent() {
    TWindowFixture w;
    TFakePort port;
    QVERIFY(port.Open(w));
    const QByteArray file = RandomBytes(8 * MiB);
    SendFile(w, LayFile(w, QStringLiteral("buyuk.bin"), file), QStringLiteral("KipHam"));
    QVERIFY(SomeSent(w));
    port.Line->Unplug();
    QTRY_VERIFY(!Feature(w)->Sending());
    QVERIFY(!Feature(w)->Progress());
    const qint64 stated =
        StatedCount(w, QStringLiteral("Dosya gönderimi durdu, /dev/fake0 kapandı: "));
    QVERIFY2(stated > 0 && stated < file.size(), qPrintable(w.LogLines().join(u'\n')));
}

void TestFileSend::refusedWithoutAStreamTransport_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing open") << QString()
                                  << "Dosya gönderilemez: Portu, tcp, usb  ya da udp'yi Aç";
    QTest::newRow("HTTP answers requests")
        << "CheckBoxHttpRequest"
        << "Dosya gönderilemez: HTTP isteği ve idtcp her isteğe bir yanıt bekler; dosya seri "
           "port, Tcp, Udp ya da Usb ile gönderilir";
}

// Asked from the log's context menu: a message box says why, and no dialog opens.
void TestFileSend::refusedWithoutAStreamTransport() {
    QFETCH(QString, box);
    TWindowFixture w;
    if (!box.isEmpty())
        w.SetChecked(box, true);
    QAction* entry =
        w.ContextMenuEntry(QStringLiteral("Memo1"), QStringLiteral("ActionDosyaGonder"));
    QVERIFY(entry);
    entry->trigger();
    QTEST(w.Dialogs.Messages.value(0), "message");
    QVERIFY(!Feature(w)->Dialog());
}

// Untouched, Settings.ini has no section of the feature; once a file was sent, the choices
// are kept in [DosyaGonder] and the next start's dialog offers them again.
void TestFileSend::choicesKeptInTheirOwnSection() {
    QString settings;
    QString path;
    {
        TWindowFixture w;
        TPtyPair pty;
        QVERIFY(OpenPortOnPty(w, pty));
        w.Click(QStringLiteral("Button2"));
        QVERIFY(!FileBytes(QDir(w.Dir.path()).filePath("Settings.ini")).contains("DosyaGonder"));
        path = LayFile(w, QStringLiteral("a.txt"), "abc");
        SendFile(w, path, QStringLiteral("KipBlok"), 25, 2);
        QTRY_VERIFY(!Feature(w)->Sending());
        w.Click(QStringLiteral("Button2"));
        settings = QString::fromUtf8(FileBytes(QDir(w.Dir.path()).filePath("Settings.ini")));
    }
    for (const QString& line :
         {QStringLiteral("[DosyaGonder]"), QStringLiteral("Dosya=") + path,
          QStringLiteral("Kip=blok"), QStringLiteral("BeklemeMs=25"), QStringLiteral("BlokBayt=2")})
        QVERIFY2(settings.contains(line), qPrintable(settings));
    TWindowFixture again([&](const QString& dir) {
        TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"), settings.toUtf8());
    });
    TPtyPair pty;
    QVERIFY(OpenPortOnPty(again, pty));
    QTest::keyClick(again.Form.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    const TFileSendChoice offered = Feature(again)->Dialog()->Choice();
    QCOMPARE(offered.Path, path);
    QCOMPARE(offered.Plan.Mode, TFileSendMode::Blocks);
    QCOMPARE(offered.Plan.PauseMs, 25);
    QCOMPARE(offered.Plan.BlockSize, 2);
}

QTEST_MAIN(TestFileSend)
#include "tst_filesend.moc"
