// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/PlotCsv.h"

#include <QIODevice>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

void AppendNumber(QByteArray& row, double value) {
    // NaN gets one fixed text, so every gap reads the same "nan" in the table.
    if (std::isnan(value)) {
        row += "nan";
        return;
    }
    char text[32];
    // to_chars without a precision writes the shortest text that reads back to the same double,
    // always with a decimal point whatever the locale; 32 characters hold any double.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    row.append(text, end - text);
}

QByteArray CsvCell(const QString& text) {
    QByteArray cell = text.toUtf8();
    // Only quotes and commas force quoting; a quote inside is doubled, so a"b becomes "a""b".
    if (!cell.contains('"') && !cell.contains(','))
        return cell;
    cell.replace("\"", "\"\"");
    return '"' + cell + '"';
}

QByteArray Header(const TPlotData& data) {
    QByteArray header = QStringLiteral("örnek,saniye").toUtf8();
    for (int i = 0; i < data.SeriesCount(); ++i)
        header += ',' + CsvCell(data.Series(i).name);
    return header + '\n';
}

// The smallest sample number that some series holds at or after its read position.
double NextSample(const TPlotData& data, const std::vector<qsizetype>& next) {
    // Infinity means every series is read to its end, and it ends the loop in WritePlotCsv.
    double sample = std::numeric_limits<double>::infinity();
    for (int i = 0; i < data.SeriesCount(); ++i) {
        const TSeriesRing& ring = data.Series(i).points;
        if (next[size_t(i)] < ring.Size())
            sample = std::min(sample, ring.Sample(next[size_t(i)]));
    }
    return sample;
}

} // namespace

bool WritePlotCsv(const TPlotData& data, QIODevice& device) {
    if (device.write(Header(data)) < 0)
        return false;
    // One read position per series; each moves only past points whose sample number a row has
    // taken, so rows come in rising sample order. Example: A holds samples 0 to 5 and B 3 to 5:
    // rows 0 to 2 leave B's cell empty, rows 3 to 5 fill both.
    std::vector<qsizetype> next(size_t(data.SeriesCount()), 0);
    QByteArray block;
    for (double sample = NextSample(data, next); std::isfinite(sample);
         sample = NextSample(data, next)) {
        QByteArray row;
        double seconds = 0;
        QByteArray cells;
        for (int i = 0; i < data.SeriesCount(); ++i) {
            const TSeriesRing& ring = data.Series(i).points;
            qsizetype& at = next[size_t(i)];
            cells += ',';
            // A line that named one series twice keeps the first value in the table.
            bool written = false;
            while (at < ring.Size() && ring.Sample(at) == sample) {
                // All points of one line share their time, so any matching point gives the row's
                // seconds.
                seconds = ring.Seconds(at);
                if (!written)
                    AppendNumber(cells, ring.Value(at));
                written = true;
                ++at;
            }
        }
        AppendNumber(row, sample);
        row += ',';
        AppendNumber(row, seconds);
        block += row + cells + '\n';
        // Rows gather in block and go to the device about every 64 KiB (65,536 bytes), not once
        // per row.
        if (block.size() >= 1 << 16) {
            if (device.write(block) < 0)
                return false;
            block.clear();
        }
    }
    // The last, partial block; with no rows this writes nothing and still succeeds.
    return device.write(block) >= 0;
}

QString SavePlotCsv(const TPlotData& data, const QString& path) {
    // QSaveFile writes to a temporary file and only commit replaces path, so a failed save leaves
    // the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!WritePlotCsv(data, file)) {
        // The reason is read before cancelWriting throws the temporary away.
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}
