// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's outer geometry (frame included), as Data.ini stores it.

#include <QRect>
#include <QSize>
#include <QtGlobal>

class QWidget;

// A stored outer rectangle as read, before any check: any integer may come from the file.
struct TStoredOuter {
    qint64 left, top, width, height;
};

// The outer rectangle of a window as the user sees it.
QRect OuterGeometry(const QWidget* window);

// Puts a top-level window at a stored outer rectangle, brought into range first (at least the
// minimum client size plus the frame, at most the screen's available area, the title bar in
// reach). Where the window system tells the frame only some time after the window is shown
// (X11), the rectangle is applied again once the frame is known, so that closing and starting
// again gives the same outer rectangle every time.
void ApplyOuterGeometry(QWidget* window, const TStoredOuter& stored, QSize minClient);
