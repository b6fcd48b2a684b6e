// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Kayıt": a capture file of every received byte, exactly as it arrived, from every
// transport. The file's name and size show beside the button while it runs; a write error
// ends it with a message.

#include "log/LogCapture.h"

#include <QObject>
#include <QTimer>
#include <functional>

class QLabel;
class QPushButton;
class TExtensionHost;

class TCapture : public QObject {
    Q_OBJECT
public:
    explicit TCapture(TExtensionHost& host);
    ~TCapture() override;

    // Asks where the capture goes; empty when the user cancels (tests answer here).
    std::function<QString()> AskFile;
    const TLogCapture& File() const { return FFile; }

private:
    void Clicked();
    void Start();
    void Stop();
    void ShowStatus();

    TExtensionHost& FHost;
    QPushButton* FButton = nullptr;
    QLabel* FStatus = nullptr;
    TLogCapture FFile;
    QTimer FStatusTimer;
};
