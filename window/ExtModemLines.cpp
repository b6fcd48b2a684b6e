#include "window/ExtModemLines.h"

#include "platform/Dialogs.h"
#include "serial/ComPort.h"

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

// ---- the lamp ----

TLineLamp::TLineLamp(const QString& name, QWidget* parent) : QWidget(parent), FName(name) {
    setObjectName(QStringLiteral("Lamba") + name);
    setToolTip(name);
}

void TLineLamp::SetState(TState state) {
    if (state == FState)
        return;
    FState = state;
    update();
}

QSize TLineLamp::sizeHint() const {
    return {fontMetrics().horizontalAdvance(FName) + 8, 15};
}

// The line's name on the lamp itself, so four lamps take little room.
void TLineLamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor fill[] = {QColor(0xB4, 0xB4, 0xB4), QColor(0, 0x50, 0), QColor(0, 255, 0)};
    static const QColor text[] = {QColor(0x50, 0x50, 0x50), QColor(0xC8, 0xC8, 0xC8), Qt::black};
    const QRectF lamp = QRectF(rect()).adjusted(0.5, (height() - 15) / 2.0 + 0.5, -0.5,
                                                -(height() - 15) / 2.0 - 0.5);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setBrush(fill[FState]);
    p.drawRoundedRect(lamp, 3, 3);
    p.setPen(text[FState]);
    p.drawText(lamp, Qt::AlignCenter, FName);
}

// ---- the lines ----

TModemLines::TModemLines(TExtensionHost& host) : QObject(&host), FHost(host) {
    setObjectName(QStringLiteral("ModemLines"));
    CreateControls();
    ConnectHost();
    PortClosed();
}

void TModemLines::CreateControls() {
    FDtr = FHost.AddHeaderCheckBox(QStringLiteral("CheckBoxDTR"), QStringLiteral("DTR"),
                                   QStringLiteral("DTR hattı (port açıkken hemen)"));
    FRts = FHost.AddHeaderCheckBox(QStringLiteral("CheckBoxRTS"), QStringLiteral("RTS"),
                                   QStringLiteral("RTS hattı (port açıkken hemen)"));
    const char* names[] = {"CTS", "DSR", "DCD", "RI"};
    for (size_t i = 0; i < FLamps.size(); ++i) {
        FLamps[i] = new TLineLamp(QString::fromLatin1(names[i]), FHost.HeaderRow());
        FHost.AddToHeaderRow(FLamps[i]);
    }
    FBreak = FHost.AddHeaderButton(QStringLiteral("ButtonBreak"), QStringLiteral("Break"),
                                   QStringLiteral("Hatta 250 ms break"));
    FHost.AddEklerFlag(QStringLiteral("DTR"), FDtr);
    FHost.AddEklerFlag(QStringLiteral("RTS"), FRts);
}

void TModemLines::ConnectHost() {
    connect(FDtr, &QCheckBox::toggled, this,
            [this] { Guarded([this] { ApplyOutputLine(FDtr); }); });
    connect(FRts, &QCheckBox::toggled, this,
            [this] { Guarded([this] { ApplyOutputLine(FRts); }); });
    connect(FBreak, &QPushButton::clicked, this, [this] { Guarded([this] { SendBreak(); }); });
    connect(&FHost, &TExtensionHost::SerialPortCreated, this, &TModemLines::PortClosed);
    connect(&FHost, &TExtensionHost::SerialPortOpened, this, &TModemLines::PortOpened);
    connect(&FHost, &TExtensionHost::SerialPortClosed, this, &TModemLines::PortClosed);
    connect(&FHost, &TExtensionHost::ModemLineChanged, this, &TModemLines::SetLamp);
}

// The opening has cleared DTR and RTS; the user's choice is put back at once.
void TModemLines::PortOpened() {
    if (FDtr->isChecked())
        FHost.SerialPort()->SetDTR(true);
    if (FRts->isChecked())
        FHost.SerialPort()->SetRTS(true);
    FBreak->setEnabled(true);
    ShowModemLines();
}

void TModemLines::PortClosed() {
    for (TLineLamp* lamp : FLamps)
        lamp->SetState(TLineLamp::NoPort);
    FBreak->setEnabled(false);
}

// A port without modem lines (a pty) cannot tell them: its lamps stay grey.
void TModemLines::ShowModemLines() {
    const std::optional<uint32_t> status = FHost.SerialPort()->ModemStatus();
    if (!status) {
        for (TLineLamp* lamp : FLamps)
            lamp->SetState(TLineLamp::NoPort);
        return;
    }
    SetLamp(TModemLine::CTS, *status & MS_CTS_ON);
    SetLamp(TModemLine::DSR, *status & MS_DSR_ON);
    SetLamp(TModemLine::DCD, *status & MS_RLSD_ON);
    SetLamp(TModemLine::RI, *status & MS_RING_ON);
}

void TModemLines::SetLamp(TModemLine line, bool on) {
    FLamps[size_t(line)]->SetState(on ? TLineLamp::On : TLineLamp::Off);
}

void TModemLines::ApplyOutputLine(QCheckBox* box) {
    TComPort* port = FHost.SerialPort();
    if (!port || !port->IsOpen())
        return; // applied at the next opening
    if (box == FDtr)
        port->SetDTR(box->isChecked());
    else
        port->SetRTS(box->isChecked());
}

// The line is held in the break state for BreakMs without blocking the window; a port
// closed meanwhile has had its break ended by the close.
void TModemLines::SendBreak() {
    TComPort* port = FHost.SerialPort();
    if (!port || !port->IsOpen())
        return;
    if (!port->SetBreak(true)) {
        FHost.AddLogLine(
            QStringLiteral("Break gönderilemedi: port desteklemiyor (%1)").arg(port->Port()));
        return;
    }
    FBreak->setEnabled(false);
    QTimer::singleShot(BreakMs, this, [this, port = QPointer<TComPort>(port)] {
        if (port && port->IsOpen()) {
            port->SetBreak(false);
            FBreak->setEnabled(true);
        }
    });
}
