// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Günlük sınırı…" in the log's context menu, kept in [Ekler] LogSiniri (MiB; 0: half the
// free space of the disk that holds the log, up to 64 GiB). When the log reaches it, or its
// disk runs full, the oldest part is dropped and a line of the log says how much and why.

#include <QObject>
#include <QString>
#include <optional>

class QAction;
class TExtensionHost;

// A limit as typed or kept: whole MiB, 0 for the automatic one; nothing when unusable.
std::optional<qint64> ParseLogLimitMiB(const QString& text);
// The log's line for a drop.
QString LogDropLine(qint64 bytes, bool diskFull);

class TLogLimit : public QObject {
    Q_OBJECT
public:
    explicit TLogLimit(TExtensionHost& host);

private:
    void Ask();
    void Apply(const QString& value);

    TExtensionHost& FHost;
    QAction* FEntry = nullptr;
    qint64 FMiB = 0;
};
