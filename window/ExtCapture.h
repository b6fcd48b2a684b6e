// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Kayıt": a capture file of what arrives, in one of two forms: every received byte exactly
// as it arrived (from every transport), or the log's text as it is shown (time stamps, sent
// data and the log's own lines included) as UTF-8. The file's name and size show beside the
// button while it runs; a write error ends it with a message.
//
// The button's context menu (also "Kayıt" in the log's context menu) holds the choices,
// each kept in [Ekler] and used from the next capture on: the form, whether an existing
// file is emptied (as the capture always did) or continued, a part size at which the
// capture goes on in a numbered next file, and the folder of quick captures. "Hızlı kayıt"
// (Ctrl+Shift+K) starts a capture at once under a name made of the date and time, and stops
// the running one when pressed again.

#include "log/LogCapture.h"

#include <QObject>
#include <QTimer>
#include <functional>

class QAction;
class QDateTime;
class QLabel;
class QMenu;
class QPushButton;
class TExtensionHost;

class TCapture : public QObject {
    Q_OBJECT
public:
    enum class TForm { Raw, Text };

    explicit TCapture(TExtensionHost& host);
    ~TCapture() override;

    // Asks where the capture goes, and which folder quick captures go to; empty when the
    // user cancels (tests answer here).
    std::function<QString()> AskFile;
    std::function<QString()> AskFolder;
    const TLogCapture& File() const { return FFile; }
    // The folder quick captures go to: the one chosen, else the home folder.
    QString QuickFolder() const;
    // The name of a quick capture made at that time.
    static QString QuickFileName(const QDateTime& at, TForm form);

private:
    void CreateMenu(TExtensionHost& host);
    QAction* AddChoice(const QString& name, const QString& caption, bool checked);
    void AddEklerKeys(TExtensionHost& host);
    void Clicked();
    void QuickCapture();
    void Start(const QString& path);
    void Stop();
    void TakeText(const QString& text);
    void ShowStatus();
    void AskPartSize();
    void AskQuickFolder();
    void ShowChoices();
    TForm ChosenForm() const;
    bool AppendChosen() const;

    TExtensionHost& FHost;
    QPushButton* FButton = nullptr;
    QLabel* FStatus = nullptr;
    QMenu* FMenu = nullptr;
    QAction* FRaw = nullptr;
    QAction* FText = nullptr;
    QAction* FOverwrite = nullptr;
    QAction* FAppend = nullptr;
    QAction* FPartSize = nullptr;
    QAction* FFolder = nullptr;
    QAction* FQuick = nullptr;
    int FPartMiB = 0;
    QString FQuickFolder;
    TLogCapture FFile;
    TForm FRunningForm = TForm::Raw;
    // The file began empty: a line break opening the first text is no line's end.
    bool FSkipLeadingBreak = false;
    int FPartsSaid = 1;
    QTimer FStatusTimer;
};
