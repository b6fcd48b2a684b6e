// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Süreler": the response-time statistics as a table, one line per target and per send
// row, with the histogram of the chosen line. Ctrl+C copies the whole table as
// tab-separated text; "CSV olarak kaydet…" writes it to a file; "Sıfırla" starts afresh.

#include "stats/ResponseStats.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QTableWidget;

// Bars of one series' histogram, the buckets' ranges in their tool tips.
class TResponseHistogram : public QWidget {
    Q_OBJECT
public:
    explicit TResponseHistogram(QWidget* parent = nullptr);
    void SetBuckets(const THistogram& buckets);
    const THistogram& Buckets() const { return FBuckets; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect BarArea() const;
    int BucketAt(QPoint point) const;

    THistogram FBuckets{};
};

class TResponseTimesWindow : public QWidget {
    Q_OBJECT
public:
    explicit TResponseTimesWindow(TResponseStats& stats, QWidget* parent = nullptr);

    // The figures changed: the table follows soon (at most a few times a second during a
    // flood of replies), while the window is shown.
    void StatsChanged();
    // The table from the figures now.
    void Refresh();
    void CopyTable();
    void SaveCsv();
    void ResetStats();

    // Asks where the CSV goes; empty when the user cancels. Tests replace it.
    std::function<QString()> AskCsvFile;

signals:
    void Shown(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* MakeButtons();
    void ShowSelectedHistogram();
    QString SelectedName() const;
    QString AskCsvFileName();

    TResponseStats& FStats;
    QTableWidget* FTable = nullptr;
    TResponseHistogram* FHistogram = nullptr;
    QLabel* FHistogramTitle = nullptr;
    QTimer FRefreshTimer;
};
