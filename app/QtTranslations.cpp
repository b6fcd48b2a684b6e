// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// The window speaks Turkish whatever the system's locale is, so its dialogs must too.
QString InstallQtTranslations(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        delete translator;
        return QStringLiteral("Qt'nin Türkçe metinleri bulunamadı (%1/qtbase_tr.qm; paket "
                              "qt6-translations-l10n), standart pencereler İngilizce kalır")
            .arg(folder);
    }
    app.installTranslator(translator);
    return {};
}
