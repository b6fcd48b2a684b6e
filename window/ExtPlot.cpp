// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtPlot.h"

#include "plot/PlotWindow.h"
#include "window/ExtHost.h"
#include "window/SideWindow.h"

namespace {

// The word stored for the automatic y range, and the default of GrafikOlcek.
const QString AutoScale = QStringLiteral("otomatik");

QString AxisText(TXAxis axis) {
    // When read back, any text other than "ornek" becomes Seconds.
    return axis == TXAxis::Samples ? QStringLiteral("ornek") : QStringLiteral("saniye");
}

// "otomatik", or the fixed range as "low;high".
QString ScaleText(const TPlotChoices& choices) {
    if (choices.autoScale)
        return AutoScale;
    // With 'g' and 17 digits a double keeps its exact value through the text. For example, low
    // -1.5 and high 2 give "-1.5;2".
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
    // The plot window belongs to the main window and starts hidden; the side window's action opens
    // it.
    FWindow = new TPlotWindow(mainWindow);
    FWindow->hide();

    FSide = new TSideWindow(host, FWindow,
                            {QStringLiteral("ActionGrafik"), QStringLiteral("Grafik"),
                             QKeySequence(Qt::CTRL | Qt::Key_G),
                             QStringLiteral("Alınan satırlardaki sayıların grafiği"),
                             QStringLiteral("Grafik")},
                            this);
    connect(FWindow, &TPlotWindow::OpenChanged, FSide, &TSideWindow::Shown);
    connect(&host, &TExtensionHost::Received, this, [this](QByteArrayView bytes) {
        // Bytes that arrive while the window is hidden are dropped, so the plot never shows what
        // came while it was closed.
        if (FWindow->isVisible())
            FWindow->Feed(bytes);
    });
    AddEklerKeys(host);
}

void TPlot::AddEklerKeys(TExtensionHost& host) {
    // Default choices supply each key's first-start value.
    const TPlotChoices first;
    host.AddEklerKey({QStringLiteral("GrafikNokta"), QString::number(first.points),
                      [this] { return QString::number(FWindow->Choices().points); },
                      [this](const QString& value) {
                          // Each setter starts from the window's current choices and changes only
                          // its own field, so the three keys can be loaded in any order.
                          TPlotChoices choices = FWindow->Choices();
                          bool ok = false;
                          const qsizetype points = value.toLongLong(&ok);
                          // Text that is not a number leaves the point count unchanged.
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
