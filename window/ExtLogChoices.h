// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Zaman" and "Giden": the wall-clock time before each log line, and the sent bytes in the
// log. The log obeys them; this feature only holds the choice.

#include <QObject>

class QCheckBox;
class TExtensionHost;

class TLogChoices : public QObject {
    Q_OBJECT
public:
    explicit TLogChoices(TExtensionHost& host);

private:
    QCheckBox* FTimestamps = nullptr;
    QCheckBox* FSentData = nullptr;
};
