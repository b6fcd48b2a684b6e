// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/ResponseTimesWindow.h"

#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

// ---- the histogram ----

TResponseHistogram::TResponseHistogram(QWidget* parent) : QWidget(parent) {
    // The object names set here and on the other widgets below let them be found by name.
    setObjectName(QStringLiteral("SurelerHistogram"));
    setMinimumHeight(70);
}

void TResponseHistogram::SetBuckets(const THistogram& buckets) {
    FBuckets = buckets;
    update();
}

QSize TResponseHistogram::sizeHint() const {
    // The width allows 36 px per bucket: 14 buckets give 504 px.
    return {int(FBuckets.size()) * 36, 110};
}

QRect TResponseHistogram::BarArea() const {
    const int labelHeight = fontMetrics().height() + 2;
    // A text line is reserved above the bars for their counts and one below for the bound labels.
    return rect().adjusted(4, labelHeight, -4, -labelHeight);
}

int TResponseHistogram::BucketAt(QPoint point) const {
    const QRect area = BarArea();
    if (point.x() < area.left() || point.x() > area.right())
        return -1;
    // Maps x linearly onto buckets. With a bar area 504 wide, 100 px in gives 100*14/504 = 2.
    // max(1, …) avoids dividing by zero on a collapsed widget, and min keeps the index within the
    // buckets.
    return std::min(int(FBuckets.size()) - 1,
                    (point.x() - area.left()) * int(FBuckets.size()) / std::max(1, area.width()));
}

// Each bar carries its count above it and its bucket's lower bound below, so the shape
// reads without the tool tips; the tips give the exact range.
void TResponseHistogram::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = BarArea();
    // highest is at least 1, so an all-zero histogram draws zero-height bars instead of dividing
    // by zero.
    const qint64 highest = std::max<qint64>(1, *std::max_element(FBuckets.begin(), FBuckets.end()));
    // Integer division; any pixels left over stay empty at the right.
    const int slot = area.width() / int(FBuckets.size());
    const int textHeight = fontMetrics().height();
    for (int i = 0; i < int(FBuckets.size()); ++i) {
        const int x = area.left() + i * slot;
        // Heights are scaled to the tallest bucket: a count of 5 against a highest of 10 in a 60
        // px area gives 30 px.
        const int height = int(double(area.height()) * double(FBuckets[size_t(i)]) / highest);
        // The bar is inset 2 px on each side and is at least 1 px wide, even in very narrow slots.
        const QRect bar(x + 2, area.bottom() - height + 1, std::max(1, slot - 4), height);
        painter.fillRect(bar, palette().color(QPalette::Highlight));
        if (FBuckets[size_t(i)])
            painter.drawText(QRect(x, bar.top() - textHeight, slot, textHeight), Qt::AlignCenter,
                             QString::number(FBuckets[size_t(i)]));
        const qint64 low = HistogramLowerBounds[size_t(i)];
        // Bounds from one second up are shown in seconds, e.g. 5000 gives "5s".
        const QString label =
            low >= 1000 ? QStringLiteral("%1s").arg(low / 1000) : QString::number(low);
        painter.drawText(QRect(x, area.bottom() + 2, slot, textHeight), Qt::AlignCenter, label);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
}

bool TResponseHistogram::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int bucket = BucketAt(help->pos());
        if (bucket < 0) {
            // Outside the bar area, any tip already showing is hidden.
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("%1: %2")
                                   .arg(HistogramBucketRange(bucket))
                                   .arg(FBuckets[size_t(bucket)]),
                               this);
        }
        // The tool-tip event is consumed here, so the base class shows no tip of its own.
        return true;
    }
    return QWidget::event(event);
}

// ---- the window ----

TResponseTimesWindow::TResponseTimesWindow(TResponseStats& stats, QWidget* parent)
    : QWidget(parent, Qt::Window), FStats(stats) {
    setObjectName(QStringLiteral("Sureler"));
    setWindowTitle(QStringLiteral("Süreler"));

    auto* note = new QLabel(
        QStringLiteral("Gönderimden ilk yanıta geçen süre (msn), hedef ve satır başına."), this);
    // The column count comes from Header, so the table always matches the cells that Cells
    // produces.
    FTable = new QTableWidget(0, int(TResponseStats::Header().size()), this);
    FTable->setObjectName(QStringLiteral("SurelerTablo"));
    FTable->setHorizontalHeaderLabels(TResponseStats::Header());
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->verticalHeader()->hide();
    // The names take what room is left; the figures stay as narrow as they can.
    FTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(FTable, &QTableWidget::itemSelectionChanged, this,
            &TResponseTimesWindow::ShowSelectedHistogram);

    auto* copy = new QAction(QStringLiteral("Kopyala"), this);
    copy->setShortcut(QKeySequence::Copy);
    // WindowShortcut makes Ctrl+C copy the whole table from any widget in this window, not only
    // from the table.
    copy->setShortcutContext(Qt::WindowShortcut);
    connect(copy, &QAction::triggered, this, &TResponseTimesWindow::CopyTable);
    addAction(copy);

    FHistogramTitle = new QLabel(this);
    FHistogram = new TResponseHistogram(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(FTable, 3);
    layout->addWidget(FHistogramTitle);
    layout->addWidget(FHistogram, 1);
    layout->addWidget(MakeButtons());
    resize(660, 420);

    // StatsChanged may come once per reply. The single-shot 200 ms timer merges a burst of such
    // calls into one Refresh.
    FRefreshTimer.setSingleShot(true);
    FRefreshTimer.setInterval(200);
    connect(&FRefreshTimer, &QTimer::timeout, this, &TResponseTimesWindow::Refresh);
}

QWidget* TResponseTimesWindow::MakeButtons() {
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    auto* reset = new QPushButton(QStringLiteral("Sıfırla"), buttons);
    reset->setObjectName(QStringLiteral("SurelerSifirla"));
    reset->setToolTip(QStringLiteral("Bütün süreleri ve sayıları siler"));
    connect(reset, &QPushButton::clicked, this, &TResponseTimesWindow::ResetStats);
    auto* save = new QPushButton(QStringLiteral("CSV olarak kaydet…"), buttons);
    save->setObjectName(QStringLiteral("SurelerCsvKaydet"));
    connect(save, &QPushButton::clicked, this, &TResponseTimesWindow::SaveCsv);
    row->addWidget(reset);
    row->addStretch();
    row->addWidget(save);
    return buttons;
}

void TResponseTimesWindow::StatsChanged() {
    // A hidden window does no work on changes; showEvent refreshes it when it opens again.
    if (isVisible() && !FRefreshTimer.isActive())
        FRefreshTimer.start();
}

void TResponseTimesWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
    emit Shown(true);
}

void TResponseTimesWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit Shown(false);
}

QString TResponseTimesWindow::SelectedName() const {
    const QList<QTableWidgetItem*> selected = FTable->selectedItems();
    // The name is always read from column 0, whichever cell of the row is selected.
    return selected.isEmpty() ? QString() : FTable->item(selected.front()->row(), 0)->text();
}

void TResponseTimesWindow::Refresh() {
    // Refresh may also be called directly, e.g. by showEvent or ResetStats, so a pending timer run
    // is cancelled to avoid a second rebuild.
    FRefreshTimer.stop();
    const QString selected = SelectedName();
    const QList<TResponseLine> lines = FStats.Lines();
    // Selection signals are blocked while the rows are rebuilt, and the histogram is updated once
    // at the end instead.
    const QSignalBlocker quiet(FTable);
    FTable->setRowCount(int(lines.size()));
    // The first row is selected by default; the previously selected name is chosen instead when it
    // is still in the table.
    int chosen = lines.isEmpty() ? -1 : 0;
    for (int r = 0; r < int(lines.size()); ++r) {
        const QStringList cells = TResponseStats::Cells(lines[r]);
        for (int c = 0; c < int(cells.size()); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Every column after the name holds a figure and is right-aligned.
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            FTable->setItem(r, c, item);
        }
        if (lines[r].Name == selected)
            chosen = r;
    }
    if (chosen >= 0)
        FTable->selectRow(chosen);
    ShowSelectedHistogram();
}

void TResponseTimesWindow::ShowSelectedHistogram() {
    const QString name = SelectedName();
    // The lines are fetched again and matched by name instead of keeping series pointers, which
    // Reset would leave pointing at freed memory.
    for (const TResponseLine& line : FStats.Lines()) {
        if (line.Name == name) {
            FHistogramTitle->setText(QStringLiteral("Dağılım: ") + name);
            FHistogram->SetBuckets(line.Series->Histogram());
            return;
        }
    }
    FHistogramTitle->setText(QStringLiteral("Dağılım"));
    // With nothing selected, the histogram shows all-empty buckets.
    FHistogram->SetBuckets({});
}

void TResponseTimesWindow::CopyTable() {
    QApplication::clipboard()->setText(FStats.TabText());
}

void TResponseTimesWindow::ResetStats() {
    FStats.Reset();
    Refresh();
}

QString TResponseTimesWindow::AskCsvFileName() {
    // When the AskCsvFile hook is set, it replaces the file dialog.
    if (AskCsvFile)
        return AskCsvFile();
    return AskSaveFileName(this, QStringLiteral("CSV olarak kaydet"), QStringLiteral("sureler.csv"),
                           QStringLiteral("CSV dosyaları (*.csv);;Tüm dosyalar (*)"));
}

void TResponseTimesWindow::SaveCsv() {
    const QString path = AskCsvFileName();
    // An empty path means the user cancelled, and nothing is written.
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any existing file unchanged.
    QSaveFile file(path);
    const QByteArray bytes = FStats.Csv().toUtf8();
    const bool ok =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok)
        Dialogs().ShowMessage(
            QStringLiteral("Kaydedilemedi: %1\n%2").arg(path, file.errorString()));
}
