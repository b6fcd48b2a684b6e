// SPDX-License-Identifier: GPL-3.0-or-later
// "Günlük sınırı…" in the real window: the limit asked for, kept in [Ekler], and the log's
// line when its oldest part goes.

#include "log/LogView.h"
#include "tests/support/DialogsRecorder.h"
#include "tests/support/FakePort.h"
#include "tests/support/FileBytes.h"
#include "tests/support/WindowFixture.h"
#include "window/ExtCapture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// Picks the entry from the log's context menu as the user does.
bool ChooseLimitEntry(const TWindowFixture& w) {
    QAction* entry =
        w.ContextMenuEntry(QStringLiteral("Memo1"), QStringLiteral("ActionGunlukSiniri"));
    if (entry)
        entry->trigger();
    return entry != nullptr;
}

} // namespace

class TestLogLimit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(FCache.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(FCache.path()));
    }

    // The limit chosen in the menu holds: received data past it drops the oldest part with
    // one line that says how much, data goes on below it, and "Kaydet" keeps the choice.
    void limitFromMenuDropsWithALine() {
        TWindowFixture w;
        TDialogsRecorder& dialogs = w.Dialogs;
        dialogs.Answers.push_back(QStringLiteral("abc"));
        dialogs.Answers.push_back(QStringLiteral("4"));
        QVERIFY(ChooseLimitEntry(w));
        QVERIFY(w.LastLogLine().startsWith(QStringLiteral("LogSiniri=abc kullanılamaz")));
        QVERIFY(ChooseLimitEntry(w));
        QCOMPARE(dialogs.Queries.size(), 2);
        QCOMPARE(w.Log()->Store().Limit(), 4 * kMiB);

        TFakePort port;
        w.SetChecked(QStringLiteral("CheckBoxAlmaHexString"), true); // as text
        QVERIFY(port.Open(w));
        QByteArray chunk;
        for (int i = 0; i < 1000; ++i)
            chunk += "veri satiri " + QByteArray::number(i) + "\r\n";
        for (int i = 0; i < 400 && w.Log()->Store().DroppedBytes() == 0; ++i)
            QVERIFY(port.Receive(w, chunk));
        QVERIFY(w.Log()->Store().DroppedBytes() > 0);
        const QStringList lines = w.LogLines();
        const QRegularExpression dropLine(
            QStringLiteral("^Günlük sınırı aşıldı: en eski \\d+ (KiB|MiB) atıldı$"));
        QCOMPARE(lines.filter(dropLine).size(), 1);
        QVERIFY(port.Receive(w, "sonra\r\n"));
        QVERIFY(w.LogLines().contains(QStringLiteral("sonra")));
        QVERIFY(w.Log()->Store().StoredBytes() <= 4 * kMiB);

        w.Press(QStringLiteral("Button2"), Qt::Key_Space); // "Kaydet"
        QVERIFY(FileBytes(w.Dir.filePath(QStringLiteral("Settings.ini"))).contains("LogSiniri=4"));
        w.CloseSerialPort();
    }

    // A text capture goes on across a drop: what the append that made room showed is
    // captured whole, as everything before and after it.
    void textCaptureGoesOnAcrossADrop() {
        TWindowFixture w;
        w.Dialogs.Answers.push_back(QStringLiteral("4"));
        QVERIFY(ChooseLimitEntry(w));
        TFakePort port;
        w.SetChecked(QStringLiteral("CheckBoxAlmaHexString"), true);
        QVERIFY(port.Open(w));
        w.Child<QAction>(QStringLiteral("ActionKayitMetin"))->trigger();
        const QString file = w.Dir.filePath(QStringLiteral("metin.log"));
        auto* capture = w->findChild<TCapture*>();
        capture->AskFile = [file] { return file; };
        w.Press(w.Child<QWidget>(QStringLiteral("ButtonKayit")), Qt::Key_Space);
        QVERIFY(capture->File().Running());

        QStringList sent;
        for (int chunk = 0; chunk < 400 && w.Log()->Store().DroppedBytes() == 0; ++chunk) {
            QByteArray bytes;
            for (int i = 0; i < 1000; ++i) {
                sent << QStringLiteral("satir %1.%2").arg(chunk).arg(i);
                bytes += sent.last().toLatin1() + "\r\n";
            }
            QVERIFY(port.Receive(w, bytes));
        }
        QVERIFY(w.Log()->Store().DroppedBytes() > 0);
        sent << QStringLiteral("sonra");
        QVERIFY(port.Receive(w, "sonra\r\n"));
        w.Press(w.Child<QWidget>(QStringLiteral("ButtonKayit")), Qt::Key_Space);
        QTRY_VERIFY(!capture->File().Running());

        QStringList captured = QString::fromUtf8(FileBytes(file)).split(QLatin1Char('\n'));
        captured.removeIf([](const QString& line) {
            return line.isEmpty() || line.startsWith(QStringLiteral("Günlük sınırı aşıldı"));
        });
        QCOMPARE(captured.size(), sent.size());
        QCOMPARE(captured, sent);
        w.CloseSerialPort();
    }

private:
    QTemporaryDir FCache;
};

QTEST_MAIN(TestLogLimit)
#include "tst_loglimit.moc"
