// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/LayoutFocus.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QWidget>
#include <algorithm>

namespace {

// Controls whose tops lie within this many pixels of a line's first control belong to that
// line (the designed controls of one line differ by a few pixels).
constexpr int LineSlack = 10;

bool InSight(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && !w->visibleRegion().isEmpty();
}

bool TakesTab(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// A radio button is a stop only as the chosen one of its group (the first when none is).
bool RadioStop(const QRadioButton* radio) {
    const QButtonGroup* group = radio->group();
    if (!group)
        return true;
    if (const QAbstractButton* chosen = group->checkedButton())
        return chosen == radio;
    for (QAbstractButton* b : group->buttons())
        if (InSight(b))
            return b == radio;
    return false;
}

// The direct children of parent in reading order: line by line, left to right.
QList<QWidget*> ReadingOrder(const QWidget* parent) {
    QList<QWidget*> children;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisible())
            children << w;
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    QList<QWidget*> ordered;
    for (qsizetype start = 0; start < children.size();) {
        qsizetype end = start;
        const int lineTop = children[start]->y();
        while (end < children.size() && children[end]->y() < lineTop + LineSlack)
            ++end;
        QList<QWidget*> line = children.mid(start, end - start);
        std::stable_sort(line.begin(), line.end(),
                         [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        ordered << line;
        start = end;
    }
    return ordered;
}

void Collect(const QWidget* parent, QList<QWidget*>& out) {
    for (QWidget* w : ReadingOrder(parent)) {
        if (TakesTab(w)) {
            auto* radio = qobject_cast<QRadioButton*>(w);
            if (InSight(w) && (!radio || RadioStop(radio)))
                out << w;
        } else {
            Collect(w, out); // a panel or a group: its controls in their own reading order
        }
    }
}

} // namespace

QList<QWidget*> TabOrder(QWidget* window) {
    QList<QWidget*> order;
    Collect(window, order);
    return order;
}

QWidget* NextInTabOrder(QWidget* window, QWidget* current, bool forward) {
    const QList<QWidget*> order = TabOrder(window);
    if (order.isEmpty())
        return nullptr;
    const qsizetype at = order.indexOf(current);
    if (at < 0)
        return forward ? order.front() : order.back();
    const qsizetype n = order.size();
    return order[(at + (forward ? 1 : n - 1)) % n];
}
