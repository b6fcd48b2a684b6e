// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Response-time statistics: how fast each target, and each send row, answers over many
// sends. The window tells each reply's time and each send that got none; this keeps the
// figures and gives them as table lines, tab-separated text and CSV.
//
// Reset forgets every figure; a reply or a missing reply that is told afterwards but
// belongs to a send from before the reset is not counted (it is dropped until the next
// send starts).
//
// Memory does not grow with the number of sends: every series keeps a count per distinct
// time, exact below 10 s and to three significant digits above (so a percentile beyond
// 10 s is within 0.5 %). Count, last, minimum, maximum and mean are always exact.
// Percentiles are nearest-rank: the p-th is the smallest kept time with at least p % of
// the samples at or below it, so the median of an even count is the lower middle one.

#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <map>
#include <optional>

enum class TResponseTarget { Serial, TcpClient, TcpServer, IdTcp, Http, Hid };

// The target as the window names it.
QString ResponseTargetName(TResponseTarget target);

// The histogram's buckets, log-scale in milliseconds: bucket i holds times from
// HistogramLowerBounds[i] up to the next bound; the last one is open above.
inline constexpr std::array<qint64, 14> HistogramLowerBounds{
    0, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
using THistogram = std::array<qint64, HistogramLowerBounds.size()>;
// "20–49 msn", "≥ 10 s": the range of bucket i.
QString HistogramBucketRange(int bucket);

// The times of one target or row.
class TResponseSeries {
public:
    void Add(qint64 ms);
    void AddNoReply() { ++FNoReply; }

    qint64 Count() const { return FCount; }
    qint64 NoReply() const { return FNoReply; }
    qint64 Last() const { return FLast; }
    qint64 Min() const { return FMin; }
    qint64 Max() const { return FMax; }
    double Mean() const { return FCount ? double(FSum) / double(FCount) : 0.0; }
    // Nearest-rank percentile (0 < percent <= 100); 0 without samples.
    qint64 Percentile(double percent) const;
    THistogram Histogram() const;
    // The kept form of a time: exact below 10 s, three significant digits above.
    static qint64 Kept(qint64 ms);

private:
    std::map<qint64, qint64> FCounts; // kept time -> samples
    qint64 FCount = 0;
    qint64 FSum = 0;
    qint64 FLast = 0;
    qint64 FMin = 0;
    qint64 FMax = 0;
    qint64 FNoReply = 0;
};

// One line of the table: a target, or a send row by its button's name.
struct TResponseLine {
    QString Name;
    bool IsRow = false;
    const TResponseSeries* Series = nullptr;
};

class TResponseStats {
public:
    // A send started: what is told from now on belongs to it or to later sends.
    void SendStarted() { FBeforeReset = false; }
    // A reply to a send from the row whose send button is named row (empty for the fixed
    // send line) came after ms.
    void Answered(TResponseTarget target, const QString& row, qint64 ms);
    // A send got no reply.
    void Unanswered(TResponseTarget target, const QString& row);
    void Reset();

    // Targets in the order above, then rows by panel and number; only those with a reply
    // or an unanswered send.
    QList<TResponseLine> Lines() const;
    // A header line, then one line per target or row; cells by tabs, lines end in "\n".
    QString TabText() const;
    // The same table as CSV (RFC 4180: commas, quotes where needed, lines end in CR LF).
    QString Csv() const;
    // The header cells of the table.
    static QStringList Header();
    // The cells of one line, as the table shows them (empty figures without a reply).
    static QStringList Cells(const TResponseLine& line);

private:
    std::map<TResponseTarget, TResponseSeries> FTargets;
    QMap<QString, TResponseSeries> FRows;
    bool FBeforeReset = false;
};
