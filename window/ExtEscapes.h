// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Escapes in text sends (\r \n \t \0 \\ \xHH): switched in the log's context menu, kept in
// [Ekler] Kacis. The window asks the host for a text send's bytes; with this on, the host
// reads the escapes first.

#include <QObject>

class QAction;
class TExtensionHost;

class TEscapes : public QObject {
    Q_OBJECT
public:
    explicit TEscapes(TExtensionHost& host);

private:
    void Switch(bool on);

    TExtensionHost& FHost;
    QAction* FEntry = nullptr;
};
