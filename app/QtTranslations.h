// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own texts (standard buttons, file and message dialogs) in the window's language.

#include <QString>

class QCoreApplication;

// Installs Qt's Turkish catalogue from the folder Qt keeps its translations in; an empty
// text when it is there, else what is missing and the package that brings it.
QString InstallQtTranslations(QCoreApplication& app);
