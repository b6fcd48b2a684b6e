// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tool window beside the main one ("Grafik", "Süreler"): an entry of the log's context
// menu and a shortcut that open and close it, and its [Ekler] keys <prefix>Acik and
// <prefix>Geometri. Closed at the first start; its geometry read at start is written back as
// it was until the window has been shown, so a start that never opens it changes nothing.

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;
class TExtensionHost;

struct TSideWindowEntry {
    QString objectName; // of the menu entry
    QString caption;
    QKeySequence shortcut;
    QString toolTip;
    QString eklerPrefix;
};

class TSideWindow : public QObject {
    Q_OBJECT
public:
    TSideWindow(TExtensionHost& host, QWidget* window, const TSideWindowEntry& entry,
                QObject* parent);

    // To be called by the owner when its window is shown or closed, however that happened.
    void Shown(bool shown);

private:
    void ShowOrHide(bool show);
    QString Geometry() const;
    void RestoreGeometry(const QString& value);

    QPointer<QWidget> FWindow;
    QAction* FAction = nullptr;
    QString FLoadedGeometry;
    bool FEverShown = false;
};
