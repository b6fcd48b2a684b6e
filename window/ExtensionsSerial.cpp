// The serial side of the extensions: modem lines, break, reconnect after an unplug and why
// a port could not be opened.

#include "window/Extensions.h"

#include "platform/Dialogs.h"
#include "serial/ComPort.h"
#include "serial/NodeWatcher.h"
#include "serial/PortAccess.h"
#include "serial/PortNames.h"
#include "window/Unit1.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <cerrno>

namespace {

QString DevicePathOf(const QString& portName) {
    return QString::fromLocal8Bit(PortDevicePath(portName));
}

} // namespace

void TExtensions::PortCreated(TComPort* port) {
    port->OnPortOpen = [this](QObject*) { PortOpened(); };
    // The window's own close handler runs first; the lamps go grey after it.
    TNotifyEvent designed = port->OnPortClose;
    port->OnPortClose = [this, designed](QObject* sender) {
        if (designed)
            designed(sender);
        PortClosed();
    };
    port->OnCTSChanged = [this](bool on) { SetLamp(CTS, on); };
    port->OnDSRChanged = [this](bool on) { SetLamp(DSR, on); };
    port->OnRLSDChanged = [this](bool on) { SetLamp(DCD, on); };
    port->OnRingChanged = [this](bool on) { SetLamp(RI, on); };
    PortClosed();
}

// ---- modem lines ----

// The opening has cleared DTR and RTS; the user's choice is put back at once.
void TExtensions::PortOpened() {
    if (Dtr->isChecked())
        F.ComPort1->SetDTR(true);
    if (Rts->isChecked())
        F.ComPort1->SetRTS(true);
    Break->setEnabled(true);
    ShowModemLines();
}

void TExtensions::PortClosed() {
    for (TLineLamp* lamp : Lamps)
        lamp->SetState(TLineLamp::NoPort);
    Break->setEnabled(false);
}

// A port without modem lines (a pty) cannot tell them: its lamps stay grey.
void TExtensions::ShowModemLines() {
    const std::optional<uint32_t> status = F.ComPort1->ModemStatus();
    if (!status) {
        for (TLineLamp* lamp : Lamps)
            lamp->SetState(TLineLamp::NoPort);
        return;
    }
    SetLamp(CTS, *status & MS_CTS_ON);
    SetLamp(DSR, *status & MS_DSR_ON);
    SetLamp(DCD, *status & MS_RLSD_ON);
    SetLamp(RI, *status & MS_RING_ON);
}

void TExtensions::SetLamp(TLine line, bool on) {
    Lamps[size_t(line)]->SetState(on ? TLineLamp::On : TLineLamp::Off);
}

void TExtensions::ApplyOutputLine(QCheckBox* box) {
    if (!F.ComPort1 || !F.ComPort1->IsOpen())
        return; // applied at the next opening
    if (box == Dtr)
        F.ComPort1->SetDTR(box->isChecked());
    else
        F.ComPort1->SetRTS(box->isChecked());
}

// The line is held in the break state for BreakMs without blocking the window; a port
// closed meanwhile has had its break ended by the close.
void TExtensions::SendBreak() {
    TComPort* port = F.ComPort1;
    if (!port || !port->IsOpen())
        return;
    if (!port->SetBreak(true)) {
        F.LogLine(QStringLiteral("Break gönderilemedi: port desteklemiyor (%1)").arg(port->Port()));
        return;
    }
    Break->setEnabled(false);
    QTimer::singleShot(BreakMs, this, [this, port = QPointer<TComPort>(port)] {
        if (port && port->IsOpen()) {
            port->SetBreak(false);
            Break->setEnabled(true);
        }
    });
}

// ---- reconnect ----

void TExtensions::PortLost() {
    if (!Reconnect->isChecked())
        return;
    FReconnectPath = DevicePathOf(F.ComPort1->Port());
    if (FReconnectPath.isEmpty())
        return;
    F.LogLine(QStringLiteral("Yeniden bağlan: %1 bekleniyor").arg(F.ComPort1->Port()));
    // "Port Kapat" stays available while the port is awaited: it ends the wait.
    F.Button4->setEnabled(true);
    FReopenAttempts = 0;
    WaitForPort();
}

void TExtensions::WaitForPort() {
    FRetry.stop();
    Watcher->Watch(FReconnectPath);
}

// The node is back: the same component opens it again with the settings it had. Just
// after the node appears the system may still be setting its rights, so a refused
// opening is tried again shortly while the node is there.
void TExtensions::TryReopen() {
    if (FReconnectPath.isEmpty() || F.SerialPortOpen || !F.ComPort1)
        return StopReconnect();
    try {
        F.ComPort1->Open();
    } catch (const std::exception&) {
        ++FReopenAttempts;
        if (!QFileInfo::exists(FReconnectPath))
            WaitForPort();
        else
            FRetry.start(FReopenAttempts < 20 ? 50 : 1000);
        return;
    }
    FReconnectPath.clear();
    F.SerialPortOpen = true;
    F.Button3->setEnabled(false);
    F.Button4->setEnabled(true);
    F.LogLine(QStringLiteral("Port yeniden açıldı (%1)").arg(F.ComPort1->Port()));
}

void TExtensions::StopReconnect() {
    FReconnectPath.clear();
    FRetry.stop();
    Watcher->Stop();
}

// ---- open failures ----

void TExtensions::OpenFailed() {
    const QString port = F.ComPort1->Port();
    const QString path = DevicePathOf(port);
    const int error = F.ComPort1->LastOpenError();
    std::vector<TPortHolder> holders;
    if (error == EBUSY || error == EWOULDBLOCK)
        holders = PortHolders(path);
    F.LogLine(OpenFailureLine(port, path, error, holders));
}
