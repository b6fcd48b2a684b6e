// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/Style.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>

// One set of colours, built on the first call and kept for the program's life. The palette, the
// style sheet, the indicator drawing and the contrast pairs all read from it, so a change here
// reaches all four.
const TStyleColours& StyleColours() {
    static const TStyleColours colours{
        QColor(0x1e, 0x1c, 0x18), // base
        QColor(0x2b, 0x28, 0x22), // window
        QColor(0x4a, 0x43, 0x36), // buttonTop
        QColor(0x2f, 0x2a, 0x22), // buttonBottom
        QColor(0xf0, 0xe6, 0xd0), // text
        QColor(0xa8, 0x9c, 0x84), // disabledText
        QColor(0xd4, 0xa8, 0x3a), // gold
        QColor(0xf0, 0xc8, 0x50), // brightGold
        QColor(0x1e, 0x1c, 0x18), // onGold
        QColor(0x8a, 0x6d, 0x2a), // frame
        QColor(0x6b, 0x5a, 0x32), // dullFrame
    };
    return colours;
}

namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Relative luminance, 0 for black and 1 for white, with green weighted most and blue least.
double Luminance(const QColor& c) {
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

} // namespace

// Ranges from 1 (equal luminance) to 21. Black against white gives (1 + 0.05) / (0 + 0.05) = 21.
// The larger luminance always goes on top, so the argument order does not matter.
double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Each entry is a description followed by a text colour and the background it is drawn on there,
// as the palette and the style sheet pair them, so each pair can be measured with ContrastRatio.
QList<TColourPair> TextColourPairs() {
    const TStyleColours& c = StyleColours();
    return {
        {QStringLiteral("labels, check boxes, menus, tool tips, dialogs"), c.text, c.window},
        {QStringLiteral("fields, lists, the log"), c.text, c.base},
        {QStringLiteral("buttons, top"), c.text, c.buttonTop},
        {QStringLiteral("buttons, bottom"), c.text, c.buttonBottom},
        {QStringLiteral("pressed buttons, selected entries and menu items"), c.onGold, c.gold},
        {QStringLiteral("group titles"), c.gold, c.window},
        {QStringLiteral("disabled buttons, labels, menu items"), c.disabledText, c.window},
        {QStringLiteral("disabled fields and lists, place holders"), c.disabledText, c.base},
        {QStringLiteral("tick and focus mark on fields"), c.brightGold, c.base},
        {QStringLiteral("focus mark on panels"), c.brightGold, c.window},
    };
}

QPalette DarkGoldPalette() {
    const TStyleColours& c = StyleColours();
    // A flat button colour between buttonTop and buttonBottom, used for the Button and Mid roles;
    // push buttons themselves get the gradient from the style sheet.
    const QColor button = QColor(0x3a, 0x35, 0x2b);
    QPalette p;
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Window, c.window},
        {QPalette::WindowText, c.text},
        {QPalette::Base, c.base},
        {QPalette::AlternateBase, c.window},
        {QPalette::ToolTipBase, c.window},
        {QPalette::ToolTipText, c.text},
        {QPalette::PlaceholderText, c.disabledText},
        {QPalette::Text, c.text},
        {QPalette::Button, button},
        {QPalette::ButtonText, c.text},
        {QPalette::BrightText, c.brightGold},
        {QPalette::Light, c.buttonTop.lighter(130)},
        {QPalette::Midlight, c.buttonTop},
        {QPalette::Mid, button},
        {QPalette::Dark, c.base},
        {QPalette::Shadow, Qt::black},
        {QPalette::Highlight, c.gold},
        {QPalette::HighlightedText, c.onGold},
        {QPalette::Link, c.gold},
        {QPalette::LinkVisited, c.gold},
    };
    // setColor without a group sets the role in every colour group, Disabled included.
    for (const auto& [role, colour] : roles)
        p.setColor(role, colour);
    // This must follow the loop above. It overrides only the Disabled group, so active and
    // inactive text keep c.text.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                      QPalette::PlaceholderText, QPalette::ToolTipText})
        p.setColor(QPalette::Disabled, role, c.disabledText);
    // Disabled buttons are flat, on the panel's colour (as the style sheet draws them).
    p.setColor(QPalette::Disabled, QPalette::Button, c.window);
    return p;
}

// The sheet is written with @name placeholders, each replaced below by its colour's "#rrggbb"
// name. Focus and hover are told apart by width as well as by colour: a 1 px gold border on hover,
// 2 px bright gold on focus. Padding drops by the extra pixel so the content does not move.
QString DarkGoldStyleSheet() {
    const TStyleColours& c = StyleColours();
    // Focus widens a frame to two pixels of bright gold, a mark that differs from the hover's.
    QString sheet = QStringLiteral(R"(
QPushButton { color: @text; border: 1px solid @frame; border-radius: 2px; padding: 0px 1px;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @buttonTop, stop:1 @buttonBottom); }
QPushButton:hover { border-color: @gold; }
QPushButton:focus { border: 2px solid @brightGold; padding: 0px; }
QPushButton:pressed { background: @gold; color: @onGold; }
QPushButton:disabled { background: @window; color: @disabledText; border-color: @dullFrame; }
QLineEdit, QComboBox { color: @text; background: @base; border: 1px solid @dullFrame; padding: 0px 1px; }
QLineEdit:hover, QComboBox:hover { border-color: @gold; }
QLineEdit:focus, QComboBox:focus { border: 2px solid @brightGold; padding: 0px; }
QLineEdit:disabled, QComboBox:disabled { color: @disabledText; border-color: @dullFrame; }
QComboBox { combobox-popup: 0; }
QComboBox QAbstractItemView { color: @text; background: @base; border: 1px solid @gold;
                              selection-color: @onGold; selection-background-color: @gold; outline: 0; }
TLogView { border: 2px solid @dullFrame; }
TLogView:focus { border-color: @brightGold; }
QGroupBox { color: @text; border: 1px solid @dullFrame; margin-top: 6px; }
QGroupBox::title { subcontrol-origin: margin; left: 6px; color: @gold; }
QToolTip { color: @text; background: @window; border: 1px solid @gold; }
QMenu { color: @text; background: @window; border: 1px solid @frame; }
QMenu::item { padding: 3px 16px 3px 16px; }
QMenu::item:selected { color: @onGold; background: @gold; }
QMenu::item:disabled { color: @disabledText; background: @window; }
)");
    const std::pair<const char*, QColor> names[] = {
        {"@buttonTop", c.buttonTop},
        {"@buttonBottom", c.buttonBottom},
        {"@brightGold", c.brightGold},
        {"@disabledText", c.disabledText},
        {"@dullFrame", c.dullFrame},
        {"@onGold", c.onGold},
        {"@window", c.window},
        {"@frame", c.frame},
        {"@text", c.text},
        {"@base", c.base},
        {"@gold", c.gold},
    };
    // replace substitutes every occurrence. For example, each @gold becomes "#d4a83a".
    for (const auto& [name, colour] : names)
        sheet.replace(QLatin1String(name), colour.name());
    return sheet;
}

namespace {

// Fusion with indicators of the program's own: a gold-framed box with a tick when checked, a
// ring with a dot when chosen, and a focus mark whenever the control has the focus (Fusion
// shows it only after the keyboard was used).
class TDarkGoldStyle : public QProxyStyle {
public:
    // The proxy wraps a Fusion style made by the factory and takes ownership of it. Everything not
    // overridden here is drawn and measured by Fusion.
    TDarkGoldStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    // Check boxes and radio buttons share one indicator size and one gap to their label, so both
    // kinds line up in a column; every other metric comes from Fusion.
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return IndicatorSize;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return IndicatorGap;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    // The three overridden elements return after being drawn here, so Fusion never paints over
    // them. Every other element falls through to Fusion.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        switch (element) {
        case PE_IndicatorCheckBox:
            DrawCheckBox(*option, *painter);
            return;
        case PE_IndicatorRadioButton:
            DrawRadioButton(*option, *painter);
            return;
        case PE_FrameFocusRect:
            DrawFocusMark(*option, *painter);
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

private:
    static bool Enabled(const QStyleOption& o) { return o.state & State_Enabled; }

    // A disabled indicator gets the dull frame, one under the mouse gets bright gold, and any
    // other gets gold.
    static QColor Rim(const QStyleOption& o) {
        const TStyleColours& c = StyleColours();
        if (!Enabled(o))
            return c.dullFrame;
        return o.state & State_MouseOver ? c.brightGold : c.gold;
    }

    static QColor Mark(const QStyleOption& o) {
        return Enabled(o) ? StyleColours().brightGold : StyleColours().disabledText;
    }

    // Saves the painter and sets the rim and fill that check boxes and radio buttons share;
    // the caller restores it. Returns the outline, inset so a 1 px rim falls on whole pixels.
    static QRectF BeginIndicator(const QStyleOption& o, QPainter& p) {
        const TStyleColours& c = StyleColours();
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Rim(o), 1));
        p.setBrush(Enabled(o) ? c.base : c.window);
        return QRectF(o.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    }

    // The mark pen replaces the rim pen once the box is drawn. The inner area is inset a further
    // 2.5 px on each side, so the 2 px round-capped strokes keep clear of the rim.
    static void DrawCheckBox(const QStyleOption& o, QPainter& p) {
        const QRectF box = BeginIndicator(o, p);
        p.drawRect(box);
        p.setPen(QPen(Mark(o), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QRectF in = box.adjusted(2.5, 2.5, -2.5, -2.5);
        if (o.state & State_On) {
            QPainterPath tick;
            // The tick runs from the middle of the left edge down to 40% of the width at the
            // bottom, then up to the top-right corner. The brush is cleared so the open path is
            // not filled.
            tick.moveTo(in.left(), in.center().y());
            tick.lineTo(in.left() + in.width() * 0.4, in.bottom());
            tick.lineTo(in.right(), in.top());
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        } else if (o.state & State_NoChange) {
            p.drawLine(QPointF(in.left(), in.center().y()), QPointF(in.right(), in.center().y()));
        }
        // This balances the save made in BeginIndicator.
        p.restore();
    }

    static void DrawRadioButton(const QStyleOption& o, QPainter& p) {
        const QRectF ring = BeginIndicator(o, p);
        p.drawEllipse(ring);
        if (o.state & State_On) {
            p.setPen(Qt::NoPen);
            p.setBrush(Mark(o));
            // The dot's radius is the outline's size divided by 4.5. An outline 11 px wide gives a
            // radius of about 2.4, a dot about 4.9 px across.
            p.drawEllipse(ring.center(), ring.width() / 4.5, ring.height() / 4.5);
        }
        p.restore();
    }

    // A 1 px bright gold rectangle drawn whenever Qt asks for a focus frame. The -1 on right and
    // bottom keeps it within o.rect, because QRect's right() is left + width - 1 and the pen adds
    // one pixel.
    static void DrawFocusMark(const QStyleOption& o, QPainter& p) {
        p.save();
        p.setPen(QPen(StyleColours().brightGold, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(o.rect.adjusted(0, 0, -1, -1));
        p.restore();
    }
};

} // namespace

// The returned style belongs to the caller; QApplication::setStyle takes ownership of it.
QStyle* CreateDarkGoldStyle() {
    return new TDarkGoldStyle;
}

// The palette is set after the style because setStyle resets the application palette. The style
// sheet comes last and is drawn on top of both.
void ApplyDarkGoldStyle(QApplication& app) {
    app.setStyle(CreateDarkGoldStyle());
    app.setPalette(DarkGoldPalette());
    app.setStyleSheet(DarkGoldStyleSheet());
}
