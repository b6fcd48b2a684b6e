// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
class QApplication;
// The program's look: a dark theme with gold accents, applied before the window is made.
void ApplyStyle(QApplication& app);
