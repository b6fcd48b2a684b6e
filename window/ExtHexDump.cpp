// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtHexDump.h"

#include "window/ExtHost.h"

#include <QAction>

THexDump::THexDump(TExtensionHost& host) : QObject(&host) {
    setObjectName(QStringLiteral("HexDump"));
    FEntry = new QAction(QStringLiteral("Hex döküm"), this);
    FEntry->setObjectName(QStringLiteral("ActionHexDokum"));
    FEntry->setCheckable(true);
    FEntry->setToolTip(QStringLiteral("Gelen baytlar: konum, 16 bayt hex ve ASCII; "
                                      "\"hex / string\" yerine"));
    host.AddLogMenuAction(FEntry);
    // No state is kept here: each toggle, including one from a loaded "1", goes straight to the
    // host's SetLogDump.
    connect(FEntry, &QAction::toggled, &host, &TExtensionHost::SetLogDump);
    host.AddEklerKey(
        {QStringLiteral("Dokum"), QStringLiteral("0"),
         [this] { return FEntry->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); },
         [this](const QString& value) {
             // Only "1" after trimming switches the dump on. Any other value leaves "hex / string"
             // in charge.
             FEntry->setChecked(value.trimmed() == QStringLiteral("1"));
         }});
}
