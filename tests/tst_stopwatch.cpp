// SPDX-License-Identifier: GPL-3.0-or-later
// The response-time stopwatch, driven by a counter the test moves by hand.

#include "window/UnitStopWatch.h"

#include <QTest>
#include <limits>
#include <memory>

namespace {

// A counter whose reading the test sets.
struct TManualCounter {
    // Held through a shared pointer so that each counter built by With keeps reading the value Set
    // writes, even if this struct is gone first.
    std::shared_ptr<int64_t> Now = std::make_shared<int64_t>(0);

    // The first callable gives the frequency and the second the current reading; a frequency of 0
    // is what makes the stopwatch fall back to milliseconds.
    TStopWatch::TCounter With(int64_t frequency) const {
        auto now = Now;
        return {[frequency] { return frequency; }, [now] { return *now; }};
    }
    void Set(int64_t value) const { *Now = value; }
};

} // namespace

class TestStopWatch : public QObject {
    Q_OBJECT

private slots:
    void elapsedMiliseconds_data();
    void elapsedMiliseconds();
    void startAndStopReadings();
    void startOnCreate();
    void startWithoutStopGivesNegativeTicks();
    void millisecondFallback();
    void defaultCounterIsSteadyNanoseconds();
};

// Milliseconds are ticks times 1000 over the frequency, truncated toward zero: 4500000 ticks at 3
// MHz give 1500, 2999 give 0, and -4500 give -1.5, cut to -1.
void TestStopWatch::elapsedMiliseconds_data() {
    QTest::addColumn<qint64>("frequency");
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.5 s at 3 MHz")
        << qint64(3000000) << qint64(4500000) << qint64(1500) << "1500 msn";
    QTest::newRow("under a millisecond truncates")
        << qint64(3000000) << qint64(2999) << qint64(0) << "0 msn";
    QTest::newRow("125 ms in ns") << qint64(1000000000) << qint64(125999999) << qint64(125)
                                  << "125 msn";
    QTest::newRow("negative truncates toward zero")
        << qint64(3000000) << qint64(-4500) << qint64(-1) << "-1 msn";
    // Multiplying first would overflow here; the result must still be exact.
    QTest::newRow("200 days in ns") << qint64(1000000000) << qint64(17280000000000001LL)
                                    << qint64(17280000000LL) << "17280000000 msn";
}

void TestStopWatch::elapsedMiliseconds() {
    QFETCH(qint64, frequency);
    QFETCH(qint64, ticks);
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    TManualCounter counter;
    TStopWatch sw(false, counter.With(frequency));
    // A nonzero frequency counts as high resolution and is reported unchanged.
    QVERIFY(sw.IsHighResolution());
    QCOMPARE(sw.Frequency(), frequency);
    // Starting at 1000 rather than 0 shows the result is the difference of two readings, not the
    // raw counter.
    counter.Set(1000);
    sw.Start();
    counter.Set(1000 + ticks);
    sw.Stop();
    QCOMPARE(sw.ElapsedTicks(), ticks);
    QCOMPARE(sw.ElapsedMiliseconds(), ms);
    QCOMPARE(sw.Elapsed(), text);
}

void TestStopWatch::startAndStopReadings() {
    TManualCounter counter;
    TStopWatch sw(false, counter.With(1000000));
    // A stopwatch not started on creation is idle and reads zero ticks.
    QVERIFY(!sw.IsRunning());
    QCOMPARE(sw.ElapsedTicks(), 0);

    counter.Set(100);
    sw.Start();
    QVERIFY(sw.IsRunning());
    counter.Set(250);
    sw.Start(); // a second start takes a newer reading
    counter.Set(400);
    sw.Stop();
    QVERIFY(!sw.IsRunning());
    // The second Start replaced 100 with 250, so 400 - 250 = 150; the second Stop then gives 1250
    // - 250 = 1000 ticks, 1 ms at 1 MHz.
    QCOMPARE(sw.ElapsedTicks(), 150);
    counter.Set(1250);
    sw.Stop(); // a second stop takes a newer reading
    QCOMPARE(sw.ElapsedTicks(), 1000);
    QCOMPARE(sw.ElapsedMiliseconds(), 1);
}

void TestStopWatch::startOnCreate() {
    TManualCounter counter;
    counter.Set(77);
    // Passing true takes the start reading at construction, here 77, so a Stop at 80 gives 3.
    TStopWatch sw(true, counter.With(1000));
    QVERIFY(sw.IsRunning());
    counter.Set(80);
    sw.Stop();
    QCOMPARE(sw.ElapsedTicks(), 3);
}

void TestStopWatch::startWithoutStopGivesNegativeTicks() {
    TManualCounter counter;
    TStopWatch sw(false, counter.With(1000));
    counter.Set(10);
    sw.Start();
    counter.Set(20);
    sw.Stop();
    counter.Set(500);
    sw.Start();
    QVERIFY(sw.IsRunning());
    // The new Start takes 500 while the old stop reading 20 remains, so elapsed is 20 - 500 =
    // -480; at 1000 Hz, ticks and milliseconds are equal.
    QCOMPARE(sw.ElapsedTicks(), -480);
    QCOMPARE(sw.ElapsedMiliseconds(), -480);
}

void TestStopWatch::millisecondFallback() {
    // No high-resolution counter, but a millisecond clock the test moves.
    TManualCounter counter;
    // With frequency 0 the stopwatch reports 1000 and uses the reading itself as milliseconds, so
    // 5042 - 5000 gives 42 ticks and 42 ms.
    TStopWatch sw(false, counter.With(0));
    QVERIFY(!sw.IsHighResolution());
    QCOMPARE(sw.Frequency(), 1000);
    counter.Set(5000);
    sw.Start();
    counter.Set(5042);
    sw.Stop();
    QCOMPARE(sw.ElapsedTicks(), 42);
    QCOMPARE(sw.ElapsedMiliseconds(), sw.ElapsedTicks());
    QCOMPARE(sw.Elapsed(), QStringLiteral("42 msn"));

    // The real millisecond clock behind the same fallback.
    TStopWatch real(true, TStopWatch::MillisecondCounter());
    QVERIFY(!real.IsHighResolution());
    QCOMPARE(real.Frequency(), 1000);
    real.Stop();
    QVERIFY(real.ElapsedTicks() >= 0);
    QCOMPARE(real.ElapsedMiliseconds(), real.ElapsedTicks());
}

void TestStopWatch::defaultCounterIsSteadyNanoseconds() {
    // Default construction uses a steady nanosecond clock at 1e9 per second and does not start.
    TStopWatch sw;
    QVERIFY(sw.IsHighResolution());
    QCOMPARE(sw.Frequency(), 1000000000);
    QVERIFY(!sw.IsRunning());
    sw.Start();
    sw.Stop();
    QVERIFY(sw.ElapsedTicks() >= 0);
}

QTEST_APPLESS_MAIN(TestStopWatch)
#include "tst_stopwatch.moc"
