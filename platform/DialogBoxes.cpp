// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DialogBoxes.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QStyle>
#include <limits>

namespace {

// Title faces of common window managers run up to about 14 pixels, bold; the icon and three
// buttons beside the title take about 100 pixels more.
constexpr int TitlePixelSize = 14;
constexpr int TitleBarButtons = 110;

// The title as the window manager may get it: where the application has a display name,
// some platforms add it to every title but its own.
QString ShownTitle(const QString& title) {
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() || title == name ? title : title + QStringLiteral(" — ") + name;
}

} // namespace

int TitleRoom(const QString& title) {
    QFont face = QApplication::font();
    face.setPixelSize(TitlePixelSize);
    face.setBold(true);
    return QFontMetrics(face).horizontalAdvance(ShownTitle(title)) + TitleBarButtons;
}

std::unique_ptr<QMessageBox> NewMessageBox(QMessageBox::Icon icon, const QString& title,
                                           const QString& text, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, QMessageBox::Ok, parent);
    // A message box sizes itself to its layout when shown; a spacer across the whole grid is
    // the one minimum width it keeps.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(
            new QSpacerItem(TitleRoom(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

std::unique_ptr<QInputDialog> NewInputBox(const QString& caption, const QString& prompt,
                                          const QString& value, QWidget* parent) {
    auto box = std::make_unique<QInputDialog>(parent);
    box->setWindowTitle(caption);
    box->setLabelText(prompt);
    box->setInputMode(QInputDialog::TextInput);
    box->setTextValue(value);
    if (auto* field = box->findChild<QLineEdit*>())
        field->setMaxLength(std::numeric_limits<int>::max());
    // The dialog's layout, made when it is first shown, sets the dialog's minimum size from
    // its contents; the prompt's minimum width is the one it keeps.
    if (auto* label = box->findChild<QLabel*>()) {
        const int margins = box->style()->pixelMetric(QStyle::PM_LayoutLeftMargin) +
                            box->style()->pixelMetric(QStyle::PM_LayoutRightMargin);
        label->setMinimumWidth(TitleRoom(caption) - margins);
    }
    return box;
}
