// SPDX-License-Identifier: GPL-3.0-or-later
// Selection with the mouse, words on a double click, scrolling while dragging, and copying.

#include "log/LogViewPrivate.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <cmath>

using namespace LogViewLimits;

void TLogView::TPrivate::MoveCursor(TLogPos pos, bool extend) {
    cursor = pos;
    // Without extend the anchor joins the cursor and the selection becomes empty; with extend the
    // anchor stays and the selection runs from it to the cursor.
    if (!extend)
        anchor = pos;
    q->viewport()->update();
}

TLogPos TLogView::TPrivate::PosAt(QPoint point) const {
    if (store.LineCount() == 0)
        return {};
    // floor keeps points above the margin negative, so a drag above the view steps up from the top
    // row.
    const int rowInView = int(std::floor(qreal(point.y() - kMargin) / lineHeight));
    const TLogRow row = rows.Step(top, rowInView);
    const qsizetype begin = rows.RowBegin(row);
    const qsizetype cells = rows.RowEnd(row) - begin;
    // Rounding puts the cursor after a cell clicked in its right half. Example: cellWidth 7, x -
    // kMargin = 18 gives 2.57, so cell 3. Clamping puts clicks past the row's end at its end.
    const qsizetype cell = qsizetype(std::lround((point.x() - kMargin) / cellWidth));
    return {row.line, begin + std::clamp<qsizetype>(cell, 0, cells)};
}

void TLogView::TPrivate::SelectWordAt(TLogPos pos) {
    const qsizetype length = store.LineLength(pos.line);
    const qsizetype from = std::max<qsizetype>(0, pos.column - kWordScanLimit);
    // Only a window of up to kWordScanLimit characters on each side is read, so a word search on a
    // very long line stays bounded. Example: column 100000 reads from 34464.
    const QString around = store.Mid(pos.line, from, 2 * kWordScanLimit + 1);
    auto wordCharAt = [&](qsizetype column) { return IsWordChar(around[column - from].unicode()); };
    // A click past the line's end or on a non-word character selects that one character; at the
    // line's end the selection is empty.
    if (pos.column >= length || !wordCharAt(pos.column)) {
        anchor = pos;
        cursor = {pos.line, std::min(length, pos.column + 1)};
        return;
    }
    qsizetype begin = pos.column;
    // The scan stops at the window's edges, so a longer word is cut there.
    while (begin > from && wordCharAt(begin - 1))
        --begin;
    qsizetype end = pos.column;
    while (end < from + around.size() && wordCharAt(end))
        ++end;
    anchor = {pos.line, begin};
    cursor = {pos.line, end};
}

// While a drag holds the pointer above or below the text, the view scrolls towards it.
void TLogView::TPrivate::AutoScroll() {
    const int height = q->viewport()->height();
    int delta = 0;
    // One row per step, plus one per full line height beyond the edge. Example: lineHeight 13, y =
    // -30 gives -3.
    if (dragPoint.y() < 0)
        delta = -(1 + -dragPoint.y() / lineHeight);
    else if (dragPoint.y() >= height)
        delta = 1 + (dragPoint.y() - height) / lineHeight;
    // The timer stops once the pointer is back inside or the button is released.
    if (delta == 0 || !dragging) {
        autoScrollTimer.stop();
        return;
    }
    ScrollTo(TopIndex() + delta);
    // After scrolling, the cursor goes to the pointer's column on the edge row of the view.
    const QPoint inside(dragPoint.x(), std::clamp(dragPoint.y(), 0, height - 1));
    MoveCursor(PosAt(inside), true);
}

void TLogView::SelectAll() {
    // The default TLogPos is the start of the log. The view does not scroll.
    FPrivate->anchor = {};
    FPrivate->cursor = FPrivate->store.End();
    viewport()->update();
}

QString TLogView::SelectedText() const {
    if (!FPrivate->HasSelection())
        return {};
    return FPrivate->store.Text(FPrivate->SelectionBegin(), FPrivate->SelectionEnd());
}

void TLogView::CopyToClipboard() const {
    // With nothing selected the clipboard keeps what it had.
    if (FPrivate->HasSelection())
        QApplication::clipboard()->setText(SelectedText());
}

void TLogView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Shift+click extends the selection from the existing anchor.
    FPrivate->MoveCursor(FPrivate->PosAt(event->position().toPoint()),
                         event->modifiers() & Qt::ShiftModifier);
    FPrivate->dragging = true;
    FPrivate->dragPoint = event->position().toPoint();
}

void TLogView::mouseMoveEvent(QMouseEvent* event) {
    if (!FPrivate->dragging || !(event->buttons() & Qt::LeftButton))
        return;
    FPrivate->dragPoint = event->position().toPoint();
    FPrivate->MoveCursor(FPrivate->PosAt(FPrivate->dragPoint), true);
    const bool outside =
        FPrivate->dragPoint.y() < 0 || FPrivate->dragPoint.y() >= viewport()->height();
    // The timer starts once the pointer leaves the view above or below; AutoScroll stops it.
    if (outside && !FPrivate->autoScrollTimer.isActive())
        FPrivate->autoScrollTimer.start();
}

void TLogView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    FPrivate->dragging = false;
    FPrivate->autoScrollTimer.stop();
}

void TLogView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || FPrivate->store.LineCount() == 0)
        return;
    // The press before the double click has already moved the cursor; the word selection replaces
    // it.
    FPrivate->SelectWordAt(FPrivate->PosAt(event->position().toPoint()));
    viewport()->update();
}
