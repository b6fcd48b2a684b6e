// SPDX-License-Identifier: GPL-3.0-or-later
// DTR and RTS as the port allows them, "Reset" from the DTR box's context menu, and
// reconnect's lines stamped like received data, driven in the real window.

#include "serial/NodeWatcher.h"
#include "tests/support/FakePort.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"
#include "window/ExtModemLines.h"
#include "window/ExtReconnect.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QRegularExpression>

namespace {

const QString Dtr = QStringLiteral("CheckBoxDTR");
const QString Rts = QStringLiteral("CheckBoxRTS");
const QString NoLines = QStringLiteral("DTR/RTS: bu port modem hatlarını desteklemiyor (%1)");

QCheckBox* Box(const TWindowFixture& w, const QString& name) {
    return w.Child<QCheckBox>(name);
}
void Tick(const TWindowFixture& w, const QString& name, bool on) {
    if (Box(w, name)->isChecked() != on)
        w.Click(Box(w, name));
}
qsizetype CountLines(const TWindowFixture& w, const QString& line) {
    return w.LogLines().count(line);
}

// Right-clicks the DTR box and picks the first entry whose text starts with entry.
void ChooseResetMenu(const TWindowFixture& w, const QString& entry) {
    QCheckBox* box = Box(w, Dtr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, box->rect().center(),
                            box->mapToGlobal(box->rect().center()));
    QCoreApplication::sendEvent(box, &event);
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QAction* chosen = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text().startsWith(entry)) {
            chosen = a;
            break;
        }
    }
    QVERIFY2(chosen, qPrintable(entry));
    QVERIFY(chosen->isEnabled());
    chosen->trigger();
    menu->close();
}
QString ResetMenuText(const TWindowFixture& w, int index) {
    QCheckBox* box = Box(w, Dtr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, box->rect().center(),
                            box->mapToGlobal(box->rect().center()));
    QCoreApplication::sendEvent(box, &event);
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return {};
    QAction* a = menu->actions().value(index);
    const QString text =
        a ? a->text() + (a->isChecked() ? QStringLiteral(" [x]") : QString()) : QString();
    menu->close();
    return text;
}

// Settings.ini with these [Ekler] lines, laid down before the window starts.
std::function<void(const QString&)> Ekler(const QByteArray& lines) {
    return [lines](const QString& dir) {
        QFile file(dir + QStringLiteral("/Settings.ini"));
        if (file.open(QIODevice::WriteOnly))
            file.write("[Ekler]\n" + lines);
    };
}

} // namespace

class TestModemLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A box ticked before or after opening a port without modem lines unticks with one line
    // per opening and sets nothing; the choice itself is kept in the box while no port is
    // open, in Settings.ini, and for the next port that has the lines.
    void portWithoutModemLinesRefusesAndKeepsTheChoice() {
        TFakePort port;
        port.Line->SetHasModemLines(false);
        TWindowFixture w;
        Tick(w, Dtr, true);
        QVERIFY(port.Open(w));
        QVERIFY(!Box(w, Dtr)->isChecked());
        QVERIFY(!port.Line->Dtr());
        const QString line = NoLines.arg(TFakePort::Path());
        QCOMPARE(CountLines(w, line), 1);
        Tick(w, Rts, true);
        QVERIFY(!Box(w, Rts)->isChecked() && !port.Line->Rts());
        Tick(w, Dtr, true);
        QVERIFY(!Box(w, Dtr)->isChecked() && !port.Line->Dtr());
        QCOMPARE(CountLines(w, line), 1);
        QVERIFY(w.Dialogs.Messages.isEmpty() && w.Dialogs.Errors.isEmpty());

        w.Click(QStringLiteral("Button2")); // "Kaydet"
        const QByteArray file = FileBytes(w.Dir.filePath(QStringLiteral("Settings.ini")));
        QVERIFY2(file.contains("DTR=1") && file.contains("RTS=1"), file.constData());
        w.CloseSerialPort();
        QVERIFY(Box(w, Dtr)->isChecked() && Box(w, Rts)->isChecked());

        w.Click(QStringLiteral("Button3")); // a new opening says it again
        QTRY_COMPARE(CountLines(w, line), 2);
        w.CloseSerialPort();

        port.Line->SetHasModemLines(true);
        w.Click(QStringLiteral("Button3"));
        QTRY_VERIFY(w->IsSerialPortOpen());
        QVERIFY(Box(w, Dtr)->isChecked() && port.Line->Dtr() && port.Line->Rts());
        QCOMPARE(CountLines(w, line), 2);
        // Unticking is always obeyed and is the new choice.
        Tick(w, Dtr, false);
        QVERIFY(!port.Line->Dtr());
        w.CloseSerialPort();
        QVERIFY(!Box(w, Dtr)->isChecked());
    }

    // "Reset" drops DTR and, when chosen, RTS for the set time, then restores what the
    // boxes say; the window is not held meanwhile. The time and the RTS choice come from
    // [Ekler] and are kept there.
    void resetDropsAndRestoresTheLines_data() {
        QTest::addColumn<bool>("withRts");
        QTest::newRow("DTR") << false;
        QTest::newRow("DTR ve RTS") << true;
    }
    void resetDropsAndRestoresTheLines() {
        QFETCH(bool, withRts);
        TFakePort port;
        TWindowFixture w(Ekler(withRts ? "ResetMs=150\nResetRts=1\n" : "ResetMs=150\n"));
        QCOMPARE(ResetMenuText(w, 1), QStringLiteral("Reset süresi… (150 ms)"));
        QCOMPARE(ResetMenuText(w, 2), withRts ? QStringLiteral("RTS ile birlikte [x]")
                                              : QStringLiteral("RTS ile birlikte"));
        Tick(w, Dtr, true);
        Tick(w, Rts, true);
        QVERIFY(port.Open(w));
        QVERIFY(port.Line->Dtr() && port.Line->Rts());

        QElapsedTimer clock;
        clock.start();
        ChooseResetMenu(w, QStringLiteral("Reset"));
        QVERIFY(!port.Line->Dtr());
        QCOMPARE(port.Line->Rts(), !withRts);
        QVERIFY(w->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(port.Line->Dtr(), 5000);
        QVERIFY2(clock.elapsed() >= 140, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(port.Line->Rts());
        QVERIFY(w.Dialogs.Messages.isEmpty() && w.Dialogs.Errors.isEmpty());
        w.CloseSerialPort();
    }

    // The time is asked through the input box; anything but a whole number of 10 to 2,000
    // ms is refused with a message and changes nothing; the choice reaches Settings.ini.
    void resetTimeIsAskedAndChecked() {
        TWindowFixture w;
        QCOMPARE(ResetMenuText(w, 1), QStringLiteral("Reset süresi… (100 ms)"));
        for (const char* refused : {"9", "2001", "abc", "", "-50", "1.5"}) {
            w.Dialogs.Answers.push_back(QString::fromLatin1(refused));
            ChooseResetMenu(w, QStringLiteral("Reset süresi"));
            QVERIFY2(w.Dialogs.Messages.size() == 1, refused);
            QVERIFY(w.Dialogs.Messages.takeFirst().contains(QStringLiteral("10 ile 2000 ms")));
        }
        w.Dialogs.Answers.push_back(std::nullopt); // cancelled
        ChooseResetMenu(w, QStringLiteral("Reset süresi"));
        for (const char* taken : {"10", "2000", " 250 "}) {
            w.Dialogs.Answers.push_back(QString::fromLatin1(taken));
            ChooseResetMenu(w, QStringLiteral("Reset süresi"));
        }
        QVERIFY(w.Dialogs.Messages.isEmpty());
        QVERIFY(w.Dialogs.Queries.first().endsWith(QStringLiteral("|100")));
        QVERIFY(w.Dialogs.Queries.last().endsWith(QStringLiteral("|2000")));
        QCOMPARE(ResetMenuText(w, 1), QStringLiteral("Reset süresi… (250 ms)"));
        ChooseResetMenu(w, QStringLiteral("RTS ile birlikte"));
        w.Click(QStringLiteral("Button2"));
        const QByteArray file = FileBytes(w.Dir.filePath(QStringLiteral("Settings.ini")));
        QVERIFY2(file.contains("ResetMs=250") && file.contains("ResetRts=1"), file.constData());
    }

    // Without an open port, or on one without modem lines, "Reset" says why.
    void resetRefused() {
        TFakePort port;
        TWindowFixture w;
        ChooseResetMenu(w, QStringLiteral("Reset"));
        QCOMPARE(w.LastLogLine(), QStringLiteral("Reset yapılamadı: port açık değil"));
        port.Line->SetHasModemLines(false);
        QVERIFY(port.Open(w));
        ChooseResetMenu(w, QStringLiteral("Reset"));
        QCOMPARE(w.LastLogLine(),
                 QStringLiteral("Reset yapılamadı: bu port modem hatlarını desteklemiyor (%1)")
                     .arg(TFakePort::Path()));
        QVERIFY(w.Dialogs.Messages.isEmpty() && w.Dialogs.Errors.isEmpty());
        w.CloseSerialPort();
    }

    // With "Zaman" on, reconnect's lines carry the time stamp received data has.
    void reconnectLinesAreStamped() {
        TWindowFixture w(Ekler("Zaman=1\nYenidenBaglan=1\n"));
        w->findChild<TReconnect*>()->Watcher()->StayedMs = 60000;
        TTempDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyUSB7"));
        auto pty = std::make_unique<TPtyPair>();
        QFile::link(pty->SlavePath(), link);
        QVERIFY(w.OpenSerialPort(link));
        pty->CloseMaster();
        QFile::remove(link);
        QTRY_VERIFY(!w->IsSerialPortOpen());
        const QString stamp = QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ");
        const QRegularExpression waiting(stamp + QStringLiteral("Yeniden bağlan: ") +
                                         QRegularExpression::escape(link) +
                                         QStringLiteral(" bekleniyor$"));
        QVERIFY2(waiting.match(w.LastLogLine()).hasMatch(), qPrintable(w.LastLogLine()));
        pty = std::make_unique<TPtyPair>();
        QFile::link(pty->SlavePath(), link);
        QTRY_VERIFY(w->IsSerialPortOpen());
        const QRegularExpression reopened(stamp + QStringLiteral("Port yeniden açıldı \\(") +
                                          QRegularExpression::escape(link) +
                                          QStringLiteral("\\)$"));
        QVERIFY2(reopened.match(w.LastLogLine()).hasMatch(), qPrintable(w.LastLogLine()));
        w.CloseSerialPort();
    }
};

QTEST_MAIN(TestModemLines)
#include "tst_modemlines.moc"
