// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/DialogsRecorder.h"

// Installs this recorder through SetDialogs, so the program's message and input boxes come here
// instead of appearing; the destructor hands back a null.
TDialogsRecorder::TDialogsRecorder() {
    SetDialogs(this);
}

TDialogsRecorder::~TDialogsRecorder() {
    SetDialogs(nullptr);
}

void TDialogsRecorder::ShowMessage(const QString& text) {
    Messages << text;
}

// Each query is recorded with its preset value first; an empty queue and a nullopt answer both act
// as a cancel, leaving value untouched.
bool TDialogsRecorder::InputQuery(const QString& caption, const QString& prompt, QString& value) {
    Queries << caption + u'|' + prompt + u'|' + value;
    if (Answers.empty())
        return false;
    std::optional<QString> answer = Answers.front();
    Answers.pop_front();
    if (!answer)
        return false;
    value = *answer;
    return true;
}

void TDialogsRecorder::ShowException(const QString& text) {
    Errors << text;
}
