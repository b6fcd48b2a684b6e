// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtResponseTimes.h"

#include "stats/ResponseTimesWindow.h"
#include "window/ExtHost.h"

#include <QAction>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace {

// UDP sends are not timed, so they never come here.
std::optional<TResponseTarget> TargetOf(TTransport transport) {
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
    return std::nullopt;
}

} // namespace

TResponseTimes::TResponseTimes(TExtensionHost& host) : QObject(&host) {
    setObjectName(QStringLiteral("ResponseTimes"));
    QWidget* mainWindow = host.HeaderRow()->window();
    FWindow = new TResponseTimesWindow(FStats, mainWindow);
    FWindow->hide();

    FAction = new QAction(QStringLiteral("Süreler"), this);
    FAction->setObjectName(QStringLiteral("ActionSureler"));
    FAction->setCheckable(true);
    FAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    FAction->setShortcutContext(Qt::WindowShortcut);
    FAction->setToolTip(QStringLiteral("Yanıt sürelerinin istatistiği"));
    // The shortcut works in the main window and, to close it again, in "Süreler" itself.
    mainWindow->addAction(FAction);
    FWindow->addAction(FAction);
    host.AddLogMenuAction(FAction);
    connect(FAction, &QAction::triggered, this, &TResponseTimes::ShowOrHide);
    connect(FWindow, &TResponseTimesWindow::Shown, this, [this](bool shown) {
        FEverShown = FEverShown || shown;
        FAction->setChecked(shown);
    });

    AddEklerKeys(host);
    Listen(host);
}

void TResponseTimes::Listen(TExtensionHost& host) {
    connect(&host, &TExtensionHost::Sent, this, [this](QByteArrayView, TTransport transport) {
        if (TargetOf(transport))
            FStats.SendStarted();
    });
    connect(&host, &TExtensionHost::ResponseTimed, this,
            [this](qint64 ms, TTransport transport, const QString& row) {
                if (const auto target = TargetOf(transport)) {
                    FStats.Answered(*target, row, ms);
                    FWindow->StatsChanged();
                }
            });
    connect(&host, &TExtensionHost::NoReply, this,
            [this](TTransport transport, const QString& row) {
                if (const auto target = TargetOf(transport)) {
                    FStats.Unanswered(*target, row);
                    FWindow->StatsChanged();
                }
            });
}

void TResponseTimes::AddEklerKeys(TExtensionHost& host) {
    host.AddEklerKey(
        {QStringLiteral("SurelerAcik"), QStringLiteral("0"),
         [this] { return FWindow->isVisible() ? QStringLiteral("1") : QStringLiteral("0"); },
         [this](const QString& value) {
             // Shown once the main window is, so that it opens above it.
             if (value == QStringLiteral("1"))
                 QTimer::singleShot(0, this, [this] { ShowOrHide(true); });
         }});
    host.AddEklerKey({QStringLiteral("SurelerGeometri"), QString(), [this] { return Geometry(); },
                      [this](const QString& value) { RestoreGeometry(value); }});
}

void TResponseTimes::ShowOrHide(bool show) {
    if (!show) {
        FWindow->hide();
        return;
    }
    FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
}

QString TResponseTimes::Geometry() const {
    if (!FEverShown)
        return FLoadedGeometry;
    return QString::fromLatin1(FWindow->saveGeometry().toBase64());
}

void TResponseTimes::RestoreGeometry(const QString& value) {
    FLoadedGeometry = value;
    if (!value.isEmpty())
        FWindow->restoreGeometry(QByteArray::fromBase64(value.toLatin1()));
}
