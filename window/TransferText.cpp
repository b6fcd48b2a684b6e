// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TransferText.h"

#include <QLocale>
#include <algorithm>
#include <array>

namespace {

// Below this the rate is mostly the first write's burst into the transport's buffers.
constexpr qint64 RateSettlesMs = 500;

// Formats with the Turkish locale, so the decimal separator is a comma: 1.5 becomes "1,5".
QString Number(double value, int decimals) {
    return QLocale(QLocale::Turkish).toString(value, 'f', decimals);
}

} // namespace

// Divides by 1024 until the value is below 1024 or the unit is TiB: 1536 bytes gives "1,5 KiB",
// and 20480 gives "20 KiB".
QString TransferSizeText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 bayt").arg(bytes);
    static constexpr std::array<const char*, 4> units{"KiB", "MiB", "GiB", "TiB"};
    double value = double(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < units.size()) {
        value /= 1024;
        ++unit;
    }
    // 9.96 KiB would round to "10,0": shown as 10 without a decimal instead.
    const bool decimal = value < 9.95;
    return Number(value, decimal ? 1 : 0) + u' ' + QString::fromLatin1(units[unit]);
}

// 125 s gives "2 dk 5 s"; from an hour on, seconds are dropped, so 3725 s gives "1 sa 2 dk".
QString TransferDurationText(qint64 seconds) {
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 dk %2 s").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1 sa %2 dk").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

// Done is clamped to 0..total and the result is floored; a total of zero or less counts as
// finished.
int TransferPerMille(qint64 done, qint64 total) {
    if (total <= 0)
        return 1000;
    return int(std::clamp<qint64>(done, 0, total) * 1000 / total);
}

QString TransferProgressText(qint64 done, qint64 total, qint64 elapsedMs) {
    QString text = QStringLiteral("%1 / %2 (%%3)")
                       .arg(TransferSizeText(done), TransferSizeText(total))
                       .arg(TransferPerMille(done, total) / 10);
    if (elapsedMs < RateSettlesMs || done <= 0)
        return text;
    // Average since the start: 2 MiB in 4000 ms gives 524288 bytes/s, shown as "512 KiB/s".
    const double perSecond = double(done) * 1000 / double(elapsedMs);
    text += QStringLiteral(", %1/s").arg(TransferSizeText(qint64(perSecond)));
    if (done < total) {
        // Adding 0.999 before truncating rounds up, so 0.2 s left shows "1 s", not "0 s".
        const auto left = qint64((double(total - done) / perSecond) + 0.999);
        text += QStringLiteral(", kalan %1").arg(TransferDurationText(left));
    }
    return text;
}
