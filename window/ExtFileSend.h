// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Dosya Gönder…" (Ctrl+Shift+D, or the log's context menu): a file's bytes streamed to the
// transport the bottom line's send uses, as they are, line by line or in blocks, with a
// pause after each line or block; a progress window with bytes, percent, rate and time
// left, which Escape or "İptal" cancels. The log tells how it ended and, with "Giden" on,
// shows one line for the file in place of its bytes. The dialog's choices are kept in a
// section of their own, [DosyaGonder], once a file has been sent.

#include "window/FileSendDialog.h"
#include "window/FileSender.h"

#include <QObject>
#include <QPointer>

class QAction;
class TExtensionHost;
class TIniFile;

class TFileSend : public QObject {
    Q_OBJECT
public:
    explicit TFileSend(TExtensionHost& host);

    // The dialog of the moment, or the progress window while a send runs (tests drive them).
    TFileSendDialog* Dialog() const { return FDialog; }
    TFileSendProgress* Progress() const { return FProgress; }
    bool Sending() const { return FSender; }

private:
    void Triggered();
    void Start(const TFileSendChoice& choice);
    void Ended(TFileSender::TEnd end);
    void LoadSettings(const TIniFile& ini);
    void SaveSettings(TIniFile& ini) const;

    TExtensionHost& FHost;
    QAction* FAction = nullptr;
    TFileSendChoice FChoice;
    // The section is written once a send was asked for, or when the file already had it.
    bool FKeep = false;
    QPointer<TFileSendDialog> FDialog;
    QPointer<TFileSendProgress> FProgress;
    QPointer<TFileSender> FSender;
};
