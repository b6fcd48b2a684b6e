// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtLogChoices.h"

#include "window/ExtHost.h"

#include <QCheckBox>

// Parented to the host, so it is destroyed along with the host.
TLogChoices::TLogChoices(TExtensionHost& host) : QObject(&host) {
    setObjectName(QStringLiteral("LogChoices"));
    FTimestamps = host.AddHeaderCheckBox(QStringLiteral("CheckBoxZaman"), QStringLiteral("Zaman"),
                                         QStringLiteral("Her satırın başına saat"));
    FSentData = host.AddHeaderCheckBox(QStringLiteral("CheckBoxGiden"), QStringLiteral("Giden"),
                                       QStringLiteral("Gönderileni göster"));
    // The two boxes also back the [Ekler] flags under these keys, which differ from the boxes'
    // object names.
    host.AddEklerFlag(QStringLiteral("Zaman"), FTimestamps);
    host.AddEklerFlag(QStringLiteral("GonderileniGoster"), FSentData);
    // Each toggle hands its new state straight to the host. This object keeps no copy of the
    // choice.
    connect(FTimestamps, &QCheckBox::toggled, &host, &TExtensionHost::SetLogTimestamps);
    connect(FSentData, &QCheckBox::toggled, &host, &TExtensionHost::SetLogSentData);
}
