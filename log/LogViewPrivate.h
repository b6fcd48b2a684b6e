// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The inside of the receive log's view, shared by the files it is spread over (state and
// scrolling, painting, selection, keys, menu with find and save); nothing else includes it.

#include "log/LogRows.h"
#include "log/LogSave.h"
#include "log/LogSearch.h"
#include "log/LogStore.h"
#include "log/LogView.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QTimer>
#include <algorithm>
#include <memory>

class QKeyEvent;
class QPainter;

namespace LogViewLimits {

// The window's 11-pixel font, in the points that the settings file speaks of.
inline constexpr int kDefaultPixelSize = 11;
inline constexpr int kDefaultPointSize = 8;
inline constexpr int kLargestPointSize = 400;
inline constexpr int kMargin = 2;
// About the screen's refresh: appends in between only mark the view stale.
inline constexpr int kRefreshMs = 16;
inline constexpr int kAutoScrollMs = 50;
// Scroll bars count in int; beyond this many rows one bar step stands for several rows.
inline constexpr qint64 kBarLimit = qint64(1) << 30;
// Lines counted per turn of the event loop while rows are re-counted after a resize.
inline constexpr qsizetype kCountSliceLines = 1 << 15;
// A search looks for this long per turn of the event loop, in steps of this many characters.
inline constexpr int kSearchSliceMs = 4;
// A save writes this long per turn, in steps of this many characters.
inline constexpr int kSaveSliceMs = 8;
inline constexpr qint64 kSaveStepChars = qint64(1) << 18;
inline constexpr qint64 kSearchStepChars = qint64(1) << 18;
// A long search or save gives back the memory of what it read every so many slices, so that
// reading a log of many GiB does not fill the memory with it.
inline constexpr int kSlicesPerRelease = 32;
// Double-click word search stops after this many characters either way.
inline constexpr qsizetype kWordScanLimit = 1 << 16;

inline bool IsWordChar(char16_t c) {
    const QChar ch(c);
    return ch.isLetterOrNumber() || c == u'_';
}

} // namespace LogViewLimits

struct TLogView::TPrivate {
    explicit TPrivate(TLogView* view);

    TLogView* q;
    TLogStore store;
    TLogRows rows{store};
    QFont font;
    int pointSize = LogViewLimits::kDefaultPointSize;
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
    int slicesSinceRelease = 0;

    void ContentChanged();
    void FrontDropped(const TLogDrop& drop);
    TLogPos AfterDrop(TLogPos pos, const TLogDrop& drop) const;
    void Refresh();
    void UpdateMetrics();
    void Relayout();
    void CountRows();
    void Find(const QString& text, bool forward, Qt::CaseSensitivity sensitivity);
    void SearchSlice();
    void ReleaseReadMemory(bool now);
    void PlaceFindBar();
    void SaveSlice();
    void EndSave(bool ok, const QString& error);
    void FailSaveLater(const QString& error);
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
    void PaintCells(QPainter& painter, const QString& text, qsizetype from, qsizetype to,
                    int y) const;
    void PaintCaret(QPainter& painter, TLogRow row, int y) const;
    qreal CellX(qsizetype cell) const { return LogViewLimits::kMargin + cell * cellWidth; }
    QColor ToneColor(TLogTone tone) const;
};
