// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// A function-local static starts empty and lasts the run, so the first dialog of a run opens in
// the home folder.
QString& LastFolder() {
    static QString folder;
    return folder;
}

} // namespace

QString FileDialogFolder() {
    const QString& last = LastFolder();
    // A remembered folder that has since been removed, or is no longer a folder, falls back to the
    // home folder.
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

void RememberFileDialogChoice(const QString& chosenPath) {
    // An empty path means the dialog was cancelled, and the remembered folder stays as it was.
    if (!chosenPath.isEmpty())
        LastFolder() = QFileInfo(chosenPath).absolutePath();
}

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& fileName,
                        const QString& filter) {
    const QString folder = FileDialogFolder();
    // With folder /home/u/data and name log.txt, the dialog starts at /home/u/data/log.txt.
    const QString start = fileName.isEmpty() ? folder : QDir(folder).filePath(fileName);
    const QString chosen = QFileDialog::getSaveFileName(parent, caption, start, filter);
    RememberFileDialogChoice(chosen);
    return chosen;
}

QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& current,
                        const QString& filter) {
    // A current path is used only while it exists; otherwise the dialog starts in the remembered
    // folder.
    const QString start =
        !current.isEmpty() && QFileInfo(current).exists() ? current : FileDialogFolder();
    const QString chosen = QFileDialog::getOpenFileName(parent, caption, start, filter);
    RememberFileDialogChoice(chosen);
    return chosen;
}
