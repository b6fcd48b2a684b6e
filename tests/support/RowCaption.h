// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Renames a send row's button as a user does: a right click on the button, then "İsim Ata"
// in its menu, answering the input box with the caption.

#include "tests/support/WindowFixture.h"

#include <QAction>
#include <QMenu>

inline bool RenameRowButton(TWindowFixture& w, const QString& buttonName, const QString& caption) {
    auto* button = w.Get<QPushButton>(buttonName);
    QTest::mouseClick(button, Qt::RightButton, Qt::NoModifier, button->rect().center());
    w.ContextMenu(buttonName);
    auto* menu = w.Get<QMenu>(QStringLiteral("PopupMenu1"));
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000))
        return false;
    w.Dialogs.Answers.push_back(caption);
    auto* rename = w.Get<QAction>(QStringLiteral("simAta1"));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(rename).center());
    return button->text() == caption;
}
