// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtReconnect.h"

#include "platform/Dialogs.h"
#include "serial/ComPort.h"
#include "serial/NodeWatcher.h"
#include "serial/PortNames.h"
#include "window/ExtHost.h"

#include <QCheckBox>
#include <QFileInfo>

// The box's state is kept under the YenidenBaglan key through the host, alongside the other
// header-row choices.
TReconnect::TReconnect(TExtensionHost& host) : QObject(&host), FHost(host) {
    setObjectName(QStringLiteral("Reconnect"));
    FBox = host.AddHeaderCheckBox(
        QStringLiteral("CheckBoxYenidenBaglan"), QStringLiteral("Yeniden bağlan"),
        QStringLiteral("Çıkarılan aygıt geri takılınca portu yeniden aç"));
    host.AddEklerFlag(QStringLiteral("YenidenBaglan"), FBox);
    FWatcher = new TNodeWatcher(this);
    FRetry.setSingleShot(true);
    // Unticking the box during a wait ends it; ticking it starts nothing until the next time the
    // port is lost.
    connect(FBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            StopReconnect();
    });
    connect(&host, &TExtensionHost::SerialPortLost, this, &TReconnect::PortLost);
    connect(&host, &TExtensionHost::PortButtonPressed, this, &TReconnect::StopReconnect);
    // The node reappearing and the retry timer both lead to the same reopen attempt.
    connect(FWatcher, &TNodeWatcher::Appeared, this, [this] { Guarded([this] { TryReopen(); }); });
    connect(&FRetry, &QTimer::timeout, this, [this] { Guarded([this] { TryReopen(); }); });
}

void TReconnect::PortLost() {
    TComPort* port = FHost.SerialPort();
    if (!FBox->isChecked() || !port)
        return;
    // The port name is turned into its device path; a name with no path leaves nothing to watch,
    // so no wait begins.
    FReconnectPath = QString::fromLocal8Bit(PortDevicePath(port->Port()));
    if (FReconnectPath.isEmpty())
        return;
    FHost.AddEventLogLine(QStringLiteral("Yeniden bağlan: %1 bekleniyor").arg(port->Port()));
    FHost.AwaitingSerialPort();
    // The count starts again for each loss, so every wait begins with fast retries.
    FReopenAttempts = 0;
    WaitForPort();
}

void TReconnect::WaitForPort() {
    // While the node is absent, only the watcher may trigger a reopen, not a retry already queued.
    FRetry.stop();
    FWatcher->Watch(FReconnectPath);
}

// The node is back: the same component opens it again with the settings it had. Just
// after the node appears the system may still be setting its rights, so a refused
// opening is tried again shortly while the node is there.
void TReconnect::TryReopen() {
    TComPort* port = FHost.SerialPort();
    // A trigger with no wait pending, no component, or a port already open ends the wait instead
    // of opening.
    if (FReconnectPath.isEmpty() || !port || port->IsOpen())
        return StopReconnect();
    try {
        port->Open();
    } catch (const std::exception&) {
        ++FReopenAttempts;
        // Attempts 1 to 19 are retried after 50 ms, about one second in all; from the 20th on, a
        // retry comes each second. If the node has gone again, the wait returns to watching.
        if (!QFileInfo::exists(FReconnectPath))
            WaitForPort();
        else
            FRetry.start(FReopenAttempts < 20 ? 50 : 1000);
        return;
    }
    // With the path cleared, a watcher or timer signal that arrives late stops at the check above.
    FReconnectPath.clear();
    FHost.ReopenedSerialPort();
    FHost.AddEventLogLine(QStringLiteral("Port yeniden açıldı (%1)").arg(port->Port()));
}

// Called on unticking, on either port button, and by a reopen with nothing to do; each step is
// harmless when no wait is running.
void TReconnect::StopReconnect() {
    FReconnectPath.clear();
    FRetry.stop();
    FWatcher->Stop();
}
