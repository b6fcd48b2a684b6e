// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard's way through the window: Tab follows the layout, panel by panel from the top
// (the receive panel, the rows at the left and at the right, the control panel), and within
// a panel line by line, top to bottom, left to right. Only controls in sight take part: the
// spare send lines below the window, rows out of their panel's view, hidden columns and
// disabled controls are passed over. A radio group is one stop, at its chosen button.

#include <QList>

class QWidget;

// The controls of window that Tab visits, in order.
QList<QWidget*> TabOrder(QWidget* window);

// The control after (or before) current, going round; nullptr when none is in sight. A
// current control that is not in the order starts at the first (or the last).
QWidget* NextInTabOrder(QWidget* window, QWidget* current, bool forward);
