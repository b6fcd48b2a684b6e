// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's geometry rules as plain functions: how far the splitters and a shrinking
// window may squeeze each panel, and where a stored outer rectangle may go on the screens at
// hand. No widget is touched here, so tests call these directly.

#include <QList>
#include <QRect>
#include <QSize>

constexpr int SplitterThickness = 5;

// The least each panel keeps, whatever the splitters or the window's size ask: the receive
// panel its caption line, the row area its header and one row, the control panel and the
// row panels their collapsed size (where their "+" button stays in reach).
constexpr int MinPanel1Height = 30;
constexpr int MinRowAreaHeight = 49;
constexpr int MinPanel2Height = 35;
constexpr int MinPanel3Width = 35;
constexpr int MinPanel4Width = 35;

// The smallest client area at which no two designed controls overlap that do not overlap at
// the designed size. The width is set by the control panel, whose right-anchored group meets
// its fixed "Tcp Server " box when narrower; the height leaves the log a few lines.
constexpr QSize MinClientSize{818, 291};

// Heights of the vertical stack Panel1 / Splitter1 / row area / Splitter3 / Panel2 that fit a
// client height: the control panel gives way only to the minimum of the others, the receive
// panel gives way first.
struct TVerticalFit {
    int panel1;
    int panel2;
};
TVerticalFit FitVertical(int clientHeight, int panel1, int panel2);

// The width of Panel3 that leaves Panel4 and itself their minimum in a client width.
int FitPanel3Width(int clientWidth, int panel3);

// Room for the title bar when the window system has not told its height yet.
constexpr int DefaultTitleHeight = 24;
// How much of the title bar, across, must lie on a screen for the user to grab it.
constexpr int TitleGrip = 100;

// A stored outer rectangle (raw integers from a file, any value) brought into range: its size
// between minOuter and the available area of the screen it is placed on, its place moved in
// as little as needed when its title bar (titleHeight high) would be out of every screen's
// available area. Values in range come back unchanged. With no screen, the size is only
// kept from below.
QRect ReachableOuterRect(qint64 left, qint64 top, qint64 width, qint64 height, QSize minOuter,
                         const QList<QRect>& availableAreas, int titleHeight);
