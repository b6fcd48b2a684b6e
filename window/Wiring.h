// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Connects controls to the window's handlers. Every handler runs guarded: an error that
// escapes it ends in the general error box and the program goes on.

#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <functional>

template <class Form> using THandler = void (Form::*)(QObject*);

template <class Form> void OnClick(Form* form, QAbstractButton* button, THandler<Form> handler) {
    QObject::connect(button, &QAbstractButton::clicked, form,
                     [form, button, handler] { Guarded([&] { (form->*handler)(button); }); });
}

// Check boxes react to every change of state, by the user or by code, as the original's do.
template <class Form> void OnToggle(Form* form, QCheckBox* box, THandler<Form> handler) {
    QObject::connect(box, &QCheckBox::toggled, form,
                     [form, box, handler] { Guarded([&] { (form->*handler)(box); }); });
}

template <class Form> void OnChange(Form* form, QLineEdit* edit, THandler<Form> handler) {
    QObject::connect(edit, &QLineEdit::textChanged, form,
                     [form, edit, handler] { Guarded([&] { (form->*handler)(edit); }); });
}

// Sees events of one control without consuming them.
class TEventTap : public QObject {
public:
    TEventTap(QObject* target, std::function<void(QEvent*)> tap)
        : QObject(target), FTap(std::move(tap)) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        FTap(event);
        return false;
    }

private:
    std::function<void(QEvent*)> FTap;
};

// Key-down of a control with the key code (Enter as 13), not consumed.
template <class Form>
void OnKeyDown(Form* form, QWidget* control, void (Form::*handler)(QObject*, int)) {
    new TEventTap(control, [form, control, handler](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return;
        int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            key = 13;
        Guarded([&] { (form->*handler)(control, key); });
    });
}

// Any mouse button pressed on a control.
template <class Form> void OnMouseDown(Form* form, QWidget* control, THandler<Form> handler) {
    new TEventTap(control, [form, control, handler](QEvent* e) {
        if (e->type() == QEvent::MouseButtonPress)
            Guarded([&] { (form->*handler)(control); });
    });
}
