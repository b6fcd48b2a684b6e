// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtLogLimit.h"

#include "platform/Dialogs.h"
#include "window/ExtHost.h"

#include <QAction>

namespace {

// One MiB in bytes: 1 << 20 = 1048576.
constexpr qint64 kMiB = qint64(1) << 20;
// The store keeps at most this much however much is asked for.
constexpr qint64 kLargestMiB = qint64(512) << 10;

// Rounds to the nearest whole unit, using MiB from one MiB up and KiB below. For example, 1572864
// bytes gives (1572864 + 524288) / 1048576 = 2 MiB, and 1536 bytes gives (1536 + 512) / 1024 = 2
// KiB.
QString SizeText(qint64 bytes) {
    if (bytes >= kMiB)
        return QStringLiteral("%1 MiB").arg((bytes + kMiB / 2) / kMiB);
    return QStringLiteral("%1 KiB").arg((bytes + 512) / 1024);
}

} // namespace

std::optional<qint64> ParseLogLimitMiB(const QString& text) {
    bool ok = false;
    const qint64 mib = text.trimmed().toLongLong(&ok);
    // Empty or non-numeric text fails toLongLong. Negatives and anything above kLargestMiB
    // (524288) are refused, while 0 passes as the automatic limit.
    if (!ok || mib < 0 || mib > kLargestMiB)
        return std::nullopt;
    return mib;
}

QString LogDropLine(qint64 bytes, bool diskFull) {
    if (diskFull)
        return QStringLiteral("Disk doldu: günlüğün en eski %1 kısmı atıldı").arg(SizeText(bytes));
    return QStringLiteral("Günlük sınırı aşıldı: en eski %1 atıldı").arg(SizeText(bytes));
}

TLogLimit::TLogLimit(TExtensionHost& host) : QObject(&host), FHost(host) {
    setObjectName(QStringLiteral("LogLimit"));
    FEntry = new QAction(QStringLiteral("Günlük sınırı…"), this);
    FEntry->setObjectName(QStringLiteral("ActionGunlukSiniri"));
    host.AddLogMenuAction(FEntry);
    connect(FEntry, &QAction::triggered, this, &TLogLimit::Ask);
    // The stored value is read back through Apply, so a bad stored value is logged and leaves FMiB
    // at its previous value.
    host.AddEklerKey({QStringLiteral("LogSiniri"), QStringLiteral("0"),
                      [this] { return QString::number(FMiB); },
                      [this](const QString& value) { Apply(value); }});
    // The line ends with a break, so that data still coming starts below it.
    connect(&host, &TExtensionHost::LogOldestDropped, this, [this](qint64 bytes, bool diskFull) {
        FHost.AddEventLogLine(LogDropLine(bytes, diskFull) + u'\n');
    });
}

void TLogLimit::Ask() {
    QString value = QString::number(FMiB);
    const QString prompt =
        QStringLiteral("Günlük en çok kaç MiB tutsun? (0: diskin boş yerinin yarısı, en çok "
                       "64 GiB; şimdi %1)")
            .arg(SizeText(FHost.LogLimit()));
    // Apply runs only when the dialog is accepted; value then holds the typed text.
    if (Dialogs().InputQuery(QStringLiteral("Günlük sınırı"), prompt, value))
        Apply(value);
}

void TLogLimit::Apply(const QString& value) {
    const std::optional<qint64> mib = ParseLogLimitMiB(value);
    // On refusal both FMiB and the host's limit stay as they were.
    if (!mib) {
        FHost.AddLogLine(QStringLiteral("LogSiniri=%1 kullanılamaz: 0 ile %2 arasında bir tam "
                                        "sayı (MiB) olmalı")
                             .arg(value.trimmed())
                             .arg(kLargestMiB));
        return;
    }
    FMiB = *mib;
    // The value is converted to bytes, and 0 stays 0. The largest value, 524288 × 1048576 = 2^39,
    // fits easily in qint64.
    FHost.SetLogLimit(FMiB * kMiB);
}
