// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/PlotWindow.h"

#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "plot/PlotCsv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

QIcon Swatch(const QColor& color, bool shown) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(color);
    // Filled for a shown series, outline only for a hidden one.
    painter.setBrush(shown ? QBrush(color) : Qt::NoBrush);
    painter.drawRect(1, 1, 9, 9);
    return QIcon(pixmap);
}

QDoubleSpinBox* MakeRangeBox(const char* name, const QString& tip, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tip);
    box->setRange(-1e9, 1e9);
    box->setDecimals(3);
    // Without keyboard tracking valueChanged fires when editing ends, not for each digit typed, so
    // the canvas is not redrawn per keystroke.
    box->setKeyboardTracking(false);
    // Enabled only while autoscale is off, by AutoScaleToggled.
    box->setEnabled(false);
    return box;
}

} // namespace

TPlotWindow::TPlotWindow(QWidget* parent) : QWidget(parent, Qt::Window), FData() {
    setObjectName(QStringLiteral("GrafikPencere"));
    setWindowTitle(QStringLiteral("Grafik"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(CreateToolRows());
    layout->addWidget(FPlotArea = CreatePlotArea(), 1);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("GrafikDurum"));
    layout->addWidget(FStatus);
    resize(900, 520);
    // Single-shot: a burst of data starts it once, and one Redraw RedrawMs later shows all of it.
    FRedraw.setSingleShot(true);
    FRedraw.setInterval(RedrawMs);
    connect(&FRedraw, &QTimer::timeout, this, &TPlotWindow::Redraw);
    ConnectControls();
    // Point times count from here; Clear and the first show with no series restart it.
    FClock.start();
    ShowStatus();
}

QPushButton* TPlotWindow::MakeButton(const QString& caption, const char* name) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    return button;
}

// Two rows, so the window can be as narrow as half a common screen.
QWidget* TPlotWindow::CreateToolRows() {
    auto* rows = new QWidget(this);
    auto* grid = new QVBoxLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    auto* first = new QHBoxLayout;
    auto* second = new QHBoxLayout;
    grid->addLayout(first);
    grid->addLayout(second);

    FPause = MakeButton(QStringLiteral("Duraklat"), "GrafikDuraklat");
    first->addWidget(FPause);
    first->addWidget(MakeButton(QStringLiteral("Temizle"), "GrafikTemizle"));
    FAxis = new QComboBox(rows);
    FAxis->setObjectName(QStringLiteral("GrafikX"));
    FAxis->addItems({QStringLiteral("X: saniye"), QStringLiteral("X: örnek")});
    first->addWidget(FAxis);
    first->addWidget(new QLabel(QStringLiteral("Nokta sayısı"), rows));
    FPoints = new QSpinBox(rows);
    FPoints->setObjectName(QStringLiteral("GrafikNokta"));
    FPoints->setToolTip(QStringLiteral("Her seride tutulan son nokta sayısı"));
    FPoints->setRange(10, int(TPlotData::MaxCapacity));
    FPoints->setSingleStep(1000);
    FPoints->setGroupSeparatorShown(true);
    FPoints->setKeyboardTracking(false);
    // Same as FData's default capacity, and set before ConnectControls, so it does not run
    // ApplyPoints.
    FPoints->setValue(int(TPlotData::DefaultCapacity));
    first->addWidget(FPoints);
    first->addStretch(1);

    FAutoScale = new QCheckBox(QStringLiteral("Otomatik ölçek"), rows);
    FAutoScale->setObjectName(QStringLiteral("GrafikOtomatik"));
    FAutoScale->setChecked(true);
    second->addWidget(FAutoScale);
    FLow = MakeRangeBox("GrafikEnAz", QStringLiteral("Y ekseninin en alt değeri"), rows);
    FHigh = MakeRangeBox("GrafikEnCok", QStringLiteral("Y ekseninin en üst değeri"), rows);
    // Matches TPlotView's default fixedHigh of 100, as FLow's 0 matches fixedLow.
    FHigh->setValue(100);
    second->addWidget(FLow);
    second->addWidget(FHigh);
    second->addStretch(1);
    second->addWidget(MakeButton(QStringLiteral("CSV olarak kaydet…"), "GrafikCsv"));
    second->addWidget(MakeButton(QStringLiteral("PNG olarak kaydet…"), "GrafikPng"));
    return rows;
}

QWidget* TPlotWindow::CreatePlotArea() {
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("GrafikAlan"));
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The canvas holds FData by reference and reads it at each paint.
    FCanvas = new TPlotCanvas(FData, area);
    FCanvas->setObjectName(QStringLiteral("GrafikCizim"));
    layout->addWidget(FCanvas, 1);
    auto* legend = new QWidget(area);
    legend->setObjectName(QStringLiteral("GrafikSeriler"));
    FLegend = new QVBoxLayout(legend);
    FLegend->setContentsMargins(4, 8, 8, 8);
    FLegend->setSpacing(0);
    // The stretch stays last: AddLegendEntries inserts each entry before it, so entries stack at
    // the top in series order.
    FLegend->addStretch(1);
    layout->addWidget(legend);
    return area;
}

void TPlotWindow::ConnectControls() {
    connect(FPause, &QPushButton::clicked, this, &TPlotWindow::TogglePause);
    connect(FAutoScale, &QCheckBox::toggled, this, &TPlotWindow::AutoScaleToggled);
    connect(FLow, &QDoubleSpinBox::valueChanged, this, &TPlotWindow::ApplyFixedRange);
    connect(FHigh, &QDoubleSpinBox::valueChanged, this, &TPlotWindow::ApplyFixedRange);
    connect(FAxis, &QComboBox::currentIndexChanged, this, &TPlotWindow::ApplyAxis);
    connect(FPoints, &QSpinBox::valueChanged, this, &TPlotWindow::ApplyPoints);
    // These buttons are looked up by the object names given in CreateToolRows, since no member
    // holds them.
    connect(findChild<QPushButton*>(QStringLiteral("GrafikTemizle")), &QPushButton::clicked, this,
            [this] { Guarded([this] { Clear(); }); });
    connect(findChild<QPushButton*>(QStringLiteral("GrafikCsv")), &QPushButton::clicked, this,
            [this] { Guarded([this] { SaveCsv(); }); });
    connect(findChild<QPushButton*>(QStringLiteral("GrafikPng")), &QPushButton::clicked, this,
            [this] { Guarded([this] { SavePng(); }); });
}

void TPlotWindow::Feed(QByteArrayView bytes) {
    // One time for every line this chunk completes.
    const double seconds = FClock.nsecsElapsed() / 1e9;
    bool added = false;
    // added turns true when any line gave a series a number; lines without numbers schedule no
    // redraw.
    FSplitter.Feed(bytes, [&](QByteArrayView line) { added |= FData.AddLine(line, seconds); });
    if (added)
        ScheduleRedraw();
}

void TPlotWindow::Clear() {
    FData.Clear();
    // Drops a partial line so it is not joined to bytes after the clear.
    FSplitter.Reset();
    FClock.restart();
    ClearLegend();
    // Hidden flags go by series index, and indexes start again after the clear.
    FCanvas->View().hidden = {};
    // Unpausing through TogglePause keeps the button text, the canvas freeze and the status in
    // step.
    if (FPaused)
        TogglePause();
    // Immediate rather than scheduled, so the emptied plot and status appear at once.
    Redraw();
}

void TPlotWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimized window; only
    // the program's own show() and hide() count as opening and closing.
    if (event->spontaneous())
        return;
    // The plot starts when it is first opened (or cleared), not when the program started.
    if (FData.SeriesCount() == 0)
        FClock.restart();
    emit OpenChanged(true);
}

void TPlotWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // Bytes that come while the window is closed are not fed: a line begun before must not
    // be joined to whatever comes after.
    FSplitter.Reset();
    emit OpenChanged(false);
}

void TPlotWindow::ScheduleRedraw() {
    // A running timer is not restarted, so steady data redraws every RedrawMs instead of putting
    // the redraw off for as long as data keeps coming.
    if (!FRedraw.isActive())
        FRedraw.start();
}

void TPlotWindow::Redraw() {
    // Legend and status follow the data even while paused; only the canvas stays still.
    AddLegendEntries();
    ShowStatus();
    if (!FPaused)
        FCanvas->update();
}

void TPlotWindow::AddLegendEntries() {
    // Series are only appended until Clear, which also empties the legend, so entry i belongs to
    // series i and only new series need entries.
    for (int i = int(FLegendEntries.size()); i < FData.SeriesCount(); ++i) {
        const QString name = FData.Series(i).name;
        auto* entry = new QToolButton(FLegend->parentWidget());
        entry->setObjectName(QStringLiteral("GrafikSeri_") + name);
        entry->setText(name);
        entry->setToolTip(QStringLiteral("Tıklayınca gizlenir ya da gösterilir"));
        entry->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        entry->setAutoRaise(true);
        entry->setCheckable(true);
        entry->setChecked(true);
        entry->setIcon(Swatch(TPlotCanvas::SeriesColor(i), true));
        // i is captured by value, so each entry switches its own series' hidden flag.
        connect(entry, &QToolButton::toggled, this, [this, entry, i](bool shown) {
            FCanvas->View().hidden[size_t(i)] = !shown;
            entry->setIcon(Swatch(TPlotCanvas::SeriesColor(i), shown));
            QFont font = entry->font();
            font.setStrikeOut(!shown);
            entry->setFont(font);
            // Hiding or showing repaints at once, without the redraw timer.
            FCanvas->update();
        });
        // Before the trailing stretch, which is the layout's last item.
        FLegend->insertWidget(FLegend->count() - 1, entry);
        FLegendEntries.push_back(entry);
    }
}

void TPlotWindow::ClearLegend() {
    for (QToolButton* entry : FLegendEntries)
        delete entry;
    FLegendEntries.clear();
}

void TPlotWindow::TogglePause() {
    FPaused = !FPaused;
    FPause->setText(FPaused ? QStringLiteral("Devam") : QStringLiteral("Duraklat"));
    // Freeze holds the x range while data keeps arriving in FData.
    FCanvas->Freeze(FPaused);
    ShowStatus();
}

void TPlotWindow::AutoScaleToggled(bool on) {
    if (!on) {
        // The fixed range starts as what is shown, so switching changes nothing at first.
        const QSignalBlocker blockLow(FLow);
        const QSignalBlocker blockHigh(FHigh);
        FLow->setValue(FCanvas->ShownLow());
        FHigh->setValue(FCanvas->ShownHigh());
    }
    FLow->setEnabled(!on);
    FHigh->setEnabled(!on);
    FCanvas->View().autoScale = on;
    // Runs both ways; with autoscale on the range is still copied into the view, where it only
    // serves while autoscale is off.
    ApplyFixedRange();
}

void TPlotWindow::ApplyFixedRange() {
    FCanvas->View().fixedLow = FLow->value();
    FCanvas->View().fixedHigh = FHigh->value();
    FCanvas->update();
    emit ChoicesChanged();
}

void TPlotWindow::ApplyAxis() {
    FCanvas->View().axis = FAxis->currentIndex() == 1 ? TXAxis::Samples : TXAxis::Seconds;
    if (FPaused) {
        // The held range was in the other axis' units.
        FCanvas->Freeze(false);
        // Unfreezing and freezing again takes the x range anew, now in the new axis' units.
        FCanvas->Freeze(true);
    }
    FCanvas->update();
    emit ChoicesChanged();
}

void TPlotWindow::ApplyPoints() {
    // Shrinking keeps only the newest points of each series, by TSeriesRing::SetCapacity.
    FData.SetCapacity(FPoints->value());
    FCanvas->update();
    emit ChoicesChanged();
}

TPlotChoices TPlotWindow::Choices() const {
    TPlotChoices choices;
    choices.points = FPoints->value();
    choices.axis = FCanvas->View().axis;
    choices.autoScale = FAutoScale->isChecked();
    choices.low = FLow->value();
    choices.high = FHigh->value();
    return choices;
}

void TPlotWindow::SetChoices(const TPlotChoices& choices) {
    // Clamped to the box's range, e.g. 5 points become 10; signals are not blocked, so a changed
    // value reaches ApplyPoints and the data.
    FPoints->setValue(
        int(std::clamp<qsizetype>(choices.points, FPoints->minimum(), FPoints->maximum())));
    FAxis->setCurrentIndex(choices.axis == TXAxis::Samples ? 1 : 0);
    // Autoscale first: switching it off takes the shown range, which the kept one replaces.
    FAutoScale->setChecked(choices.autoScale);
    // These run ApplyFixedRange, so the view's fixed range becomes the kept one even with
    // autoscale on.
    FLow->setValue(choices.low);
    FHigh->setValue(choices.high);
}

QString TPlotWindow::AskFile(const QString& caption, const QString& fileName,
                             const QString& filter) {
    // When AskSaveFile is set it is asked instead of the platform dialog.
    if (AskSaveFile)
        return AskSaveFile(caption, fileName, filter);
    return ::AskSaveFileName(this, caption, fileName, filter);
}

void TPlotWindow::SaveCsv() {
    const QString path = AskFile(QStringLiteral("CSV olarak kaydet"), QStringLiteral("grafik.csv"),
                                 QStringLiteral("CSV dosyası (*.csv)"));
    // An empty path means no file was chosen.
    if (path.isEmpty())
        return;
    const QString error = SavePlotCsv(FData, path);
    if (!error.isEmpty())
        Dialogs().ShowMessage(QStringLiteral("CSV kaydedilemedi: %1: %2").arg(path, error));
}

void TPlotWindow::SavePng() {
    const QString path = AskFile(QStringLiteral("PNG olarak kaydet"), QStringLiteral("grafik.png"),
                                 QStringLiteral("PNG resmi (*.png)"));
    if (path.isEmpty())
        return;
    // The grab takes the whole plot area widget, canvas and legend, as it shows on screen.
    const QImage picture = FPlotArea->grab().toImage();
    QSaveFile file(path);
    QString error;
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
    } else {
        QImageWriter writer(&file, "png");
        if (!writer.write(picture)) {
            // The device's reason comes first, the writer's own only when the device gave none.
            error = writer.device()->errorString().isEmpty() ? writer.errorString()
                                                             : writer.device()->errorString();
            // Throwing the temporary away leaves any older file at path as it was.
            file.cancelWriting();
        } else if (!file.commit()) {
            error = file.errorString();
        }
    }
    if (!error.isEmpty())
        Dialogs().ShowMessage(QStringLiteral("PNG kaydedilemedi: %1: %2").arg(path, error));
}

void TPlotWindow::ShowStatus() {
    QStringList parts;
    parts << QStringLiteral("%1 örnek, %2 seri").arg(FData.Samples()).arg(FData.SeriesCount());
    // Each note appears only when it applies; the paused note comes last.
    if (FSplitter.LongLines() > 0)
        parts << QStringLiteral("%1 uzun satır atlandı").arg(FSplitter.LongLines());
    // One fixed note that gives MaxSeries; the count from Refused() itself is not shown.
    if (FData.Refused() > 0)
        parts
            << QStringLiteral("en çok %1 seri çizilir, fazlası atlandı").arg(TPlotData::MaxSeries);
    if (FPaused)
        parts << QStringLiteral("duraklatıldı");
    FStatus->setText(parts.join(QStringLiteral(" · ")));
}
