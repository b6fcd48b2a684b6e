#pragma once
// Response-time statistics: how fast each target, and each send row, answers over many
// sends. The window reports its timed sends and the replies that end them; this keeps the
// figures and gives them as table lines, tab-separated text and CSV.
//
// The measurement is the log's "[N msn]" prefix, taken whether or not that is shown:
// - the serial port, "Tcp Client" and "Tcp Server": from the send to the first chunk the
//   receive log shows after it (ChunkShown), whatever transport that chunk came on;
// - USB HID: from the send to the first input report after it (ReportArrived);
// - "idtcp" and "HttpRequest": their exchange is synchronous, so the caller times each
//   request to its reply itself and hands over the result (Exchanged).
//
// One send waits at a time, as the stopwatch does: a send while the previous one still
// waits for its reply counts the previous one as unanswered ("Yanıtsız"). An idtcp exchange
// that brings back nothing, or an HTTP request that fails, is unanswered at once. Reset
// forgets every figure and the wait that is under way; a wait still open when the program
// ends is counted neither way.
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
    // A timed send went out, from the row whose send button is named row (empty for the
    // fixed send line), to targets whose replies come later (the serial port, "Tcp
    // Client", "Tcp Server", USB HID); waiting may be empty (an HTTP-only send), which
    // still ends the previous wait.
    void Sent(const QString& row, const QList<TResponseTarget>& waiting);
    // The receive log showed a chunk, ms after the send started the stopwatch.
    void ChunkShown(qint64 ms);
    // A USB HID input report arrived, ms after the send.
    void ReportArrived(qint64 ms);
    // A synchronous exchange ended: its time, or nullopt when nothing came back.
    void Exchanged(TResponseTarget target, const QString& row, std::optional<qint64> ms);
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
    // The reply the last send still waits for, on each of the two asynchronous paths.
    struct TWait {
        QString Row;
        QList<TResponseTarget> Streams; // ended by a chunk
        bool Report = false;            // ended by a HID report
    };
    void EndWaitUnanswered();
    void Record(TResponseTarget target, qint64 ms);
    void RecordRow(const QString& row, qint64 ms);
    void RecordRowUnanswered(const QString& row);

    std::map<TResponseTarget, TResponseSeries> FTargets;
    QMap<QString, TResponseSeries> FRows;
    TWait FWait;
};
