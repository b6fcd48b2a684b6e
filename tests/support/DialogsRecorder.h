// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Replaces the message boxes for a test: records what would have been shown and answers
// input boxes from a queue. Installed for its lifetime.

#include "platform/Dialogs.h"

#include <QStringList>
#include <deque>
#include <optional>

class TDialogsRecorder : public TDialogs {
public:
    TDialogsRecorder();
    ~TDialogsRecorder() override;

    void ShowMessage(const QString& text) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    void ShowException(const QString& text) override;

    QStringList Messages; // message boxes
    QStringList Errors;   // general error boxes
    QStringList Queries;  // "caption|prompt|preset" of each input box
    // Answers for the next input boxes; nullopt means the user cancels.
    std::deque<std::optional<QString>> Answers;
};
