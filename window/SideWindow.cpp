// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/SideWindow.h"

#include "window/ExtHost.h"

#include <QAction>
#include <QByteArray>
#include <QTimer>
#include <QWidget>

// WindowShortcut makes the key act only in a window that holds the action, hence the two addAction
// calls that follow.
TSideWindow::TSideWindow(TExtensionHost& host, QWidget* window, const TSideWindowEntry& entry,
                         QObject* parent)
    : QObject(parent), FWindow(window) {
    QWidget* mainWindow = host.HeaderRow()->window();
    FAction = new QAction(entry.caption, this);
    FAction->setObjectName(entry.objectName);
    FAction->setCheckable(true);
    FAction->setShortcut(entry.shortcut);
    FAction->setShortcutContext(Qt::WindowShortcut);
    FAction->setToolTip(entry.toolTip);
    // The shortcut works in the main window and, to close it again, in the tool window.
    mainWindow->addAction(FAction);
    window->addAction(FAction);
    host.AddLogMenuAction(FAction);
    // triggered carries the action's new checked state, so checking the entry shows the window and
    // unchecking it hides it.
    connect(FAction, &QAction::triggered, this, &TSideWindow::ShowOrHide);

    host.AddEklerKey(
        {entry.eklerPrefix + QStringLiteral("Acik"), QStringLiteral("0"),
         [this] { return FWindow->isVisible() ? QStringLiteral("1") : QStringLiteral("0"); },
         [this](const QString& value) {
             // Shown once the main window is, so that it opens above it.
             if (value == QStringLiteral("1"))
                 QTimer::singleShot(0, this, [this] { ShowOrHide(true); });
         }});
    host.AddEklerKey({entry.eklerPrefix + QStringLiteral("Geometri"), QString(),
                      [this] { return Geometry(); },
                      [this](const QString& value) { RestoreGeometry(value); }});
}

// FEverShown never turns off again, so from the first showing on, Geometry reads the live window.
// Keeping the check mark in step makes the next trigger ask for the opposite state.
void TSideWindow::Shown(bool shown) {
    FEverShown = FEverShown || shown;
    FAction->setChecked(shown);
}

void TSideWindow::ShowOrHide(bool show) {
    // FWindow is a QPointer, which is null once the tool window has been destroyed; then nothing
    // happens.
    if (!FWindow)
        return;
    if (!show) {
        FWindow->hide();
        return;
    }
    FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
}

// The live geometry is stored as Base64 text, all in the Latin-1 range, which RestoreGeometry
// decodes the same way.
QString TSideWindow::Geometry() const {
    if (!FEverShown || !FWindow)
        return FLoadedGeometry;
    return QString::fromLatin1(FWindow->saveGeometry().toBase64());
}

// The text is kept even when it is empty or the window is gone, so Geometry can hand back exactly
// what was read.
void TSideWindow::RestoreGeometry(const QString& value) {
    FLoadedGeometry = value;
    if (!value.isEmpty() && FWindow)
        FWindow->restoreGeometry(QByteArray::fromBase64(value.toLatin1()));
}
