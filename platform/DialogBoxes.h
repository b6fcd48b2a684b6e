// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message boxes and the input box as the user sees them. A window manager draws their
// title in a face of its own, beside its buttons, and cuts a title that does not fit; the
// boxes are made wide enough for the whole title.

#include <QMessageBox>
#include <QString>
#include <memory>

class QInputDialog;
class QWidget;

// The width a window needs for the window manager to show its title whole: the text (with the
// application's name, where the platform adds it) in a bold face larger than the program's,
// and room for the manager's icon and buttons.
int TitleRoom(const QString& title);

std::unique_ptr<QMessageBox> NewMessageBox(QMessageBox::Icon icon, const QString& title,
                                           const QString& text, QWidget* parent);
// The input box's field holds any length of text.
std::unique_ptr<QInputDialog> NewInputBox(const QString& caption, const QString& prompt,
                                          const QString& value, QWidget* parent);
