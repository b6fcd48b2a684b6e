#include "app/Style.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace {

const QColor Base(0x1e, 0x1c, 0x18);
const QColor Window(0x2b, 0x28, 0x22);
const QColor Button(0x3a, 0x35, 0x2b);
const QColor Text(0xf0, 0xe6, 0xd0);
const QColor Gold(0xd4, 0xa8, 0x3a);
const QColor Disabled(0x80, 0x78, 0x68);

QPalette DarkGoldPalette() {
    QPalette p;
    p.setColor(QPalette::Window, Window);
    p.setColor(QPalette::WindowText, Text);
    p.setColor(QPalette::Base, Base);
    p.setColor(QPalette::AlternateBase, Window);
    p.setColor(QPalette::Text, Text);
    p.setColor(QPalette::Button, Button);
    p.setColor(QPalette::ButtonText, Text);
    p.setColor(QPalette::BrightText, Gold);
    p.setColor(QPalette::Highlight, Gold);
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, Button);
    p.setColor(QPalette::ToolTipText, Text);
    p.setColor(QPalette::Link, Gold);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, Disabled);
    return p;
}

const char* StyleSheet = R"(
QPushButton { border: 1px solid #8a6d2a; border-radius: 2px; padding: 0px 1px;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a4336, stop:1 #2f2a22); }
QPushButton:hover { border-color: #d4a83a; }
QPushButton:pressed { background: #d4a83a; color: #1e1c18; }
QPushButton:disabled { border-color: #4a4336; color: #807868; }
QLineEdit, QComboBox { border: 1px solid #6b5a32; background: #1e1c18; padding: 0px 1px; }
QLineEdit:focus, QComboBox:focus { border-color: #d4a83a; }
QGroupBox { border: 1px solid #6b5a32; margin-top: 6px; }
QGroupBox::title { subcontrol-origin: margin; left: 6px; color: #d4a83a; }
QCheckBox { spacing: 3px; }
QCheckBox::indicator, QRadioButton::indicator { width: 11px; height: 11px; border: 1px solid #8a6d2a; background: #1e1c18; }
QRadioButton::indicator { border-radius: 6px; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: #d4a83a; }
)";

} // namespace

void ApplyStyle(QApplication& app) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    app.setPalette(DarkGoldPalette());
    app.setStyleSheet(QString::fromLatin1(StyleSheet));
}
