// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every message box, input box and the general error box go through one interface,
// so tests can put a recorder in place and no modal box can hang them.

#include <QString>

class QWidget;

class TDialogs {
public:
    virtual ~TDialogs() = default;
    // A message box with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // The input box: true and the answer in value when accepted; value unchanged otherwise.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // The general error box: an error that ended a user action.
    virtual void ShowException(const QString& text) = 0;
};

// The dialogs in use; the Qt message boxes unless a test installed others.
TDialogs& Dialogs();
// Installs replacement dialogs (not owned); nullptr restores the Qt ones.
void SetDialogs(TDialogs* dialogs);
// The window that message boxes are centred on.
void SetDialogParent(QWidget* parent);
// The program's title: the caption of its message boxes. Kept apart from the application
// display name, which the window system appends to every window title.
void SetApplicationTitle(const QString& title);
// The title set, else the application's name.
QString ApplicationTitle();

// Shows the exception being handled in the general error box.
void ShowCurrentException();

// Runs one user action; an exception that escapes it ends in the general error box
// with its text, and the program goes on. A template, as every event passes through it.
template <class Action> void Guarded(Action&& action) {
    try {
        action();
    } catch (...) {
        ShowCurrentException();
    }
}
