// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtCsumKind.h"

#include "window/ExtHost.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <algorithm>

// Adds one checkable entry per kind to the group's menu, in the order of CsumKinds(); the action
// group makes them exclusive, and because the entries follow that same order, Choose can find a
// kind's entry by its position in the list.
TCsumKindChoice::TCsumKindChoice(TExtensionHost& host) : QObject(&host), FHost(host) {
    setObjectName(QStringLiteral("CsumKind"));
    QMenu* menu = host.CsumGroupMenu();
    FActions = new QActionGroup(this);
    for (TCsumKind kind : CsumKinds()) {
        QAction* action = menu->addAction(CsumKindCaption(kind));
        action->setObjectName(QStringLiteral("CsumTuru_") + CsumKindKey(kind));
        action->setCheckable(true);
        action->setChecked(kind == FKind);
        FActions->addAction(action);
        connect(action, &QAction::triggered, this, [this, kind] { Choose(kind); });
    }
    // The key defaults to XOR's key, so [Ekler] is written only once another kind is chosen.
    // Loading calls ApplyKey, which goes through Choose like a menu click.
    host.AddEklerKey({QStringLiteral("CsumTuru"), CsumKindKey(TCsumKind::Xor),
                      [this] { return CsumKindKey(FKind); },
                      [this](const QString& value) { ApplyKey(value); }});
    // Runs Choose once at construction so the tool tip and the window's kind show XOR before any
    // settings are read.
    Choose(FKind);
}

void TCsumKindChoice::Choose(TCsumKind kind) {
    FKind = kind;
    const QList<QAction*> actions = FActions->actions();
    // The kind's position in CsumKinds() is also the position of its entry in the group, since the
    // constructor added the entries in that order.
    const qsizetype index =
        std::find(CsumKinds().begin(), CsumKinds().end(), kind) - CsumKinds().begin();
    actions[index]->setChecked(true);
    FHost.SetCsumGroupToolTip(
        QStringLiteral("Csum türü: %1 (sağ tık ile seçilir)").arg(CsumKindCaption(kind)));
    FHost.SetCsumKind(kind);
}

// A name the list does not know leaves the designed XOR, and says so.
void TCsumKindChoice::ApplyKey(const QString& value) {
    const std::optional<TCsumKind> kind = CsumKindOfKey(value.trimmed());
    // An empty or blank value falls back to XOR without a log line. Only a non-empty name that is
    // not in the list is reported, for example "CsumTuru=abc bilinmiyor".
    if (!kind && !value.trimmed().isEmpty())
        FHost.AddLogLine(QStringLiteral("CsumTuru=%1 bilinmiyor, XOR kullanılıyor").arg(value));
    Choose(kind.value_or(TCsumKind::Xor));
}
