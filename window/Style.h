// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's look: dark surfaces with gold accents, in one table of colours from which the
// palette, the style sheet and the drawn indicators are made. Every text stands at a contrast
// of at least 4.5:1 against what it is drawn on, in every state (normal, hover, focus,
// pressed, selected, disabled), in the window, its lists, menus, dialogs and tool tips.

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>

class QApplication;
class QStyle;

// Check boxes and radio buttons: the size of the box or ring, and the gap to the caption.
constexpr int IndicatorSize = 11;
constexpr int IndicatorGap = 3;

struct TStyleColours {
    QColor base;      // edit fields, lists, the log
    QColor window;    // panels, dialogs, menus
    QColor buttonTop; // push buttons, a gradient from top to bottom
    QColor buttonBottom;
    QColor text;         // every text in its normal state
    QColor disabledText; // dimmer, still readable
    QColor gold;         // accents: titles, frames in focus, the selection
    QColor brightGold;   // the focus mark and the tick
    QColor onGold;       // text on gold (selected entries, pressed buttons)
    QColor frame;        // frames of buttons
    QColor dullFrame;    // frames of fields and groups, and of disabled buttons
};

const TStyleColours& StyleColours();

// The least contrast between a text and its background (the WCAG rule for normal text).
constexpr double MinTextContrast = 4.5;
// The contrast ratio of two colours, 1 to 21 (WCAG relative luminance).
double ContrastRatio(const QColor& a, const QColor& b);

// One text colour over the background it is drawn on, in one state of one kind of control.
struct TColourPair {
    QString where;
    QColor text;
    QColor background;
};
// Every text colour the style sheet and the palette set, with the backgrounds beneath them.
QList<TColourPair> TextColourPairs();

QPalette DarkGoldPalette();
QString DarkGoldStyleSheet();
// Fusion, with check boxes and radio buttons that show a tick and a dot, and a focus mark
// that shows whenever a control has the focus.
QStyle* CreateDarkGoldStyle();

// Sets the style, the palette and the style sheet on the application.
void ApplyDarkGoldStyle(QApplication& app);
