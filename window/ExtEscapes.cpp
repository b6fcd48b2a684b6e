// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtEscapes.h"

#include "window/Escapes.h"
#include "window/ExtHost.h"

#include <QAction>

TEscapes::TEscapes(TExtensionHost& host) : QObject(&host), FHost(host) {
    setObjectName(QStringLiteral("Escapes"));
    FEntry = new QAction(QStringLiteral("Kaçış dizileri (\\n, \\xHH …)"), this);
    FEntry->setObjectName(QStringLiteral("ActionKacis"));
    FEntry->setCheckable(true);
    host.AddLogMenuAction(FEntry);
    // setChecked in the key's Apply also emits toggled when the value changes, so a loaded "1"
    // switches the reader on as a click would. The entry starts unchecked, which leaves no reader.
    connect(FEntry, &QAction::toggled, this, &TEscapes::Switch);
    host.AddEklerKey(
        {QStringLiteral("Kacis"), QStringLiteral("0"),
         [this] { return FEntry->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); },
         [this](const QString& value) {
             // Only "1" after trimming turns escapes on. Any other value, "true" included, leaves
             // them off.
             FEntry->setChecked(value.trimmed() == QStringLiteral("1"));
         }});
}

void TEscapes::Switch(bool on) {
    // Clearing the reader makes the host encode the typed text as it stands.
    FHost.SetTextSendReader(on ? TExtensionHost::TTextSendReader(EncodeWithEscapes) : nullptr);
}
