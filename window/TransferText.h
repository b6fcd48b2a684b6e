// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a running transfer reads to the user: sizes, rate and time left in Turkish, with a
// decimal comma and the percent sign before the number.

#include <QString>

// "512 bayt", "1,2 KiB", "10 MiB": one decimal below ten units, none above.
QString TransferSizeText(qint64 bytes);
// "5 s", "1 dk 20 s", "2 sa 5 dk".
QString TransferDurationText(qint64 seconds);
// "1,2 MiB / 10 MiB (%12), 115 KiB/s, kalan 1 dk 20 s"; rate and time left only once
// there is enough behind to tell them.
QString TransferProgressText(qint64 done, qint64 total, qint64 elapsedMs);
// Whole per mille of total that done is, for a progress bar of 0 to 1000.
int TransferPerMille(qint64 done, qint64 total);
