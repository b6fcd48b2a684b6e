// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checksum kind of the "Csum" buttons: chosen in the context menu of the "CSum" group,
// shown in its tool tip, kept in [Ekler] CsumTuru. The window computes the checksum; this
// feature only holds the choice.

#include "window/Checksums.h"

#include <QObject>

class QAction;
class QActionGroup;
class TExtensionHost;

class TCsumKindChoice : public QObject {
    Q_OBJECT
public:
    explicit TCsumKindChoice(TExtensionHost& host);

private:
    void Choose(TCsumKind kind);
    void ApplyKey(const QString& value);

    TExtensionHost& FHost;
    QActionGroup* FActions = nullptr;
    TCsumKind FKind = TCsumKind::Xor;
};
