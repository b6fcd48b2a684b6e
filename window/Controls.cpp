// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/Controls.h"

#include "window/Style.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVariant>
#include <limits>

int Tag(const QObject* component) {
    // The value is a dynamic property, so a component that never had a tag reads as 0.
    return component->property("Tag").toInt();
}

void SetTag(QObject* component, int value) {
    component->setProperty("Tag", value);
}

void HoldAnyLength(QLineEdit* edit) {
    edit->setMaxLength(std::numeric_limits<int>::max());
}

int CaptionExtent(const QCheckBox* box) {
    return IndicatorSize + IndicatorGap + box->fontMetrics().horizontalAdvance(box->text()) + 2;
}

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
}

void TPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnDblClick)
        OnDblClick();
    // The base handler still runs after the callback, so the frame's default handling is kept.
    QFrame::mouseDoubleClickEvent(event);
}

TSplitterBar::TSplitterBar(QWidget* parent, TAlign align) : QWidget(parent), FAlign(align) {
    setCursor(align == alLeft ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void TSplitterBar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor(0, 255, 0));
}

void TSplitterBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    FDragging = true;
    const QPoint p = event->position().toPoint();
    // Stores where along its own axis the bar was grabbed, so the same point stays under the
    // pointer during the drag.
    FGrab = FAlign == alLeft ? p.x() : p.y();
}

// The bar follows the pointer where its owner lets it: a pointer beyond the limit moves
// nothing until it comes back to where the bar stopped.
void TSplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (!FDragging)
        return;
    // Mapped to parent coordinates, because x() and y() are in the parent's space. With the bar at
    // 100 and grabbed at 2, a pointer at 110 gives wanted 108 and delta 8.
    const QPoint p = mapToParent(event->position().toPoint());
    const int wanted = (FAlign == alLeft ? p.x() : p.y()) - FGrab;
    const int delta = wanted - (FAlign == alLeft ? x() : y());
    if (delta != 0 && OnDrag)
        OnDrag(delta);
}

void TSplitterBar::mouseReleaseEvent(QMouseEvent*) {
    // Any button's release ends the drag, not only the left one.
    FDragging = false;
}

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), FGroup(new QButtonGroup(this)) {
    FGroup->setExclusive(true);
    const int top = 15;
    const int itemHeight = 17;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // Rows are stacked 17 pixels apart from 15 down. The id is the list index, so checkedId
        // returns the item index, and -1 when none is checked.
        button->setGeometry(8, top + i * itemHeight, 200, itemHeight);
        FGroup->addButton(button, i);
        FButtons << button;
    }
}

int TRadioGroup::ItemIndex() const {
    return FGroup->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    // An index outside the list unchecks every button.
    if (index >= 0 && index < FButtons.size()) {
        FButtons[index]->setChecked(true);
        return;
    }
    // An exclusive group will not let its last checked button go; lift that for a moment.
    FGroup->setExclusive(false);
    for (QRadioButton* b : FButtons)
        b->setChecked(false);
    FGroup->setExclusive(true);
}

int TRadioGroup::Count() const {
    return int(FButtons.size());
}

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::SetBrushColor(const QColor& color) {
    FColor = color;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(FColor);
    // Shrunk by one pixel so the one-pixel outline falls inside the widget on the right and
    // bottom.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
