// SPDX-License-Identifier: GPL-3.0-or-later
// The receive log on disk: its size limit drops the oldest part and everything that holds a
// place in the log follows; a full disk does the same; no file of it is ever seen.

#include "log/LogRows.h"
#include "log/LogStore.h"
#include "log/LogView.h"
#include "tests/support/DialogsRecorder.h"
#include "tests/support/Latin1Table.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sched.h>
#include <sys/mount.h>

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// What the log was fed, as its whole text would read without a limit.
struct TFed {
    QString text;
    qsizetype lines = 1;
};

// One chunk of a kind of traffic, numbered so that every line differs.
void Feed(TLogStore& store, TFed& fed, const QString& kind, int n) {
    if (kind == u"text lines") {
        const QByteArray line = QByteArray("line ") + QByteArray::number(n) + "\r\n";
        store.AppendBytes(line, TLogByteForm::Text(Latin1Table()));
        fed.text += QString::fromLatin1(line.chopped(2)) + u'\n';
        ++fed.lines;
    } else if (kind == u"one hex line") {
        const QByteArray bytes = QByteArray::number(n).rightJustified(8, '0');
        store.AppendBytes(bytes, TLogByteForm::Hex());
        for (char b : bytes)
            fed.text += QStringLiteral("%1 ").arg(uchar(b), 2, 16, QLatin1Char('0')).toUpper();
    } else if (kind == u"stamped utf-16, CR LF split") {
        // A time stamp of the log's own before received text; the CR and the LF of each
        // break arrive in two chunks.
        store.AppendText(QStringLiteral("[%1] ").arg(n));
        store.AppendText(QStringLiteral("ğüş %1\r").arg(n));
        store.AppendText(u"\n");
        fed.text += QStringLiteral("[%1] ğüş %2\n").arg(n).arg(n);
        ++fed.lines;
    } else { // added lines
        store.AddLine(QStringLiteral("added %1").arg(n));
        fed.text += (n == 0 ? QString() : QStringLiteral("\n")) + QStringLiteral("added %1").arg(n);
        fed.lines += n == 0 ? 0 : 1;
    }
}

// The kept text is the end of what was fed, the line numbers add up, and the counts agree.
void CheckKeptTail(const TLogStore& store, const TFed& fed) {
    const QString kept = store.Text();
    QVERIFY2(fed.text.endsWith(kept), qPrintable(kept.left(40)));
    QCOMPARE(store.FirstLineNumber() + store.LineCount(), fed.lines);
    QCOMPARE(store.Length(), kept.size() - (store.LineCount() - 1));
}

// A private mount namespace with a small tmpfs for the cache folder, so that a full disk
// is real and nobody else's.
bool MountSmallTmpfs(const QString& folder, const char* size) {
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0)
        return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const QByteArray options = QByteArray("size=") + size;
    return mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) ==
           0;
}

} // namespace

class TestLogDisk : public QObject {
    Q_OBJECT
private slots:
    void init();
    void limitDropsOldestAndKeepsTheTail_data();
    void limitDropsOldestAndKeepsTheTail();
    void chunkOverTheLimitAfterEmptyLines();
    void viewFollowsDrop();
    void searchAndSaveAfterDrop();
    void saveLosingItsLinesFails();
    void fullDiskDropsWithItsOwnLine();

private:
    QTemporaryDir FCache;
};

// The file goes to a folder of the test's own, where it must never be seen.
void TestLogDisk::init() {
    QVERIFY(FCache.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(FCache.path()));
}

void TestLogDisk::limitDropsOldestAndKeepsTheTail_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("text lines, whole lines dropped") << QStringLiteral("text lines");
    QTest::newRow("one hex line, its front dropped") << QStringLiteral("one hex line");
    QTest::newRow("stamped utf-16, CR LF split") << QStringLiteral("stamped utf-16, CR LF split");
    QTest::newRow("added lines") << QStringLiteral("added lines");
}

void TestLogDisk::limitDropsOldestAndKeepsTheTail() {
    QFETCH(QString, kind);
    TLogStore store;
    store.SetLimit(2 * kMiB);
    TFed fed;
    qsizetype drops = 0;
    for (int n = 0; store.DroppedBytes() < 5 * kMiB; ++n) {
        Feed(store, fed, kind, n);
        const TLogDrop drop = store.TakeDrop();
        if (drop.Any()) {
            ++drops;
            // A sixteenth of the limit at least: large steps, not a byte at a time.
            QVERIFY(drop.bytes >= 2 * kMiB / 16);
            QVERIFY(!drop.diskFull);
            CheckKeptTail(store, fed);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(store.StoredBytes() <= 2 * kMiB);
    }
    QVERIFY(drops >= 3);
    CheckKeptTail(store, fed);
    QVERIFY(store.StoredBytes() > kMiB);
    QCOMPARE(QDir(FCache.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
}

// Empty lines hold no bytes at all; a chunk larger than the whole limit after them still
// drops them and keeps its own tail.
void TestLogDisk::chunkOverTheLimitAfterEmptyLines() {
    TLogStore store;
    store.SetLimit(kMiB);
    for (int i = 0; i < 3; ++i)
        store.AddBytes({}, TLogByteForm::Hex());
    const QByteArray chunk(2 * kMiB, 'x');
    store.AppendBytes(chunk, TLogByteForm::Text(Latin1Table()));
    QVERIFY(store.TakeDrop().lines > 0);
    QCOMPARE(store.LineCount(), 1);
    QCOMPARE(store.Line(0), QString::fromLatin1(chunk));
}

// The top of the view and the selection stay on the text they showed; the view says once
// how much went.
void TestLogDisk::viewFollowsDrop() {
    TLogView view;
    view.resize(400, 300);
    view.SetLimit(kMiB);
    QSignalSpy dropped(&view, &TLogView::OldestDropped);
    QString kept;
    int n = 0;
    for (; view.Store().DroppedBytes() == 0 && n < 200000; ++n)
        view.AddLine(QStringLiteral("satir %1").arg(n));
    QCOMPARE(dropped.size(), 1);
    QVERIFY(dropped.front().at(0).toLongLong() >= kMiB / 16);
    QCOMPARE(dropped.front().at(1).toBool(), false);
    // Select a line near the end and scroll it into sight, then drop more.
    const qsizetype line = view.LineCount() - 10;
    const QString chosen = view.Line(line);
    view.Find(chosen, true, Qt::CaseSensitive);
    QTRY_VERIFY(!view.IsSearching());
    QCOMPARE(view.SelectedText(), chosen);
    const QString topText = view.Line(view.FirstVisibleLine());
    for (const qint64 before = view.Store().DroppedBytes(); view.Store().DroppedBytes() == before;
         ++n)
        view.AppendText(QStringLiteral("x"));
    QCOMPARE(dropped.size(), 2);
    QCOMPARE(view.SelectedText(), chosen);
    QCOMPARE(view.Line(view.FirstVisibleLine()), topText);
    // The rows kept through the drop are those a fresh count finds.
    TLogRows fresh(view.Store());
    fresh.SetColumns(view.Columns());
    fresh.Sync();
    QCOMPARE(view.RowCount(), fresh.Count());
}

void TestLogDisk::searchAndSaveAfterDrop() {
    TLogView view;
    view.SetLimit(kMiB);
    int n = 0;
    for (; view.Store().DroppedBytes() < 3 * kMiB; ++n)
        view.AppendBytes(QByteArray("kayit ") + QByteArray::number(n) + "\n",
                         TLogByteForm::Text(Latin1Table()));
    const QString first = view.Line(0);
    QVERIFY(first.startsWith(u"kayit "));
    // Line numbers have no leading zeros: "kayit 0" was only ever the first line.
    QSignalSpy found(&view, &TLogView::FindFinished);
    view.Find(QStringLiteral("kayit 0"), true, Qt::CaseSensitive);
    QTRY_COMPARE(found.size(), 1);
    QCOMPARE(found.last().front().toBool(), false);
    view.Find(first, true, Qt::CaseSensitive);
    QTRY_COMPARE(found.size(), 2);
    QCOMPARE(found.last().front().toBool(), true);
    QCOMPARE(view.SelectedText(), first);

    const QString path = FCache.filePath(QStringLiteral("saved.txt"));
    view.AskSaveFile = [path] { return path; };
    QSignalSpy saved(&view, &TLogView::SaveFinished);
    view.SaveAs();
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 20000);
    QCOMPARE(saved.front().front().toBool(), true);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), view.Text());
}

// A save that has not yet written the lines a drop takes cannot be whole: it fails with a
// message and leaves no file.
void TestLogDisk::saveLosingItsLinesFails() {
    TDialogsRecorder dialogs;
    TLogView view;
    view.SetLimit(16 * kMiB);
    for (int n = 0; view.Store().StoredBytes() < 12 * kMiB; ++n)
        view.AddLine(QStringLiteral("satir %1").arg(n));
    const QString path = FCache.filePath(QStringLiteral("lost.txt"));
    view.AskSaveFile = [path] { return path; };
    QSignalSpy saved(&view, &TLogView::SaveFinished);
    view.SaveAs();
    if (saved.size() == 1)
        QSKIP("the save ended within its first slice");
    // One long line: the drop it makes takes half the log at once.
    view.AddLine(QString(6 * kMiB, u'y'));
    QVERIFY(view.Store().DroppedBytes() >= 8 * kMiB);
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(saved.front().front().toBool(), false);
    QCOMPARE(dialogs.Messages.size(), 1);
    QVERIFY(!QFile::exists(path));
}

// The disk fills long before the limit: the oldest part goes, the log says it was the
// disk, and appending goes on, with no signal and no file left to see.
void TestLogDisk::fullDiskDropsWithItsOwnLine() {
    if (!MountSmallTmpfs(FCache.path(), "4m"))
        QSKIP("needs root and a mount namespace of its own for a small tmpfs");
    TLogStore store;
    store.SetLimit(8 * kMiB);
    TFed fed;
    qsizetype diskDrops = 0;
    for (int n = 0; n < 400000; ++n) {
        Feed(store, fed, QStringLiteral("text lines"), n);
        const TLogDrop drop = store.TakeDrop();
        diskDrops += drop.diskFull ? 1 : 0;
    }
    QVERIFY(diskDrops >= 2);
    CheckKeptTail(store, fed);
    QVERIFY(store.StoredBytes() < 5 * kMiB);
    QCOMPARE(QDir(FCache.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
    store.Clear();
    umount2(QFile::encodeName(FCache.path()).constData(), MNT_DETACH);
}

QTEST_MAIN(TestLogDisk)
#include "tst_logdisk.moc"
