// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtPlot.h"

#include "plot/PlotWindow.h"
#include "window/ExtHost.h"

#include <QAction>
#include <QTimer>

namespace {

const QString AutoScale = QStringLiteral("otomatik");

QString AxisText(TXAxis axis) {
    return axis == TXAxis::Samples ? QStringLiteral("ornek") : QStringLiteral("saniye");
}

// "otomatik", or the fixed range as "low;high".
QString ScaleText(const TPlotChoices& choices) {
    if (choices.autoScale)
        return AutoScale;
    return QString::number(choices.low, 'g', 17) + QLatin1Char(';') +
           QString::number(choices.high, 'g', 17);
}

void ApplyScale(TPlotChoices& choices, const QString& value) {
    const QStringList range = value.split(QLatin1Char(';'));
    bool lowOk = false;
    bool highOk = false;
    const double low = range.value(0).toDouble(&lowOk);
    const double high = range.value(1).toDouble(&highOk);
    // Anything else, a hand-edited value too, leaves the autoscale of the first start.
    if (range.size() != 2 || !lowOk || !highOk || !(high > low))
        return;
    choices.autoScale = false;
    choices.low = low;
    choices.high = high;
}

} // namespace

TPlot::TPlot(TExtensionHost& host) : QObject(&host) {
    setObjectName(QStringLiteral("Plot"));
    QWidget* mainWindow = host.HeaderRow()->window();
    FWindow = new TPlotWindow(mainWindow);
    FWindow->hide();

    FAction = new QAction(QStringLiteral("Grafik"), this);
    FAction->setObjectName(QStringLiteral("ActionGrafik"));
    FAction->setCheckable(true);
    FAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    FAction->setShortcutContext(Qt::WindowShortcut);
    FAction->setToolTip(QStringLiteral("Alınan satırlardaki sayıların grafiği"));
    // The shortcut works in the main window and, to close it again, in "Grafik" itself.
    mainWindow->addAction(FAction);
    FWindow->addAction(FAction);
    host.AddLogMenuAction(FAction);
    connect(FAction, &QAction::triggered, this, &TPlot::ShowOrHide);
    connect(FWindow, &TPlotWindow::OpenChanged, this, [this](bool open) {
        FEverShown = FEverShown || open;
        FAction->setChecked(open);
    });
    connect(&host, &TExtensionHost::Received, this, [this](QByteArrayView bytes) {
        if (FWindow->isVisible())
            FWindow->Feed(bytes);
    });
    AddEklerKeys(host);
}

void TPlot::AddEklerKeys(TExtensionHost& host) {
    host.AddEklerKey(
        {QStringLiteral("GrafikAcik"), QStringLiteral("0"),
         [this] { return FWindow->isVisible() ? QStringLiteral("1") : QStringLiteral("0"); },
         [this](const QString& value) {
             // Shown once the main window is, so that it opens above it.
             if (value == QStringLiteral("1"))
                 QTimer::singleShot(0, this, [this] { ShowOrHide(true); });
         }});
    host.AddEklerKey({QStringLiteral("GrafikGeometri"), QString(), [this] { return Geometry(); },
                      [this](const QString& value) { RestoreGeometry(value); }});
    const TPlotChoices first;
    host.AddEklerKey({QStringLiteral("GrafikNokta"), QString::number(first.points),
                      [this] { return QString::number(FWindow->Choices().points); },
                      [this](const QString& value) {
                          TPlotChoices choices = FWindow->Choices();
                          bool ok = false;
                          const qsizetype points = value.toLongLong(&ok);
                          if (ok) {
                              choices.points = points; // the window bounds it
                              FWindow->SetChoices(choices);
                          }
                      }});
    host.AddEklerKey({QStringLiteral("GrafikX"), AxisText(first.axis),
                      [this] { return AxisText(FWindow->Choices().axis); },
                      [this](const QString& value) {
                          TPlotChoices choices = FWindow->Choices();
                          choices.axis = value == AxisText(TXAxis::Samples) ? TXAxis::Samples
                                                                            : TXAxis::Seconds;
                          FWindow->SetChoices(choices);
                      }});
    host.AddEklerKey({QStringLiteral("GrafikOlcek"), AutoScale,
                      [this] { return ScaleText(FWindow->Choices()); },
                      [this](const QString& value) {
                          TPlotChoices choices = FWindow->Choices();
                          ApplyScale(choices, value);
                          FWindow->SetChoices(choices);
                      }});
}

void TPlot::ShowOrHide(bool show) {
    if (!show) {
        FWindow->hide();
        return;
    }
    FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
}

QString TPlot::Geometry() const {
    if (!FEverShown)
        return FLoadedGeometry;
    return QString::fromLatin1(FWindow->saveGeometry().toBase64());
}

void TPlot::RestoreGeometry(const QString& value) {
    FLoadedGeometry = value;
    if (!value.isEmpty())
        FWindow->restoreGeometry(QByteArray::fromBase64(value.toLatin1()));
}
