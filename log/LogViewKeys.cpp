// SPDX-License-Identifier: GPL-3.0-or-later
// Keys and scrolling: where the top row is, the scroll bar, following new data, cursor moves.

#include "log/LogFindBar.h"
#include "log/LogViewPrivate.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

using namespace LogViewLimits;

// Whole rows that fit below the top margin, never fewer than one, so paging and scrolling still
// move on a viewport lower than a line. Example: height 100, lineHeight 13 gives (100 - 2) / 13 =
// 7.
int TLogView::TPrivate::VisibleRows() const {
    return std::max(1, (q->viewport()->height() - kMargin) / lineHeight);
}

qsizetype TLogView::TPrivate::ColumnsForWidth() const {
    return std::max<qsizetype>(1, qsizetype((q->viewport()->width() - 2 * kMargin) / cellWidth));
}

// The top row index that puts the last row at the bottom of the view; 0 while every row fits.
qint64 TLogView::TPrivate::MaxTopIndex() const {
    return std::max<qint64>(0, rows.Count() - VisibleRows());
}

void TLogView::TPrivate::SetTopIndex(qint64 index) {
    top = rows.RowAt(std::clamp<qint64>(index, 0, MaxTopIndex()));
}

// Rows per scroll bar step: MaxTopIndex divided by kBarLimit, rounded up, so the bar's range stays
// within an int. Example: a MaxTopIndex of 3 * 2^30 gives a unit of 3.
qint64 TLogView::TPrivate::BarUnit() const {
    return std::max<qint64>(1, (MaxTopIndex() + kBarLimit - 1) / kBarLimit);
}

void TLogView::TPrivate::SyncScrollBar() {
    // Setting the range or value can call scrollContentsBy; the flag makes it return, so the bar's
    // rounded value does not move top. The rollback clears the flag when this returns.
    QScopedValueRollback guard(updatingBar, true);
    QScrollBar* bar = q->verticalScrollBar();
    const qint64 unit = BarUnit();
    const qint64 maxTop = MaxTopIndex();
    const qint64 topIndex = TopIndex();
    bar->setRange(0, int(maxTop / unit));
    bar->setPageStep(int(std::max<qint64>(1, VisibleRows() / unit)));
    bar->setSingleStep(1);
    // A top at the end maps to the bar's maximum exactly, which scrollContentsBy reads back as
    // MaxTopIndex even when that is not a multiple of the unit.
    bar->setValue(int(topIndex >= maxTop ? maxTop / unit : topIndex / unit));
}

void TLogView::TPrivate::ScrollTo(qint64 index) {
    SetTopIndex(index);
    SyncScrollBar();
    q->viewport()->update();
    UserScrolled();
}

// Only the user moves the view; where it ends up decides whether it follows new data.
void TLogView::TPrivate::UserScrolled() {
    // Following when the top is at the last possible index; reaching the end also clears the
    // new-data mark.
    following = TopIndex() >= MaxTopIndex();
    if (following)
        newBelow = false;
}

// Moves the cursor to the end of the log, extending the selection with Shift, and scrolls to the
// end; through UserScrolled this sets following again.
void TLogView::TPrivate::FollowAgain(bool extend) {
    MoveCursor(store.End(), extend);
    ScrollTo(MaxTopIndex());
}

// Scrolls the least distance: a row above becomes the top row, a row below becomes the bottom row.
// Example: top 10, 7 visible rows, row 20 gives ScrollTo(14).
void TLogView::TPrivate::EnsureVisible(TLogPos pos) {
    const qint64 index = rows.IndexOf(rows.RowOf(pos));
    if (index < TopIndex())
        ScrollTo(index);
    else if (index >= TopIndex() + VisibleRows())
        ScrollTo(index - VisibleRows() + 1);
}

// Up and down keep the cursor's cell on the screen where the target row is long enough.
TLogPos TLogView::TPrivate::VerticalMove(qint64 rowDelta) const {
    const TLogRow from = rows.RowOf(cursor);
    // The cursor's cell within its wrapped row, kept on the target row but clamped to its length.
    // Example: cell 30 moving to a row of 12 cells lands on cell 12.
    const qsizetype cell = cursor.column - rows.RowBegin(from);
    const TLogRow to = rows.Step(from, rowDelta);
    const qsizetype begin = rows.RowBegin(to);
    return {to.line, begin + std::min(cell, rows.RowEnd(to) - begin)};
}

bool TLogView::TPrivate::KeyMove(const QKeyEvent* event) {
    // False lets keyPressEvent hand the key to the base class.
    if (store.LineCount() == 0)
        return false;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const TLogRow row = rows.RowOf(cursor);
    TLogPos to = cursor;
    switch (event->key()) {
    case Qt::Key_Left:
        // At the start of a line, Left goes to the end of the line before.
        if (to.column > 0)
            --to.column;
        else if (to.line > 0)
            to = {to.line - 1, store.LineLength(to.line - 1)};
        break;
    case Qt::Key_Right:
        if (to.column < store.LineLength(to.line))
            ++to.column;
        else if (to.line + 1 < store.LineCount())
            to = {to.line + 1, 0};
        break;
    case Qt::Key_Up:
        to = VerticalMove(-1);
        break;
    case Qt::Key_Down:
        to = VerticalMove(1);
        break;
    case Qt::Key_PageUp:
        // The view moves a page first and the cursor then moves by as many rows, so the cursor
        // keeps its place on the screen where it can.
        ScrollTo(TopIndex() - VisibleRows());
        to = VerticalMove(-VisibleRows());
        break;
    case Qt::Key_PageDown:
        ScrollTo(TopIndex() + VisibleRows());
        to = VerticalMove(VisibleRows());
        break;
    case Qt::Key_Home:
        // Ctrl+Home goes to the start of the log; Home alone goes to the start of the cursor's
        // wrapped row, not of its line.
        to = control ? TLogPos{} : TLogPos{row.line, rows.RowBegin(row)};
        break;
    case Qt::Key_End:
        // Ctrl+End, or End while the view holds its place, resumes following instead of moving
        // within the row.
        if (control || !following) {
            FollowAgain(event->modifiers() & Qt::ShiftModifier);
            return true;
        }
        to = TLogPos{row.line, rows.RowEnd(row)};
        break;
    default:
        return false;
    }
    MoveCursor(to, event->modifiers() & Qt::ShiftModifier);
    EnsureVisible(to);
    return true;
}

qsizetype TLogView::FirstVisibleLine() const {
    return LineCount() == 0 ? -1 : FPrivate->top.line;
}

qsizetype TLogView::LastVisibleLine() const {
    if (LineCount() == 0)
        return -1;
    // The line of the row VisibleRows - 1 below the top row.
    return FPrivate->rows.Step(FPrivate->top, FPrivate->VisibleRows() - 1).line;
}

void TLogView::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Find, save, F3, copy and select all are checked before the cursor keys; F3 repeats the find
    // bar's text, forward, or backward with Shift, only once the bar exists and holds text.
    if (event->matches(QKeySequence::Find)) {
        OpenFind();
    } else if (event->matches(QKeySequence::Save)) {
        SaveAs();
    } else if (event->key() == Qt::Key_F3 && FPrivate->findBar &&
               !FPrivate->findBar->Text().isEmpty()) {
        Find(FPrivate->findBar->Text(), !shift, FPrivate->findBar->Sensitivity());
    } else if (event->matches(QKeySequence::Copy))
        CopyToClipboard();
    else if (event->matches(QKeySequence::SelectAll))
        SelectAll();
    else if (!FPrivate->KeyMove(event))
        QAbstractScrollArea::keyPressEvent(event);
}

// The bar moved (wheel, drag, click): the rows follow it instead of pixels being scrolled.
void TLogView::scrollContentsBy(int, int) {
    // The bar is being set by SyncScrollBar, and top already holds the value.
    if (FPrivate->updatingBar)
        return;
    const QScrollBar* bar = verticalScrollBar();
    const qint64 maxTop = FPrivate->MaxTopIndex();
    // The bar's maximum is MaxTopIndex / unit truncated, so value * unit there could fall up to
    // unit - 1 rows short of the end; the maximum maps to MaxTopIndex instead.
    const qint64 index =
        bar->value() >= bar->maximum() ? maxTop : bar->value() * FPrivate->BarUnit();
    FPrivate->SetTopIndex(index);
    viewport()->update();
    // Outside SyncScrollBar only the user moves the bar, so this decides whether the view follows.
    FPrivate->UserScrolled();
}
