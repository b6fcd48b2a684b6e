// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Save and open dialogs open in the folder the user last chose a file in during this run, else
// in the home folder: never in the program's own folder (/usr/bin when installed) nor
// wherever the program happened to be started.

#include <QString>

class QWidget;

// Asks where to save; empty when the user cancels. fileName is the name offered.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                        const QString& filter);
// Asks for a file to read; empty when the user cancels. current, when given, is where the
// dialog starts.
QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& current,
                        const QString& filter);

// The folder the next dialog opens in, and what makes a chosen file's folder that one.
QString FileDialogFolder();
void RememberFileDialogChoice(const QString& chosenPath);
