// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receive log: a view of the program's own over an append-only store (LogStore) of
// received bytes and the log's own text, with an index of line starts. Appending costs in
// proportion to what is appended, never to the size of the log; the view wraps lines at its
// width, lays out and paints only the rows in sight, and coalesces repaints during a flood
// to the screen rate. Monospaced font. Scrolls with wheel and bar, selects with mouse and
// keyboard, Ctrl+A selects all, Ctrl+C copies. The line model is the store's.

#include "log/LogStore.h"

#include <QAbstractScrollArea>
#include <functional>
#include <memory>

class QMenu;
class TLogFindBar;

class TLogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TLogView(QWidget* parent = nullptr);
    ~TLogView() override;

    void AddLine(QStringView text, TLogTone tone = ltPlain);
    void AppendText(QStringView text, TLogTone tone = ltPlain);
    // Received bytes in the form they are shown in, on a new line or continuing the last.
    void AddBytes(QByteArrayView bytes, TLogByteForm form);
    void AppendBytes(QByteArrayView bytes, TLogByteForm form);
    // Received bytes shown in another form than the dump still count in its offsets.
    void CountReceived(qint64 bytes);
    void Clear();
    // Told the text each append adds, as a saved log has it: the characters shown and "\n"
    // for every line break, the break that a line added after a non-empty last line begins
    // included. Made only while an observer is set, in proportion to what was appended.
    using TAppendObserver = std::function<void(const QString& text)>;
    void SetAppendObserver(TAppendObserver observer);
    // Brings the last line into view (at the next repaint; cheap to call per chunk) while
    // the view follows new data: it does until the user scrolls away from the end, and again
    // once they scroll back to it or press End or Ctrl+End. While it holds its place, a mark
    // says that more has arrived below.
    void ScrollToEnd();
    bool IsFollowing() const;
    bool HasNewBelow() const;

    qsizetype LineCount() const;
    // True on an empty log and when the last line has no characters yet.
    bool LastLineEmpty() const;
    QString Line(qsizetype index) const;
    // The whole text, lines joined with "\n" (tests and copying).
    QString Text() const;
    // Characters stored, line breaks not counted.
    qsizetype Length() const;

    int FontPointSize() const;
    void SetFontPointSize(int size);

    void SelectAll();
    QString SelectedText() const;
    void CopyToClipboard() const;

    const TLogStore& Store() const;

    // Characters per row at the current width and font, and the rows all lines take.
    qsizetype Columns() const;
    qint64 RowCount() const;
    // The lines of the first and the last row in sight (-1 on an empty log).
    qsizetype FirstVisibleLine() const;
    qsizetype LastVisibleLine() const;
    // The menu of the right button: "Kopyala", "Tümünü Seç" and "Kaydet…".
    QMenu* CreateContextMenu(QWidget* parent);

    // "Kaydet…" (Ctrl+S): the log's text as UTF-8 to a file the user picks, a slice per
    // turn of the event loop; SaveFinished tells the outcome, a failure also a message box.
    void SaveAs();
    // Where to save; the file dialog unless set (tests answer here). Empty: cancelled.
    std::function<QString()> AskSaveFile;

    // Ctrl+F: the find field over the log (made at its first use).
    void OpenFind();
    TLogFindBar* FindBar() const;
    // Looks for the next (or previous) match from the selection, a slice per turn of the
    // event loop; a match found is selected and scrolled into view. FindFinished tells the
    // outcome.
    void Find(const QString& text, bool forward,
              Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive);
    bool IsSearching() const;

    // The most bytes the log keeps (0: as much as half the free space of its disk, up to
    // 64 GiB); when reached, its oldest part is dropped in large steps (OldestDropped).
    void SetLimit(qint64 bytes);

Q_SIGNALS:
    // The oldest part of the log went to make room: the limit was reached, or the disk
    // that holds it ran full. The view's place and selection stay on what they showed.
    void OldestDropped(qint64 bytes, bool diskFull);
    void FindFinished(bool found);
    void SaveFinished(bool saved);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString AskSaveFileName();
    template <class TAppend> void Appending(TAppend&& append);
    TAppendObserver FAppendObserver;
    struct TPrivate;
    std::unique_ptr<TPrivate> FPrivate;
};
