// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Hex döküm": received bytes shown as the lines of a hex dump (offset, sixteen hex pairs,
// the ASCII between bars) instead of as "hex / string" chooses. Switched in the log's
// context menu, kept in [Ekler] Dokum; like "hex / string" it applies to what arrives next.

#include <QObject>

class QAction;
class TExtensionHost;

class THexDump : public QObject {
    Q_OBJECT
public:
    explicit THexDump(TExtensionHost& host);

private:
    QAction* FEntry = nullptr;
};
