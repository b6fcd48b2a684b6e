// SPDX-License-Identifier: GPL-3.0-or-later
// The plot's reading of lines and fields, its bounded series, the reduction it draws and
// the CSV it saves.

#include "plot/PlotCsv.h"
#include "plot/PlotData.h"
#include "plot/PlotFields.h"
#include "plot/PlotTrace.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

// "key=value" for each number of a line, in order; the key is the name or the column.
QStringList Parsed(const QByteArray& line) {
    // Fields come out in line order; a field with no name is keyed by its 1-based column, so "4;5"
    // gives "1=4" and "2=5". NaN is written as "nan" because it cannot be compared as a number.
    std::vector<TField> fields;
    ParseFields(line, fields);
    QStringList out;
    for (const TField& field : fields) {
        const QString key = field.name.isEmpty() ? QString::number(field.column)
                                                 : QString::fromUtf8(field.name.toByteArray());
        const QString value =
            std::isnan(field.value)
                ? QStringLiteral("nan")
                : QString::number(field.value, 'g', QLocale::FloatingPointShortest);
        out << key + QLatin1Char('=') + value;
    }
    return out;
}

QByteArrayList Split(TLineSplitter& splitter, const QByteArrayList& chunks) {
    QByteArrayList lines;
    for (const QByteArray& chunk : chunks)
        splitter.Feed(chunk, [&](QByteArrayView line) { lines << line.toByteArray(); });
    return lines;
}

QList<double> Values(const TSeriesRing& ring) {
    QList<double> values;
    // Index 0 is the oldest point still held, so the list runs from oldest to newest even after
    // the ring has wrapped.
    for (qsizetype i = 0; i < ring.Size(); ++i)
        values << ring.Value(i);
    return values;
}

} // namespace

class TestPlotData : public QObject {
    Q_OBJECT

private slots:
    void fields_data();
    void fields();
    void lines_data();
    void lines();
    void lineWithoutEndCostsNoMemory();
    void seriesKeepTheLastPoints();
    void capacityChangeKeepsTheNewest();
    void sixteenSeriesAtMost();
    void samplesCountLinesWithNumbers();
    void traceKeepsSpikesAndGaps();
    void traceOfFewPointsIsEachPoint();
    void traceByBlocksEqualsTraceByPoints();
    void csvReadsBack();
    void csvSaveFailureSaysWhy();
};

void TestPlotData::fields_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("parsed");
    QTest::newRow("commas") << QByteArray("1,2,3") << QStringList{"1=1", "2=2", "3=3"};
    QTest::newRow("semicolons") << QByteArray("4;5") << QStringList{"1=4", "2=5"};
    QTest::newRow("tabs") << QByteArray("4\t5") << QStringList{"1=4", "2=5"};
    QTest::newRow("runs of blanks are one separator")
        << QByteArray("  4    5 ") << QStringList{"1=4", "2=5"};
    QTest::newRow("mixed separators") << QByteArray("1, 2;\t3") << QStringList{"1=1", "2=2", "3=3"};
    QTest::newRow("name:value") << QByteArray("x:1,y:2") << QStringList{"x=1", "y=2"};
    QTest::newRow("name=value") << QByteArray("t=0.25 x=-3") << QStringList{"t=0.25", "x=-3"};
    QTest::newRow("name: then the value")
        << QByteArray("temp: 21.5 hum: 40") << QStringList{"temp=21.5", "hum=40"};
    // A "name:" followed by a field that has its own name gets no value, so "a:" is dropped and
    // only b=2 is kept.
    QTest::newRow("name: before a named field takes nothing")
        << QByteArray("a: b=2") << QStringList{"b=2"};
    QTest::newRow("name: at the end") << QByteArray("1 a:") << QStringList{"1=1"};
    QTest::newRow("empty name is a column") << QByteArray("=5") << QStringList{"1=5"};
    // Only the first '=' splits, giving name "a" and value "b=1". That value is no number, so the
    // line yields nothing.
    QTest::newRow("first separator splits name") << QByteArray("a=b=1") << QStringList{};
    QTest::newRow("text keeps the columns after it")
        << QByteArray("ADC 512 1023") << QStringList{"2=512", "3=1023"};
    QTest::newRow("signs") << QByteArray("+7 -7 -0.5 +.5")
                           << QStringList{"1=7", "2=-7", "3=-0.5", "4=0.5"};
    QTest::newRow("exponents") << QByteArray("1e3 -2.5E-2 1e+2")
                               << QStringList{"1=1000", "2=-0.025", "3=100"};
    QTest::newRow("point at either end") << QByteArray(".5 5.") << QStringList{"1=0.5", "2=5"};
    QTest::newRow("nan in any case")
        << QByteArray("nan NaN -nan") << QStringList{"1=nan", "2=nan", "3=nan"};
    // Infinities and values that overflow a double are stored as NaN, the same as "nan", so the
    // plot shows a gap instead of an unbounded value.
    QTest::newRow("infinite and too big are gaps")
        << QByteArray("inf -Infinity 1e999") << QStringList{"1=nan", "2=nan", "3=nan"};
    QTest::newRow("not numbers") << QByteArray("0x1F 12abc - + e5 1e +-1 1..2 --1 x=")
                                 << QStringList{};
    // "12:30:45" is not taken as a value, but it still counts as column 1, so 7 is column 2.
    QTest::newRow("time of day is no number") << QByteArray("12:30:45 7") << QStringList{"2=7"};
    // ',' is always a separator, so "1,5" gives two fields, 1 and 5, and never the number 1.5.
    QTest::newRow("decimal comma splits") << QByteArray("1,5") << QStringList{"1=1", "2=5"};
    QTest::newRow("UTF-8 name") << QByteArray("sıcaklık=21") << QStringList{"sıcaklık=21"};
    QTest::newRow("nothing") << QByteArray(" ,;\t") << QStringList{};
}

void TestPlotData::fields() {
    QFETCH(QByteArray, line);
    QFETCH(QStringList, parsed);
    QCOMPARE(Parsed(line), parsed);
}

void TestPlotData::lines_data() {
    // Exactly MaxLine bytes is the longest line that is still passed on. One byte more and the
    // line is dropped and counted in LongLines.
    const QByteArray longest(TLineSplitter::MaxLine, '7');
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<int>("longLines");
    QTest::newRow("LF") << QByteArrayList{"a\nb\n"} << QByteArrayList{"a", "b"} << 0;
    QTest::newRow("CR LF gives no empty line")
        << QByteArrayList{"a\r\nb\r\n"} << QByteArrayList{"a", "b"} << 0;
    QTest::newRow("lone CR") << QByteArrayList{"a\rb\r"} << QByteArrayList{"a", "b"} << 0;
    QTest::newRow("split across chunks")
        << QByteArrayList{"x=1,", "y=", "2\nz", "=3\n"} << QByteArrayList{"x=1,y=2", "z=3"} << 0;
    QTest::newRow("split inside CR LF")
        << QByteArrayList{"a\r", "\nb\n"} << QByteArrayList{"a", "b"} << 0;
    QTest::newRow("unfinished line waits") << QByteArrayList{"1\n2"} << QByteArrayList{"1"} << 0;
    QTest::newRow("line of the greatest length")
        << QByteArrayList{longest + "\n"} << QByteArrayList{longest} << 0;
    QTest::newRow("longer line in one chunk")
        << QByteArrayList{longest + "7\nok\n"} << QByteArrayList{"ok"} << 1;
    QTest::newRow("longer line over chunks")
        << QByteArrayList{"1\n" + longest.left(3000), longest.left(3000), "\nok\n"}
        << QByteArrayList{"1", "ok"} << 1;
    QTest::newRow("longer line whose end comes in the last chunk")
        << QByteArrayList{longest, "7\nok\n"} << QByteArrayList{"ok"} << 1;
}

void TestPlotData::lines() {
    QFETCH(QByteArrayList, chunks);
    QFETCH(QByteArrayList, lines);
    QFETCH(int, longLines);
    TLineSplitter splitter;
    QCOMPARE(Split(splitter, chunks), lines);
    QCOMPARE(splitter.LongLines(), longLines);
}

void TestPlotData::lineWithoutEndCostsNoMemory() {
    TLineSplitter splitter;
    const QByteArray chunk(64 * 1024, '5');
    // Feeding 160 × 64 KiB = 10 MiB with no line end must give nothing. The over-long line is
    // dropped and counted once, and its bytes are not kept.
    for (int i = 0; i < 160; ++i) // 10 MiB without a line end
        QVERIFY(Split(splitter, {chunk}).isEmpty());
    // The leading "\n" ends the dropped line, and "42" is the first line after it.
    QCOMPARE(Split(splitter, {"\n42\n"}), QByteArrayList{"42"});
    QCOMPARE(splitter.LongLines(), 1);
}

void TestPlotData::seriesKeepTheLastPoints() {
    // Capacity 3 with five lines keeps the last three points. Sample indexes count from 0 across
    // all lines, so value 3 is sample 2.
    TPlotData data(3);
    for (int i = 1; i <= 5; ++i)
        QVERIFY(data.AddLine(QByteArray::number(i), i * 0.5));
    const TSeriesRing& ring = data.Series(0).points;
    QCOMPARE(Values(ring), (QList<double>{3, 4, 5}));
    QCOMPARE(ring.Sample(0), 2.0);
    // Seconds come from the second argument of AddLine: 5 × 0.5 = 2.5.
    QCOMPARE(ring.Seconds(2), 2.5);
    // The held samples are 2, 3 and 4. The first one at or after 3.5 is 4, which is at ring index
    // 2.
    QCOMPARE(ring.LowerBound(TXAxis::Samples, 3.5), 2);
}

void TestPlotData::capacityChangeKeepsTheNewest() {
    TPlotData data(5);
    for (int i = 1; i <= 7; ++i) // wrapped: the oldest slot is in the middle
        data.AddLine(QByteArray::number(i), i);
    // Capacity 5 after 7 lines holds 3..7, starting partway through the buffer. Shrinking to 2
    // must keep the newest two, not the first two slots.
    data.SetCapacity(2);
    QCOMPARE(Values(data.Series(0).points), (QList<double>{6, 7}));
    // Growing keeps the 6 and 7 already held. Adding 8..10 then fills the four slots, which pushes
    // out 6.
    data.SetCapacity(4);
    for (int i = 8; i <= 10; ++i)
        data.AddLine(QByteArray::number(i), i);
    QCOMPARE(Values(data.Series(0).points), (QList<double>{7, 8, 9, 10}));
}

void TestPlotData::sixteenSeriesAtMost() {
    TPlotData data;
    QByteArray line;
    for (int i = 1; i <= 20; ++i)
        line += QByteArray::number(i) + ' ';
    data.AddLine(line, 0);
    // The first 16 columns become series. The other 4 columns, and the new name "extra", are
    // refused: 4 + 1 = 5.
    data.AddLine("extra=1", 0);
    QCOMPARE(data.SeriesCount(), TPlotData::MaxSeries);
    QCOMPARE(data.Series(15).name, QStringLiteral("16"));
    QCOMPARE(data.Refused(), 5);
}

void TestPlotData::samplesCountLinesWithNumbers() {
    TPlotData data;
    data.AddLine("a=1", 0);
    // A line with no number returns false and does not count as a sample. So "b=2 a=3" is sample
    // 1, and b's first point is at sample 1, not 2.
    QVERIFY(!data.AddLine("hello", 0));
    data.AddLine("b=2 a=3", 0);
    QCOMPARE(data.Samples(), 2);
    QCOMPARE(data.Series(0).points.Sample(1), 1.0);
    QCOMPARE(data.Series(1).name, QStringLiteral("b"));
    QCOMPARE(data.Series(1).points.Sample(0), 1.0);
}

void TestPlotData::traceKeepsSpikesAndGaps() {
    TPlotData data(100'000);
    for (int i = 0; i < 100'000; ++i) {
        const double value = i == 50'000 ? 1000 : i == 70'000 ? NAN : i % 7;
        data.AddLine(QByteArray::number(value), i);
    }
    TTrace trace;
    // 100,000 points drawn into 100 columns. Each column keeps its low and high, so the single
    // value 1000 is not averaged away.
    TraceSeries(data.Series(0).points, TXAxis::Samples, 0, 99'999, 100, trace);
    // Column x can range from -1 to width, so at most width + 2 columns can appear.
    QVERIFY(trace.columns.size() <= 102);
    QCOMPARE(trace.low, 0.0);
    QCOMPARE(trace.high, 1000.0);
    const auto spike = std::find_if(trace.columns.begin(), trace.columns.end(),
                                    [](const TTraceColumn& c) { return c.high == 1000; });
    QVERIFY(spike != trace.columns.end());
    // Scale is 99 / 99,999, and 50,000 × 99 / 99,999 ≈ 49.5, which floors to 49.
    QCOMPARE(spike->x, 49); // 50,000 of 99,999 over columns 0..99
    const auto gaps = std::count_if(trace.columns.begin(), trace.columns.end(),
                                    [](const TTraceColumn& c) { return c.gapBefore; });
    QCOMPARE(gaps, 2); // the start and after the NaN
}

void TestPlotData::traceOfFewPointsIsEachPoint() {
    TPlotData data;
    for (int i = 0; i < 10; ++i)
        data.AddLine(QByteArray::number(i * i), i);
    TTrace trace;
    // On the Seconds axis over 2..6 with 401 columns, the scale is 400 / 4 = 100 per second. So
    // seconds 2..6 land on x 0, 100, 200, 300, 400.
    TraceSeries(data.Series(0).points, TXAxis::Seconds, 2, 6, 401, trace);
    // 2..6 inside, and 1 before the left edge so the line runs in from there.
    QCOMPARE(trace.columns.size(), size_t(6));
    // The point at second 1 would be at x -100, and it is clamped to -1.
    QCOMPARE(trace.columns.front().x, -1);
    QCOMPARE(trace.columns[1].x, 0);
    QCOMPARE(trace.columns[2].x, 100);
    QCOMPARE(trace.columns.back().x, 400);
    // low and high come only from points inside 2..6 (4 = 2², 36 = 6²). The value 1 of the point
    // before the edge is left out.
    QCOMPARE(trace.low, 4.0);
    QCOMPARE(trace.high, 36.0);
}

// The reduction as the plain rule says: every point of the range, one at a time.
TTrace TraceByPoints(const TSeriesRing& ring, double x0, double x1, int width) {
    // Only points whose sample is at or before x1 are drawn. Example: x0 1345, x1 2344, width 50
    // gives a scale of 49 / 999, so sample 2344 lands on column 49.
    TTrace trace;
    const double scale = (width - 1) / (x1 - x0);
    bool gap = true;
    // The loop starts one point before the first sample at or after x0, so the line can be drawn
    // in from the left edge.
    for (qsizetype i = std::max<qsizetype>(0, ring.LowerBound(TXAxis::Samples, x0) - 1);
         i < ring.Size() && ring.Sample(i) <= x1; ++i) {
        const double value = ring.Value(i);
        // A NaN draws nothing. It marks the next real point as starting after a gap, so that point
        // opens a new column even if its x is the same.
        if (std::isnan(value)) {
            gap = true;
            continue;
        }
        const int x = int(std::clamp(std::floor((ring.Sample(i) - x0) * scale), -1.0, 1.0 * width));
        // Points that fall in the same column as the one before, with no gap between them, are
        // merged. They widen low and high and replace last, while first stays as it was.
        if (!gap && trace.columns.back().x == x) {
            TTraceColumn& column = trace.columns.back();
            column.low = std::min(column.low, value);
            column.high = std::max(column.high, value);
            column.last = value;
        } else {
            trace.columns.push_back({x, value, value, value, value, gap});
        }
        gap = false;
    }
    return trace;
}

void TestPlotData::traceByBlocksEqualsTraceByPoints() {
    // A ring that has wrapped at a point that is no block boundary, NaN inside some blocks,
    // and ranges whose columns split blocks.
    TPlotData data(1000);
    // 2345 lines into capacity 1000 leave samples 1345..2344 held. Every 97th value is NaN, and
    // the rest vary with a sine plus a small jumping term.
    for (int i = 0; i < 2345; ++i) {
        const double value = i % 97 == 0 ? NAN : std::sin(i * 0.05) * 100 + (i * 7919 % 13);
        data.AddLine(QByteArray::number(value), i);
    }
    const TSeriesRing& ring = data.Series(0).points;
    for (const auto& [x0, x1, width] : {std::tuple{1345.0, 2344.0, 50},
                                        {1400.0, 2000.0, 7},
                                        {1345.0, 2344.0, 999},
                                        {1350.5, 1990.25, 64}}) {
        TTrace byBlocks;
        TraceSeries(ring, TXAxis::Samples, x0, x1, width, byBlocks);
        const TTrace byPoints = TraceByPoints(ring, x0, x1, width);
        QCOMPARE(byBlocks.columns.size(), byPoints.columns.size());
        for (size_t c = 0; c < byPoints.columns.size(); ++c) {
            const TTraceColumn& a = byBlocks.columns[c];
            const TTraceColumn& b = byPoints.columns[c];
            // Every field must match exactly, including first and last. Otherwise a block
            // reduction that only keeps low and high correct would still pass.
            QVERIFY2(a.x == b.x && a.first == b.first && a.low == b.low && a.high == b.high &&
                         a.last == b.last && a.gapBefore == b.gapBefore,
                     qPrintable(QStringLiteral("width %1 column %2").arg(width).arg(c)));
        }
    }
}

void TestPlotData::csvReadsBack() {
    TPlotData data;
    data.AddLine("x=0.1 y=-2e-7", 0.001);
    data.AddLine("x=nan", 0.5);
    // The name z"q has a quote in it. In the header it is written in quotes with the quote
    // doubled. Series columns follow the order in which each name first appeared: x, y, z.
    data.AddLine("y=1e300 x=3 z\"q=4", 1.25);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grafik.csv"));
    QCOMPARE(SavePlotCsv(data, path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A value missing from a line is an empty cell, and NaN is written as "nan". The final empty
    // string comes from the newline after the last row.
    QCOMPARE(rows, (QStringList{QStringLiteral("örnek,saniye,x,y,\"z\"\"q\""),
                                "0,0.001,0.1,-2e-07,", "1,0.5,nan,,", "2,1.25,3,1e+300,4", ""}));
    // -2e-07 is read back to the same double that was stored.
    QCOMPARE(rows[1].split(',')[3].toDouble(), -2e-7);
}

void TestPlotData::csvSaveFailureSaysWhy() {
    TPlotData data;
    data.AddLine("1", 0);
    QTemporaryDir dir;
    // An empty string from SavePlotCsv means success. A path inside a folder that does not exist
    // must give a non-empty reason.
    QVERIFY(!SavePlotCsv(data, dir.filePath(QStringLiteral("no/such/folder.csv"))).isEmpty());
}

QTEST_APPLESS_MAIN(TestPlotData)
#include "tst_plotdata.moc"
