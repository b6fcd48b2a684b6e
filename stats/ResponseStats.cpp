// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/ResponseStats.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

// Keeps response times per target and per send row, and renders them as table cells, tab-separated
// text and CSV. TResponseSeries keeps exact count, sum, last, min and max next to a map from kept
// time (see Kept) to sample count. Percentile and Histogram are derived from that map.
// TResponseStats holds one series per target in a std::map and one per non-empty row name in a
// QMap, fills them through Answered and Unanswered, and empties them in Reset, after which it
// ignores input until SendStarted. Lines orders those series and points into them, and Cells,
// TabText and Csv format them under the Header line.
QString ResponseTargetName(TResponseTarget target) {
    switch (target) {
    case TResponseTarget::Serial:
        return QStringLiteral("Seri port");
    case TResponseTarget::TcpClient:
        return QStringLiteral("Tcp Client");
    case TResponseTarget::TcpServer:
        return QStringLiteral("Tcp Server");
    case TResponseTarget::IdTcp:
        return QStringLiteral("idtcp");
    case TResponseTarget::Http:
        return QStringLiteral("HttpRequest");
    case TResponseTarget::Hid:
        return QStringLiteral("USB HID");
    }
    return {};
}

namespace {

QString MsOrSeconds(qint64 ms) {
    // Whole seconds only, truncated: 1500 gives "1 s".
    return ms >= 1000 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 msn").arg(ms);
}

} // namespace

QString HistogramBucketRange(int bucket) {
    const qint64 low = HistogramLowerBounds[size_t(bucket)];
    // The last bound has no upper neighbour, so it is shown as open above, e.g. "≥ 10 s".
    if (size_t(bucket) + 1 == HistogramLowerBounds.size())
        return QStringLiteral("≥ ") + MsOrSeconds(low);
    const qint64 next = HistogramLowerBounds[size_t(bucket) + 1];
    // A one-wide bucket shows a single value: bucket 0 (0 to 1) gives "0 msn". Bucket 3 (5 to 10)
    // gives "5–9 msn", and bucket 10 (1000 to 2000) gives "1–2 s".
    if (next - low == 1)
        return QStringLiteral("%1 msn").arg(low);
    if (low >= 1000)
        return QStringLiteral("%1–%2 s").arg(low / 1000).arg(next / 1000);
    return QStringLiteral("%1–%2 msn").arg(low).arg(next - 1);
}

// ---- one series ----

qint64 TResponseSeries::Kept(qint64 ms) {
    constexpr qint64 exactBelow = 10000;
    if (ms < exactBelow)
        return std::max<qint64>(ms, 0);
    qint64 step = 1;
    // Step grows until ms/step has three digits. For 12345: step 10 gives 1234, step 100 gives
    // 123. Rounding then gives (12345+50)/100*100 = 12300.
    while (ms / step >= 1000)
        step *= 10;
    return (ms + step / 2) / step * step;
}

void TResponseSeries::Add(qint64 ms) {
    ms = std::max<qint64>(ms, 0);
    // The first sample sets both min and max directly instead of comparing it against their
    // initial 0.
    FMin = FCount ? std::min(FMin, ms) : ms;
    FMax = FCount ? std::max(FMax, ms) : ms;
    FLast = ms;
    FSum += ms;
    ++FCount;
    ++FCounts[Kept(ms)];
}

qint64 TResponseSeries::Percentile(double percent) const {
    if (!FCount)
        return 0;
    // Nearest rank, at least 1. For 4 samples and percent 50: ceil(2.0) = 2, so the
    // second-smallest kept time is returned.
    const auto rank = std::max<qint64>(1, qint64(std::ceil(percent / 100.0 * double(FCount))));
    qint64 seen = 0;
    for (const auto& [time, count] : FCounts) {
        seen += count;
        if (seen >= rank)
            return std::clamp(time, FMin, FMax);
    }
    return FMax;
}

THistogram TResponseSeries::Histogram() const {
    THistogram buckets{};
    for (const auto& [time, count] : FCounts) {
        const auto above =
            std::upper_bound(HistogramLowerBounds.begin(), HistogramLowerBounds.end(), time);
        // upper_bound finds the first bound above time, and the bucket is the one before it. Time
        // 35 finds 50 at index 6, so it goes to bucket 5 (20–49). Kept times are never negative
        // and the first bound is 0, so the index never falls below 0.
        buckets[size_t(above - HistogramLowerBounds.begin() - 1)] += count;
    }
    return buckets;
}

// ---- the collection ----

void TResponseStats::Answered(TResponseTarget target, const QString& row, qint64 ms) {
    // A reply that belongs to a send from before Reset is dropped until SendStarted clears the
    // flag.
    if (FBeforeReset)
        return;
    FTargets[target].Add(ms);
    if (!row.isEmpty())
        FRows[row].Add(ms);
}

void TResponseStats::Unanswered(TResponseTarget target, const QString& row) {
    if (FBeforeReset)
        return;
    FTargets[target].AddNoReply();
    if (!row.isEmpty())
        FRows[row].AddNoReply();
}

void TResponseStats::Reset() {
    // The maps are cleared, so any TResponseLine obtained earlier points at freed series and must
    // be fetched again.
    FTargets.clear();
    FRows.clear();
    FBeforeReset = true;
}

// ---- the table ----

namespace {

// Rows by their button's name without its number, then by the number: ButtonXGonder2
// before ButtonXGonder10, the template row (no number) first.
bool RowBefore(const QString& a, const QString& b) {
    auto split = [](const QString& name) {
        // Trailing digits are split off: "ButtonXGonder10" gives ("ButtonXGonder", 10). A name
        // with no digits gets 0, so it sorts before its numbered rows.
        qsizetype digits = name.size();
        while (digits > 0 && name[digits - 1].isDigit())
            --digits;
        return std::pair(name.left(digits), name.mid(digits).toLongLong());
    };
    return split(a) < split(b);
}

QString CsvField(const QString& cell) {
    // Only cells with a comma, quote or line break get quoted, with inner quotes doubled: a"b
    // becomes "a""b".
    if (!cell.contains(u',') && !cell.contains(u'"') && !cell.contains(u'\n') &&
        !cell.contains(u'\r'))
        return cell;
    QString quoted = cell;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QList<TResponseLine> TResponseStats::Lines() const {
    QList<TResponseLine> lines;
    // The std::map is ordered by the enum's value, which gives targets in enum order.
    for (const auto& [target, series] : FTargets)
        if (series.Count() || series.NoReply())
            lines.append({ResponseTargetName(target), false, &series});
    QStringList rows = FRows.keys();
    std::sort(rows.begin(), rows.end(), RowBefore);
    for (const QString& row : rows)
        lines.append({row, true, &FRows.find(row).value()});
    return lines;
}

QStringList TResponseStats::Header() {
    return {QStringLiteral("Hedef"),  QStringLiteral("Sayı"),     QStringLiteral("Son"),
            QStringLiteral("En az"),  QStringLiteral("Ortanca"),  QStringLiteral("%95"),
            QStringLiteral("En çok"), QStringLiteral("Ortalama"), QStringLiteral("Yanıtsız")};
}

QStringList TResponseStats::Cells(const TResponseLine& line) {
    const TResponseSeries& s = *line.Series;
    // Figures are left blank for a series with only missing replies, because its min, max and last
    // are still 0.
    auto figure = [&](qint64 value) { return s.Count() ? QString::number(value) : QString(); };
    return {line.Name,
            QString::number(s.Count()),
            figure(s.Last()),
            figure(s.Min()),
            figure(s.Percentile(50)),
            figure(s.Percentile(95)),
            figure(s.Max()),
            s.Count() ? QLocale::c().toString(s.Mean(), 'f', 1) : QString(),
            QString::number(s.NoReply())};
}

QString TResponseStats::TabText() const {
    QString text = Header().join(u'\t') + u'\n';
    for (const TResponseLine& line : Lines())
        text += Cells(line).join(u'\t') + u'\n';
    return text;
}

QString TResponseStats::Csv() const {
    auto csvLine = [](const QStringList& cells) {
        QStringList fields;
        for (const QString& cell : cells)
            fields.append(CsvField(cell));
        return fields.join(u',') + QStringLiteral("\r\n");
    };
    QString text = csvLine(Header());
    for (const TResponseLine& line : Lines())
        text += csvLine(Cells(line));
    return text;
}
