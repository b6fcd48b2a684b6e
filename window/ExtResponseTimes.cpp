// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtResponseTimes.h"

#include "stats/ResponseTimesWindow.h"
#include "window/ExtHost.h"
#include "window/SideWindow.h"

#include <QWidget>
#include <optional>

namespace {

// UDP sends are not timed, so they never come here.
std::optional<TResponseTarget> TargetOf(TTransport transport) {
    // Each timed transport has its own statistics target. USB is counted under the Hid target.
    switch (transport) {
    case TTransport::Serial:
        return TResponseTarget::Serial;
    case TTransport::TcpClient:
        return TResponseTarget::TcpClient;
    case TTransport::TcpServer:
        return TResponseTarget::TcpServer;
    case TTransport::IdTcp:
        return TResponseTarget::IdTcp;
    case TTransport::Http:
        return TResponseTarget::Http;
    case TTransport::Usb:
        return TResponseTarget::Hid;
    case TTransport::Udp:
        break;
    }
    // Reached for Udp, and for any value outside the listed cases, so all three handlers below
    // ignore it.
    return std::nullopt;
}

} // namespace

TResponseTimes::TResponseTimes(TExtensionHost& host) : QObject(&host) {
    setObjectName(QStringLiteral("ResponseTimes"));
    // The statistics window belongs to the main window. It stays hidden until the side window's
    // action or its saved open state shows it.
    QWidget* mainWindow = host.HeaderRow()->window();
    FWindow = new TResponseTimesWindow(FStats, mainWindow);
    FWindow->hide();

    // The final string is the stem of the [Ekler] keys that keep the window's place, size and open
    // state, such as SurelerAcik and SurelerGeometri.
    FSide = new TSideWindow(host, FWindow,
                            {QStringLiteral("ActionSureler"), QStringLiteral("Süreler"),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
                             QStringLiteral("Yanıt sürelerinin istatistiği"),
                             QStringLiteral("Sureler")},
                            this);
    connect(FWindow, &TResponseTimesWindow::Shown, FSide, &TSideWindow::Shown);
    Listen(host);
}

void TResponseTimes::Listen(TExtensionHost& host) {
    // A send only counts in FStats; the window is not redrawn until an answer or a missing reply
    // arrives.
    connect(&host, &TExtensionHost::Sent, this, [this](QByteArrayView, TTransport transport) {
        if (TargetOf(transport))
            FStats.SendStarted();
    });
    connect(&host, &TExtensionHost::ResponseTimed, this,
            [this](qint64 ms, TTransport transport, const QString& row) {
                // An answer is filed under its target and send row with its time in milliseconds.
                // The window is then refreshed.
                if (const auto target = TargetOf(transport)) {
                    FStats.Answered(*target, row, ms);
                    FWindow->StatsChanged();
                }
            });
    connect(&host, &TExtensionHost::NoReply, this,
            [this](TTransport transport, const QString& row) {
                // A missing reply is filed under the same target and row, but without a time.
                if (const auto target = TargetOf(transport)) {
                    FStats.Unanswered(*target, row);
                    FWindow->StatsChanged();
                }
            });
}
