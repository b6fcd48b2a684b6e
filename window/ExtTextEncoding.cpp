// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtTextEncoding.h"

#include "window/ExtHost.h"
#include "window/TextEncoding.h"

#include <QAction>

TTextEncoding::TTextEncoding(TExtensionHost& host) : QObject(&host), FHost(host) {
    setObjectName(QStringLiteral("TextEncoding"));
    FUtf8 = new QAction(QStringLiteral("Metin: UTF-8"), this);
    FUtf8->setObjectName(QStringLiteral("ActionMetinUtf8"));
    FUtf8->setCheckable(true);
    host.AddLogMenuAction(FUtf8);
    // The host hears every change of the tick, whether it comes from the menu or from the loaded
    // key.
    connect(FUtf8, &QAction::toggled, &host, &TExtensionHost::SetTextUtf8);
    // The key is written as Utf8KeyValue() while ticked and as empty otherwise. Reading it goes
    // through ApplyKey.
    host.AddEklerKey({QStringLiteral("KodSayfasi"), QString(),
                      [this] { return FUtf8->isChecked() ? Utf8KeyValue() : QString(); },
                      [this](const QString& value) { ApplyKey(value); }});
}

// A value this program does not read keeps the designed rules, and says so.
void TTextEncoding::ApplyKey(const QString& value) {
    const QString trimmed = value.trimmed();
    // Matching ignores case and the surrounding spaces, so " utf8 " also ticks the box.
    const bool utf8 = trimmed.compare(Utf8KeyValue(), Qt::CaseInsensitive) == 0 ||
                      trimmed.compare(QStringLiteral("UTF8"), Qt::CaseInsensitive) == 0;
    // An empty value unticks the box silently; any other unknown value, such as "ASCII", unticks
    // it and logs this line.
    if (!utf8 && !trimmed.isEmpty())
        FHost.AddLogLine(QStringLiteral("KodSayfasi=%1 kullanılamaz; metin kod sayfasıyla "
                                        "okunup gönderiliyor (boş ya da UTF-8 olabilir)")
                             .arg(trimmed));
    FUtf8->setChecked(utf8);
}
