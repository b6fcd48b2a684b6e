// SPDX-License-Identifier: GPL-3.0-or-later
// Painting: the rows in sight, the selection over them, the caret and the new-data mark.

#include "log/LogViewPrivate.h"

#include <QFontMetrics>
#include <QPainter>

using namespace LogViewLimits;

// A small mark at the bottom of the view while it holds its place and more has come.
void TLogView::TPrivate::PaintNewBelowMark(QPainter& painter) const {
    const QString text = QStringLiteral("▼ yeni veri var (End: sona git)");
    const QFontMetrics metrics(painter.font());
    const QRect area = metrics.boundingRect(text).adjusted(-4, -1, 4, 1);
    const QRect viewport = q->viewport()->rect();
    const QRect mark(viewport.right() - area.width() - kMargin,
                     viewport.bottom() - area.height() - kMargin, area.width(), area.height());
    painter.fillRect(mark, q->palette().color(QPalette::Highlight));
    painter.setPen(q->palette().color(QPalette::HighlightedText));
    painter.drawText(mark, Qt::AlignCenter, text);
}

void TLogView::TPrivate::PaintRow(QPainter& painter, TLogRow row, int y) const {
    const qsizetype begin = rows.RowBegin(row);
    QString text = store.Mid(row.line, begin, rows.RowEnd(row) - begin);
    MakeLogTextVisible(reinterpret_cast<char16_t*>(text.data()), text.size());
    for (const TLogRun& run : store.Runs(row.line, begin, begin + text.size())) {
        painter.setPen(ToneColor(run.tone));
        PaintCells(painter, text, run.begin - begin, run.end - begin, y);
    }
    if (HasSelection())
        PaintSelection(painter, row, y, text);
    if (q->hasFocus())
        PaintCaret(painter, row, y);
}

// Cells [from, to) of a row's text. A pair of units (a character beyond the first plane) is
// drawn on its own at its two cells: its glyph comes from another font and is seldom two
// cells wide, and the cells after it must stay on the grid.
void TLogView::TPrivate::PaintCells(QPainter& painter, const QString& text, qsizetype from,
                                    qsizetype to, int y) const {
    qsizetype start = from;
    for (qsizetype i = from; i < to; ++i) {
        if (!text.at(i).isHighSurrogate() || i + 1 >= to)
            continue;
        if (i > start)
            painter.drawText(QPointF(CellX(start), y + ascent), text.mid(start, i - start));
        painter.drawText(QPointF(CellX(i), y + ascent), text.mid(i, 2));
        start = ++i + 1;
    }
    if (to > start)
        painter.drawText(QPointF(CellX(start), y + ascent), text.mid(start, to - start));
}

// The selected cells are painted over the plain text; where the selection runs on past
// the end of the line, half a cell more shows that the line break is in it.
void TLogView::TPrivate::PaintSelection(QPainter& painter, TLogRow row, int y,
                                        const QString& text) const {
    const TLogPos from = SelectionBegin();
    const TLogPos to = SelectionEnd();
    if (row.line < from.line || row.line > to.line)
        return;
    const qsizetype begin = rows.RowBegin(row);
    const qsizetype end = begin + text.size();
    const qsizetype first = std::max(begin, row.line == from.line ? from.column : 0);
    const qsizetype last = std::min(end, row.line == to.line ? to.column : end);
    const bool lastRow = row.sub + 1 == rows.RowsOf(row.line);
    const qreal breakWidth = row.line < to.line && lastRow ? cellWidth / 2 : 0;
    if (first > last || (first == last && breakWidth == 0))
        return;
    const QRectF area(CellX(first - begin), y, (last - first) * cellWidth + breakWidth, lineHeight);
    painter.fillRect(area, q->palette().color(QPalette::Highlight));
    painter.setPen(q->palette().color(QPalette::HighlightedText));
    PaintCells(painter, text, first - begin, last - begin, y);
}

// Sent data in a second colour that reads on the log's background, light or dark.
QColor TLogView::TPrivate::ToneColor(TLogTone tone) const {
    const QPalette& palette = q->palette();
    if (tone != ltSent)
        return palette.color(QPalette::Text);
    const bool darkBase = palette.color(QPalette::Base).lightness() < 128;
    return darkBase ? QColor(0x8c, 0xc8, 0xff) : QColor(0x0b, 0x4f, 0x9e);
}

void TLogView::TPrivate::PaintCaret(QPainter& painter, TLogRow row, int y) const {
    if (!(rows.RowOf(cursor) == row))
        return;
    const qreal x = CellX(cursor.column - rows.RowBegin(row));
    painter.setPen(q->palette().color(QPalette::Text));
    painter.drawLine(QPointF(x, y), QPointF(x, y + lineHeight - 1));
}

void TLogView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(FPrivate->font);
    TLogRow row = FPrivate->top;
    if (FPrivate->store.LineCount() == 0)
        return;
    const int rowsInSight = FPrivate->VisibleRows() + 1;
    for (int i = 0; i < rowsInSight; ++i) {
        FPrivate->PaintRow(painter, row, kMargin + i * FPrivate->lineHeight);
        if (!FPrivate->rows.Next(row))
            break;
    }
    if (FPrivate->newBelow && !FPrivate->following)
        FPrivate->PaintNewBelowMark(painter);
}
