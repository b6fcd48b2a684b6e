// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Style.h"

#include "window/Style.h"

#include <QApplication>

void ApplyStyle(QApplication& app) {
    // Delegates entirely to ApplyDarkGoldStyle and adds nothing of its own.
    ApplyDarkGoldStyle(app);
}
