// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Grafik": a window of its own that plots the numbers of each received text line as the
// lines arrive (plot/PlotFields.h says how lines are read). It takes received bytes and
// nothing else; the user's choices (points kept, x axis, y range) go out through
// ChoicesChanged for whoever keeps them.
//
// Bytes are split and parsed at once, which costs about as much as reading them; the
// picture is drawn at most every RedrawMs, however fast lines come. Paused, the picture
// holds still while the series go on taking points, so nothing is missed on resuming.

#include "plot/PlotCanvas.h"
#include "plot/PlotData.h"
#include "plot/PlotFields.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

struct TPlotChoices {
    qsizetype points = TPlotData::DefaultCapacity;
    TXAxis axis = TXAxis::Seconds;
    bool autoScale = true;
    double low = 0;
    double high = 100;
};

class TPlotWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int RedrawMs = 33;

    explicit TPlotWindow(QWidget* parent = nullptr);

    void Feed(QByteArrayView bytes);
    // Empties the series and starts the time axis again at 0.
    void Clear();

    TPlotChoices Choices() const;
    void SetChoices(const TPlotChoices& choices);

    const TPlotData& Data() const { return FData; }
    TPlotCanvas* Canvas() const { return FCanvas; }

    // Asks where to save; empty when the user cancels. Tests replace it.
    std::function<QString(const QString& caption, const QString& fileName, const QString& filter)>
        AskSaveFile;

signals:
    void ChoicesChanged();
    // Opened or closed by the program or the user (not minimised).
    void OpenChanged(bool open);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* CreateToolRows();
    QWidget* CreatePlotArea();
    QPushButton* MakeButton(const QString& caption, const char* name);
    void ConnectControls();
    void ScheduleRedraw();
    void Redraw();
    void AddLegendEntries();
    void ClearLegend();
    void TogglePause();
    void AutoScaleToggled(bool on);
    void ApplyFixedRange();
    void ApplyAxis();
    void ApplyPoints();
    void SaveCsv();
    void SavePng();
    QString AskFile(const QString& caption, const QString& fileName, const QString& filter);
    void ShowStatus();

    TPlotData FData;
    TLineSplitter FSplitter;
    QElapsedTimer FClock;
    QTimer FRedraw;
    bool FPaused = false;

    TPlotCanvas* FCanvas = nullptr;
    QWidget* FPlotArea = nullptr;
    QVBoxLayout* FLegend = nullptr;
    std::vector<QToolButton*> FLegendEntries;
    QPushButton* FPause = nullptr;
    QCheckBox* FAutoScale = nullptr;
    QDoubleSpinBox* FLow = nullptr;
    QDoubleSpinBox* FHigh = nullptr;
    QComboBox* FAxis = nullptr;
    QSpinBox* FPoints = nullptr;
    QLabel* FStatus = nullptr;
};
