#include "log/LogView.h"

#include "log/LogFindBar.h"
#include "log/LogRows.h"
#include "log/LogSave.h"
#include "log/LogSearch.h"
#include "log/LogStore.h"

#include "platform/Dialogs.h"
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// The window's 11-pixel font, in the points that the settings file speaks of.
constexpr int kDefaultPixelSize = 11;
constexpr int kDefaultPointSize = 8;
constexpr int kLargestPointSize = 400;
constexpr int kMargin = 2;
// About the screen's refresh: appends in between only mark the view stale.
constexpr int kRefreshMs = 16;
constexpr int kAutoScrollMs = 50;
// Scroll bars count in int; beyond this many rows one bar step stands for several rows.
constexpr qint64 kBarLimit = qint64(1) << 30;
// Lines counted per turn of the event loop while rows are re-counted after a resize.
constexpr qsizetype kCountSliceLines = 1 << 15;
// A search looks for this long per turn of the event loop, in steps of this many characters.
constexpr int kSearchSliceMs = 4;
// A save writes this long per turn, in steps of this many characters.
constexpr int kSaveSliceMs = 8;
constexpr qint64 kSaveStepChars = qint64(1) << 18;
constexpr qint64 kSearchStepChars = qint64(1) << 18;
// Double-click word search stops after this many characters either way.
constexpr qsizetype kWordScanLimit = 1 << 16;

bool IsWordChar(char16_t c) {
    const QChar ch(c);
    return ch.isLetterOrNumber() || c == u'_';
}

} // namespace

struct TLogView::TPrivate {
    explicit TPrivate(TLogView* view);

    TLogView* q;
    TLogStore store;
    TLogRows rows{store};
    QFont font;
    int pointSize = kDefaultPointSize;
    qreal cellWidth = 7;
    int lineHeight = 13;
    qreal ascent = 10;

    TLogRow top;
    bool scrollToEndPending = false;
    // The view follows new data while it shows the end; a user who scrolls up holds it.
    bool following = true;
    bool newBelow = false;
    bool updatingBar = false;
    TLogPos anchor;
    TLogPos cursor;
    bool dragging = false;
    QPoint dragPoint;
    QTimer refreshTimer;
    QTimer countTimer;
    TLogSearch search{store};
    QTimer searchTimer;
    TLogFindBar* findBar = nullptr;
    std::unique_ptr<TLogSaveJob> saveJob;
    QTimer saveTimer;
    QTimer autoScrollTimer;

    void ContentChanged();
    void Refresh();
    void UpdateMetrics();
    void Relayout();
    void CountRows();
    void Find(const QString& text, bool forward, Qt::CaseSensitivity sensitivity);
    void SearchSlice();
    void PlaceFindBar();
    void SaveSlice();
    void EndSave(bool ok, const QString& error);
    void CommitSave();
    void ReportSave(bool ok, const QString& path, const QString& error);

    int VisibleRows() const;
    qsizetype ColumnsForWidth() const;
    qint64 TopIndex() const { return rows.IndexOf(top); }
    qint64 MaxTopIndex() const;
    void SetTopIndex(qint64 index);
    qint64 BarUnit() const;
    void SyncScrollBar();
    void ScrollTo(qint64 index);
    void UserScrolled();
    void FollowAgain(bool extend);
    void PaintNewBelowMark(QPainter& painter) const;
    void EnsureVisible(TLogPos pos);

    bool HasSelection() const { return anchor != cursor; }
    TLogPos SelectionBegin() const { return std::min(anchor, cursor); }
    TLogPos SelectionEnd() const { return std::max(anchor, cursor); }
    void MoveCursor(TLogPos pos, bool extend);
    TLogPos PosAt(QPoint point) const;
    TLogPos VerticalMove(qint64 rowDelta) const;
    bool KeyMove(const QKeyEvent* event);
    void SelectWordAt(TLogPos pos);
    void AutoScroll();

    void PaintRow(QPainter& painter, TLogRow row, int y) const;
    void PaintSelection(QPainter& painter, TLogRow row, int y, const QString& text) const;
    void PaintCaret(QPainter& painter, TLogRow row, int y) const;
    qreal CellX(qsizetype cell) const { return kMargin + cell * cellWidth; }
    QColor ToneColor(TLogTone tone) const;
};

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
    rows.Sync();
    if (!following && !newBelow) {
        newBelow = true;
        q->viewport()->update();
    }
    if (!refreshTimer.isActive())
        refreshTimer.start();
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

int TLogView::TPrivate::VisibleRows() const {
    return std::max(1, (q->viewport()->height() - kMargin) / lineHeight);
}

qsizetype TLogView::TPrivate::ColumnsForWidth() const {
    return std::max<qsizetype>(1, qsizetype((q->viewport()->width() - 2 * kMargin) / cellWidth));
}

qint64 TLogView::TPrivate::MaxTopIndex() const {
    return std::max<qint64>(0, rows.Count() - VisibleRows());
}

void TLogView::TPrivate::SetTopIndex(qint64 index) {
    top = rows.RowAt(std::clamp<qint64>(index, 0, MaxTopIndex()));
}

qint64 TLogView::TPrivate::BarUnit() const {
    return std::max<qint64>(1, (MaxTopIndex() + kBarLimit - 1) / kBarLimit);
}

void TLogView::TPrivate::SyncScrollBar() {
    QScopedValueRollback guard(updatingBar, true);
    QScrollBar* bar = q->verticalScrollBar();
    const qint64 unit = BarUnit();
    const qint64 maxTop = MaxTopIndex();
    const qint64 topIndex = TopIndex();
    bar->setRange(0, int(maxTop / unit));
    bar->setPageStep(int(std::max<qint64>(1, VisibleRows() / unit)));
    bar->setSingleStep(1);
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
    following = TopIndex() >= MaxTopIndex();
    if (following)
        newBelow = false;
}

void TLogView::TPrivate::FollowAgain(bool extend) {
    MoveCursor(store.End(), extend);
    ScrollTo(MaxTopIndex());
}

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

void TLogView::TPrivate::EnsureVisible(TLogPos pos) {
    const qint64 index = rows.IndexOf(rows.RowOf(pos));
    if (index < TopIndex())
        ScrollTo(index);
    else if (index >= TopIndex() + VisibleRows())
        ScrollTo(index - VisibleRows() + 1);
}

void TLogView::TPrivate::MoveCursor(TLogPos pos, bool extend) {
    cursor = pos;
    if (!extend)
        anchor = pos;
    q->viewport()->update();
}

TLogPos TLogView::TPrivate::PosAt(QPoint point) const {
    if (store.LineCount() == 0)
        return {};
    const int rowInView = int(std::floor(qreal(point.y() - kMargin) / lineHeight));
    const TLogRow row = rows.Step(top, rowInView);
    const qsizetype begin = rows.RowBegin(row);
    const qsizetype cells = rows.RowEnd(row) - begin;
    const qsizetype cell = qsizetype(std::lround((point.x() - kMargin) / cellWidth));
    return {row.line, begin + std::clamp<qsizetype>(cell, 0, cells)};
}

// Up and down keep the cursor's cell on the screen where the target row is long enough.
TLogPos TLogView::TPrivate::VerticalMove(qint64 rowDelta) const {
    const TLogRow from = rows.RowOf(cursor);
    const qsizetype cell = cursor.column - rows.RowBegin(from);
    const TLogRow to = rows.Step(from, rowDelta);
    const qsizetype begin = rows.RowBegin(to);
    return {to.line, begin + std::min(cell, rows.RowEnd(to) - begin)};
}

bool TLogView::TPrivate::KeyMove(const QKeyEvent* event) {
    if (store.LineCount() == 0)
        return false;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const TLogRow row = rows.RowOf(cursor);
    TLogPos to = cursor;
    switch (event->key()) {
    case Qt::Key_Left:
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
        ScrollTo(TopIndex() - VisibleRows());
        to = VerticalMove(-VisibleRows());
        break;
    case Qt::Key_PageDown:
        ScrollTo(TopIndex() + VisibleRows());
        to = VerticalMove(VisibleRows());
        break;
    case Qt::Key_Home:
        to = control ? TLogPos{} : TLogPos{row.line, rows.RowBegin(row)};
        break;
    case Qt::Key_End:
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

void TLogView::TPrivate::SelectWordAt(TLogPos pos) {
    const qsizetype length = store.LineLength(pos.line);
    const qsizetype from = std::max<qsizetype>(0, pos.column - kWordScanLimit);
    const QString around = store.Mid(pos.line, from, 2 * kWordScanLimit + 1);
    auto wordCharAt = [&](qsizetype column) { return IsWordChar(around[column - from].unicode()); };
    if (pos.column >= length || !wordCharAt(pos.column)) {
        anchor = pos;
        cursor = {pos.line, std::min(length, pos.column + 1)};
        return;
    }
    qsizetype begin = pos.column;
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
    if (dragPoint.y() < 0)
        delta = -(1 + -dragPoint.y() / lineHeight);
    else if (dragPoint.y() >= height)
        delta = 1 + (dragPoint.y() - height) / lineHeight;
    if (delta == 0 || !dragging) {
        autoScrollTimer.stop();
        return;
    }
    ScrollTo(TopIndex() + delta);
    const QPoint inside(dragPoint.x(), std::clamp(dragPoint.y(), 0, height - 1));
    MoveCursor(PosAt(inside), true);
}

void TLogView::TPrivate::PaintRow(QPainter& painter, TLogRow row, int y) const {
    const qsizetype begin = rows.RowBegin(row);
    QString text = store.Mid(row.line, begin, rows.RowEnd(row) - begin);
    MakeLogTextVisible(reinterpret_cast<char16_t*>(text.data()), text.size());
    for (const TLogRun& run : store.Runs(row.line, begin, begin + text.size())) {
        painter.setPen(ToneColor(run.tone));
        painter.drawText(QPointF(CellX(run.begin - begin), y + ascent),
                         text.mid(run.begin - begin, run.end - run.begin));
    }
    if (HasSelection())
        PaintSelection(painter, row, y, text);
    if (q->hasFocus())
        PaintCaret(painter, row, y);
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
    painter.drawText(QPointF(area.left(), y + ascent), text.mid(first - begin, last - first));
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

// A search runs a slice per turn of the event loop, so the window stays responsive however
// far the next match is.
void TLogView::TPrivate::Find(const QString& text, bool forward, Qt::CaseSensitivity sensitivity) {
    const TLogPos from = forward ? SelectionEnd() : SelectionBegin();
    search.Start(text, from, forward, sensitivity);
    SearchSlice();
    if (search.State() == TLogSearch::Searching) {
        if (findBar)
            findBar->SetStatus(QStringLiteral("aranıyor…"));
        searchTimer.start();
    }
}

void TLogView::TPrivate::SearchSlice() {
    QElapsedTimer clock;
    clock.start();
    while (search.State() == TLogSearch::Searching && clock.elapsed() < kSearchSliceMs)
        search.Continue(kSearchStepChars);
    if (search.State() == TLogSearch::Searching)
        return;
    searchTimer.stop();
    const bool found = search.State() == TLogSearch::Found;
    if (found) {
        const TLogMatch match = search.Match();
        anchor = match.begin;
        cursor = match.end;
        EnsureVisible(match.begin);
        EnsureVisible(match.end);
        q->viewport()->update();
    }
    if (findBar)
        findBar->SetStatus(found ? QString() : QStringLiteral("bulunamadı"));
    Q_EMIT q->FindFinished(found);
}

// A save writes a slice per turn of the event loop, like a search.
void TLogView::TPrivate::SaveSlice() {
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    while ((more = saveJob->Step(kSaveStepChars)) && clock.elapsed() < kSaveSliceMs) {
    }
    if (more) {
        saveTimer.start();
        return;
    }
    CommitSave();
}

// The commit syncs the file to the disk, which can take a good part of a second; it runs
// on a pool thread and the outcome comes back to the window's thread.
void TLogView::TPrivate::CommitSave() {
    saveTimer.stop();
    std::shared_ptr<QSaveFile> file = saveJob->TakeFile();
    const bool written = saveJob->Ok();
    const QString path = saveJob->Path();
    saveJob.reset();
    QPointer<TLogView> view(q);
    QThreadPool::globalInstance()->start([file, written, path, view] {
        const bool ok = written && file->commit();
        if (!ok)
            file->cancelWriting();
        const QString error = file->errorString();
        QMetaObject::invokeMethod(
            qApp,
            [view, ok, path, error] {
                if (view)
                    view->d->ReportSave(ok, path, error);
            },
            Qt::QueuedConnection);
    });
}

void TLogView::TPrivate::EndSave(bool ok, const QString& error) {
    saveTimer.stop();
    const QString path = saveJob->Path();
    saveJob.reset();
    ReportSave(ok, path, error);
}

void TLogView::TPrivate::ReportSave(bool ok, const QString& path, const QString& error) {
    if (!ok)
        Dialogs().ShowMessage(QStringLiteral("Kaydedilemedi: %1\n%2").arg(path, error));
    Q_EMIT q->SaveFinished(ok);
}

void TLogView::TPrivate::PlaceFindBar() {
    if (!findBar)
        return;
    const int right = q->viewport()->geometry().right();
    findBar->adjustSize();
    findBar->move(std::max(0, right - findBar->width() - kMargin), kMargin);
}

// ---- TLogView ----

TLogView::TLogView(QWidget* parent) : QAbstractScrollArea(parent), d(new TPrivate(this)) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    connect(&d->refreshTimer, &QTimer::timeout, this, [this] { d->Refresh(); });
    connect(&d->countTimer, &QTimer::timeout, this, [this] { d->CountRows(); });
    connect(&d->searchTimer, &QTimer::timeout, this, [this] { d->SearchSlice(); });
    connect(&d->saveTimer, &QTimer::timeout, this, [this] { d->SaveSlice(); });
    connect(&d->autoScrollTimer, &QTimer::timeout, this, [this] { d->AutoScroll(); });
    d->UpdateMetrics();
    d->Relayout();
}

TLogView::~TLogView() = default;

void TLogView::AddLine(QStringView text, TLogTone tone) {
    d->store.AddLine(text, tone);
    d->ContentChanged();
}

void TLogView::AppendText(QStringView text, TLogTone tone) {
    d->store.AppendText(text, tone);
    d->ContentChanged();
}

void TLogView::AddBytes(QByteArrayView bytes, TLogByteForm form) {
    d->store.AddBytes(bytes, form);
    d->ContentChanged();
}

void TLogView::AppendBytes(QByteArrayView bytes, TLogByteForm form) {
    d->store.AppendBytes(bytes, form);
    d->ContentChanged();
}

void TLogView::Clear() {
    d->store.Clear();
    d->rows.Reset();
    d->top = {};
    d->anchor = d->cursor = {};
    d->scrollToEndPending = false;
    d->following = true;
    d->newBelow = false;
    d->searchTimer.stop();
    d->search.Start({}, {}, true, Qt::CaseInsensitive); // nothing left to find in
    if (d->saveJob) {
        d->saveJob->Cancel();
        d->EndSave(false, QStringLiteral("Log kaydedilirken temizlendi."));
    }
    d->Refresh();
}

void TLogView::ScrollToEnd() {
    d->scrollToEndPending = true;
    if (!d->refreshTimer.isActive())
        d->refreshTimer.start();
}

bool TLogView::IsFollowing() const {
    return d->following;
}

bool TLogView::HasNewBelow() const {
    return d->newBelow && !d->following;
}

bool TLogView::LastLineEmpty() const {
    return LineCount() == 0 || d->store.LineLength(LineCount() - 1) == 0;
}

qsizetype TLogView::LineCount() const {
    return d->store.LineCount();
}
QString TLogView::Line(qsizetype index) const {
    return d->store.Line(index);
}
QString TLogView::Text() const {
    return d->store.Text();
}
qsizetype TLogView::Length() const {
    return d->store.Length();
}
const TLogStore& TLogView::Store() const {
    return d->store;
}
qsizetype TLogView::Columns() const {
    return d->rows.Columns();
}
qint64 TLogView::RowCount() const {
    return d->rows.Count();
}
int TLogView::FontPointSize() const {
    return d->pointSize;
}

void TLogView::SetFontPointSize(int size) {
    if (size <= 0 || size == d->pointSize)
        return;
    d->pointSize = std::min(size, kLargestPointSize);
    d->font.setPointSize(d->pointSize);
    d->UpdateMetrics();
    d->Relayout();
}

qsizetype TLogView::FirstVisibleLine() const {
    return LineCount() == 0 ? -1 : d->top.line;
}

qsizetype TLogView::LastVisibleLine() const {
    if (LineCount() == 0)
        return -1;
    return d->rows.Step(d->top, d->VisibleRows() - 1).line;
}

void TLogView::SelectAll() {
    d->anchor = {};
    d->cursor = d->store.End();
    viewport()->update();
}

QString TLogView::SelectedText() const {
    if (!d->HasSelection())
        return {};
    return d->store.Text(d->SelectionBegin(), d->SelectionEnd());
}

void TLogView::CopyToClipboard() const {
    if (d->HasSelection())
        QApplication::clipboard()->setText(SelectedText());
}

QMenu* TLogView::CreateContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* copy = menu->addAction(QStringLiteral("Kopyala"), this, [this] { CopyToClipboard(); });
    copy->setEnabled(d->HasSelection());
    menu->addSeparator();
    menu->addAction(QStringLiteral("Tümünü Seç"), this, [this] { SelectAll(); });
    menu->addSeparator();
    QAction* save = menu->addAction(QStringLiteral("Kaydet…"), this, [this] { SaveAs(); });
    save->setShortcut(QKeySequence::Save);
    return menu;
}

void TLogView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(d->font);
    TLogRow row = d->top;
    if (d->store.LineCount() == 0)
        return;
    const int rowsInSight = d->VisibleRows() + 1;
    for (int i = 0; i < rowsInSight; ++i) {
        d->PaintRow(painter, row, kMargin + i * d->lineHeight);
        if (!d->rows.Next(row))
            break;
    }
    if (d->newBelow && !d->following)
        d->PaintNewBelowMark(painter);
}

void TLogView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    d->Relayout();
    d->PlaceFindBar();
}

QString TLogView::AskSaveFileName() {
    if (AskSaveFile)
        return AskSaveFile();
    return QFileDialog::getSaveFileName(
        this, QStringLiteral("Kaydet"), QStringLiteral("log.txt"),
        QStringLiteral("Metin dosyaları (*.txt);;Tüm dosyalar (*)"));
}

void TLogView::SaveAs() {
    const QString path = AskSaveFileName();
    if (path.isEmpty())
        return;
    if (d->saveJob) {
        d->saveJob->Cancel();
        d->EndSave(false, QStringLiteral("Yerine yeni bir kayıt başladı."));
    }
    d->saveJob = std::make_unique<TLogSaveJob>(d->store, path);
    d->SaveSlice();
}

void TLogView::OpenFind() {
    if (!d->findBar) {
        d->findBar = new TLogFindBar(this);
        connect(d->findBar, &TLogFindBar::FindRequested, this, [this](bool forward) {
            Find(d->findBar->Text(), forward, d->findBar->Sensitivity());
        });
        connect(d->findBar, &TLogFindBar::Closed, this, [this] {
            d->searchTimer.stop();
            setFocus(Qt::OtherFocusReason);
        });
    }
    d->PlaceFindBar();
    d->findBar->Open();
}

TLogFindBar* TLogView::FindBar() const {
    return d->findBar;
}

void TLogView::Find(const QString& text, bool forward, Qt::CaseSensitivity sensitivity) {
    d->Find(text, forward, sensitivity);
}

bool TLogView::IsSearching() const {
    return d->search.State() == TLogSearch::Searching;
}

void TLogView::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->matches(QKeySequence::Find)) {
        OpenFind();
    } else if (event->matches(QKeySequence::Save)) {
        SaveAs();
    } else if (event->key() == Qt::Key_F3 && d->findBar && !d->findBar->Text().isEmpty()) {
        Find(d->findBar->Text(), !shift, d->findBar->Sensitivity());
    } else if (event->matches(QKeySequence::Copy))
        CopyToClipboard();
    else if (event->matches(QKeySequence::SelectAll))
        SelectAll();
    else if (!d->KeyMove(event))
        QAbstractScrollArea::keyPressEvent(event);
}

void TLogView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    d->MoveCursor(d->PosAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    d->dragging = true;
    d->dragPoint = event->position().toPoint();
}

void TLogView::mouseMoveEvent(QMouseEvent* event) {
    if (!d->dragging || !(event->buttons() & Qt::LeftButton))
        return;
    d->dragPoint = event->position().toPoint();
    d->MoveCursor(d->PosAt(d->dragPoint), true);
    const bool outside = d->dragPoint.y() < 0 || d->dragPoint.y() >= viewport()->height();
    if (outside && !d->autoScrollTimer.isActive())
        d->autoScrollTimer.start();
}

void TLogView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    d->dragging = false;
    d->autoScrollTimer.stop();
}

void TLogView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || d->store.LineCount() == 0)
        return;
    d->SelectWordAt(d->PosAt(event->position().toPoint()));
    viewport()->update();
}

// The bar moved (wheel, drag, click): the rows follow it instead of pixels being scrolled.
void TLogView::scrollContentsBy(int, int) {
    if (d->updatingBar)
        return;
    const QScrollBar* bar = verticalScrollBar();
    const qint64 maxTop = d->MaxTopIndex();
    const qint64 index = bar->value() >= bar->maximum() ? maxTop : bar->value() * d->BarUnit();
    d->SetTopIndex(index);
    viewport()->update();
    d->UserScrolled();
}

void TLogView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        d->UpdateMetrics();
        d->Relayout();
    }
}

void TLogView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TLogView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TLogView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
