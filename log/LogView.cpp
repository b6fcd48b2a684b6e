// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogView.h"

#include "log/LogViewPrivate.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <cmath>
#include <utility>

using namespace LogViewLimits;

TLogView::TPrivate::TPrivate(TLogView* view) : q(view) {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setKerning(false);
    font.setPixelSize(kDefaultPixelSize);
    refreshTimer.setSingleShot(true);
    refreshTimer.setInterval(kRefreshMs);
    countTimer.setInterval(0);
    searchTimer.setInterval(0);
    saveTimer.setInterval(0);
    autoScrollTimer.setInterval(kAutoScrollMs);
}

void TLogView::TPrivate::ContentChanged() {
    const TLogDrop drop = store.TakeDrop();
    if (drop.Any())
        FrontDropped(drop);
    rows.Sync();
    if (!following && !newBelow) {
        newBelow = true;
        q->viewport()->update();
    }
    if (!refreshTimer.isActive())
        refreshTimer.start();
    if (drop.Any())
        Q_EMIT q->OldestDropped(drop.bytes, drop.diskFull);
}

// Everything that holds a line number moves up by the lines dropped; what pointed into the
// dropped part points at the new start. A save that still had that part to write fails.
void TLogView::TPrivate::FrontDropped(const TLogDrop& drop) {
    const TLogPos topPos = AfterDrop({top.line, rows.RowBegin(top)}, drop);
    rows.DropFront(drop.lines);
    top = rows.RowOf(topPos);
    anchor = AfterDrop(anchor, drop);
    cursor = AfterDrop(cursor, drop);
    search.FrontDropped(drop.lines, drop.columns);
    if (saveJob && !saveJob->FrontDropped(drop.lines, drop.columns))
        FailSaveLater(QStringLiteral("Kaydedilirken günlüğün başı sınır yüzünden atıldı."));
}

// The drop happens while data is being appended: the message box waits for the event loop
// rather than open in the middle of it.
void TLogView::TPrivate::FailSaveLater(const QString& error) {
    saveJob->Cancel();
    saveTimer.stop();
    const QString path = saveJob->Path();
    saveJob.reset();
    QTimer::singleShot(0, q, [this, path, error] { ReportSave(false, path, error); });
}

TLogPos TLogView::TPrivate::AfterDrop(TLogPos pos, const TLogDrop& drop) const {
    if (pos.line < drop.lines)
        return {};
    pos.line -= drop.lines;
    if (pos.line == 0)
        pos.column = std::max<qsizetype>(0, pos.column - drop.columns);
    return pos;
}

// Everything an append leaves stale, done once per screen refresh.
void TLogView::TPrivate::Refresh() {
    refreshTimer.stop();
    const bool toEnd = scrollToEndPending && following;
    scrollToEndPending = false;
    SetTopIndex(toEnd ? MaxTopIndex() : TopIndex());
    SyncScrollBar();
    q->viewport()->update();
}

void TLogView::TPrivate::UpdateMetrics() {
    const QFontMetricsF metrics(font, q->viewport());
    cellWidth = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    lineHeight = std::max(1, int(std::ceil(metrics.height())));
    ascent = metrics.ascent();
}

// Re-wraps around what is in sight: the character at the top left stays in the top row,
// unless the view was showing the end, where it stays.
void TLogView::TPrivate::Relayout() {
    const bool atEnd = store.LineCount() > 0 && TopIndex() >= MaxTopIndex();
    const qsizetype topColumn = rows.RowBegin(top);
    rows.SetColumns(ColumnsForWidth());
    top = rows.RowOf({top.line, topColumn});
    SetTopIndex(atEnd ? MaxTopIndex() : TopIndex());
    SyncScrollBar();
    q->viewport()->update();
    if (!rows.Exact())
        countTimer.start();
}

// After a change of width on a very long log, the rows far from sight are counted a slice
// per turn of the event loop; the rows in sight stay, only the scroll bar follows.
void TLogView::TPrivate::CountRows() {
    if (!rows.CountSome(kCountSliceLines))
        countTimer.stop();
    const bool atEnd = TopIndex() >= MaxTopIndex();
    SetTopIndex(atEnd ? MaxTopIndex() : TopIndex());
    SyncScrollBar();
}

// ---- TLogView ----

TLogView::TLogView(QWidget* parent) : QAbstractScrollArea(parent), FPrivate(new TPrivate(this)) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    connect(&FPrivate->refreshTimer, &QTimer::timeout, this, [this] { FPrivate->Refresh(); });
    connect(&FPrivate->countTimer, &QTimer::timeout, this, [this] { FPrivate->CountRows(); });
    connect(&FPrivate->searchTimer, &QTimer::timeout, this, [this] { FPrivate->SearchSlice(); });
    connect(&FPrivate->saveTimer, &QTimer::timeout, this, [this] { FPrivate->SaveSlice(); });
    connect(&FPrivate->autoScrollTimer, &QTimer::timeout, this, [this] { FPrivate->AutoScroll(); });
    FPrivate->UpdateMetrics();
    FPrivate->Relayout();
}

TLogView::~TLogView() = default;

template <class TAppend> void TLogView::Appending(TAppend&& append) {
    if (!FAppendObserver) {
        append(FPrivate->store);
    } else {
        // A dump line that is still filling is told once it is whole or ended.
        TLogPos from = FPrivate->store.SettledEnd();
        append(FPrivate->store);
        // The append may have made room by dropping the oldest part: the place moves with it.
        if (const TLogDrop& drop = FPrivate->store.PendingDrop(); drop.Any())
            from = FPrivate->AfterDrop(from, drop);
        if (const QString added = FPrivate->store.Text(from, FPrivate->store.SettledEnd());
            !added.isEmpty())
            FAppendObserver(added);
    }
    FPrivate->ContentChanged();
}

void TLogView::SetAppendObserver(TAppendObserver observer) {
    FAppendObserver = std::move(observer);
}

void TLogView::AddLine(QStringView text, TLogTone tone) {
    Appending([&](TLogStore& store) { store.AddLine(text, tone); });
}

void TLogView::AppendText(QStringView text, TLogTone tone) {
    Appending([&](TLogStore& store) { store.AppendText(text, tone); });
}

void TLogView::AddBytes(QByteArrayView bytes, TLogByteForm form) {
    Appending([&](TLogStore& store) { store.AddBytes(bytes, form); });
}

void TLogView::AppendBytes(QByteArrayView bytes, TLogByteForm form) {
    Appending([&](TLogStore& store) { store.AppendBytes(bytes, form); });
}

void TLogView::CountReceived(qint64 bytes) {
    FPrivate->store.CountReceived(bytes);
}

void TLogView::Clear() {
    FPrivate->store.Clear();
    FPrivate->rows.Reset();
    FPrivate->top = {};
    FPrivate->anchor = FPrivate->cursor = {};
    FPrivate->scrollToEndPending = false;
    FPrivate->following = true;
    FPrivate->newBelow = false;
    FPrivate->searchTimer.stop();
    FPrivate->search.Start({}, {}, true, Qt::CaseInsensitive); // nothing left to find in
    if (FPrivate->saveJob) {
        FPrivate->saveJob->Cancel();
        FPrivate->EndSave(false, QStringLiteral("Log kaydedilirken temizlendi."));
    }
    FPrivate->Refresh();
}

void TLogView::SetLimit(qint64 bytes) {
    FPrivate->store.SetLimit(bytes);
}

void TLogView::ScrollToEnd() {
    FPrivate->scrollToEndPending = true;
    if (!FPrivate->refreshTimer.isActive())
        FPrivate->refreshTimer.start();
}

bool TLogView::IsFollowing() const {
    return FPrivate->following;
}

bool TLogView::HasNewBelow() const {
    return FPrivate->newBelow && !FPrivate->following;
}

bool TLogView::LastLineEmpty() const {
    return LineCount() == 0 || FPrivate->store.LineLength(LineCount() - 1) == 0;
}

qsizetype TLogView::LineCount() const {
    return FPrivate->store.LineCount();
}
QString TLogView::Line(qsizetype index) const {
    return FPrivate->store.Line(index);
}
QString TLogView::Text() const {
    return FPrivate->store.Text();
}
qsizetype TLogView::Length() const {
    return FPrivate->store.Length();
}
const TLogStore& TLogView::Store() const {
    return FPrivate->store;
}
qsizetype TLogView::Columns() const {
    return FPrivate->rows.Columns();
}
qint64 TLogView::RowCount() const {
    return FPrivate->rows.Count();
}
int TLogView::FontPointSize() const {
    return FPrivate->pointSize;
}

void TLogView::SetFontPointSize(int size) {
    if (size <= 0 || size == FPrivate->pointSize)
        return;
    FPrivate->pointSize = std::min(size, kLargestPointSize);
    FPrivate->font.setPointSize(FPrivate->pointSize);
    FPrivate->UpdateMetrics();
    FPrivate->Relayout();
}

void TLogView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    FPrivate->Relayout();
    FPrivate->PlaceFindBar();
}

void TLogView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        FPrivate->UpdateMetrics();
        FPrivate->Relayout();
    }
}

void TLogView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TLogView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
