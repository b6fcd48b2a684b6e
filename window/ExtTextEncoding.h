// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Metin: UTF-8": received text read, and text sends written, as UTF-8 instead of the code
// page's rules. The window does the reading and writing; this feature holds the choice,
// kept in [Ekler] KodSayfasi ("" or "UTF-8").

#include <QObject>

class QAction;
class TExtensionHost;

class TTextEncoding : public QObject {
    Q_OBJECT
public:
    explicit TTextEncoding(TExtensionHost& host);

private:
    void ApplyKey(const QString& value);

    TExtensionHost& FHost;
    QAction* FUtf8 = nullptr;
};
