// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtModemLines.h"

#include "platform/Dialogs.h"
#include "serial/ComPort.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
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
    FDtr->setContextMenuPolicy(Qt::CustomContextMenu);
    AddSettings();
}

namespace {

QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// DTR and RTS store the user's choice rather than the box, which a port without modem
// lines unticks; the keys and their values are those of a plain flag.
void TModemLines::AddSettings() {
    FHost.AddEklerKey({QStringLiteral("DTR"), Flag(false), [this] { return Flag(FDtrChosen); },
                       [this](const QString& v) { FDtr->setChecked(v == Flag(true)); }});
    FHost.AddEklerKey({QStringLiteral("RTS"), Flag(false), [this] { return Flag(FRtsChosen); },
                       [this](const QString& v) { FRts->setChecked(v == Flag(true)); }});
    FHost.AddEklerKey({QStringLiteral("ResetMs"), QString::number(DefaultResetMs),
                       [this] { return QString::number(FResetMs); },
                       [this](const QString& v) {
                           bool ok = false;
                           const int ms = v.trimmed().toInt(&ok);
                           FResetMs =
                               ok && ms >= MinResetMs && ms <= MaxResetMs ? ms : DefaultResetMs;
                       }});
    FHost.AddEklerKey({QStringLiteral("ResetRts"), Flag(false),
                       [this] { return Flag(FResetWithRts); },
                       [this](const QString& v) { FResetWithRts = v == Flag(true); }});
}

void TModemLines::ConnectHost() {
    connect(FDtr, &QCheckBox::toggled, this,
            [this] { Guarded([this] { OutputBoxToggled(FDtr); }); });
    connect(FRts, &QCheckBox::toggled, this,
            [this] { Guarded([this] { OutputBoxToggled(FRts); }); });
    connect(FDtr, &QWidget::customContextMenuRequested, this, &TModemLines::ShowResetMenu);
    connect(FBreak, &QPushButton::clicked, this, [this] { Guarded([this] { SendBreak(); }); });
    connect(&FHost, &TExtensionHost::SerialPortCreated, this, &TModemLines::PortClosed);
    connect(&FHost, &TExtensionHost::SerialPortOpened, this, &TModemLines::PortOpened);
    connect(&FHost, &TExtensionHost::SerialPortClosed, this, &TModemLines::PortClosed);
    connect(&FHost, &TExtensionHost::ModemLineChanged, this, &TModemLines::SetLamp);
}

// The opening has cleared DTR and RTS; the user's choice is put back at once, or, on a port
// without the lines, the boxes untick and say why.
void TModemLines::PortOpened() {
    FToldNoModemLines = false;
    ShowBoxesAsChosen();
    for (QCheckBox* box : {FDtr, FRts})
        if (box->isChecked())
            ApplyOutputLine(box);
    FBreak->setEnabled(true);
    ShowModemLines();
}

void TModemLines::PortClosed() {
    for (TLineLamp* lamp : FLamps)
        lamp->SetState(TLineLamp::NoPort);
    FBreak->setEnabled(false);
    ShowBoxesAsChosen();
}

// Without a port the boxes show what the next opening will apply.
void TModemLines::ShowBoxesAsChosen() {
    const QSignalBlocker dtrBlocker(FDtr);
    const QSignalBlocker rtsBlocker(FRts);
    FDtr->setChecked(FDtrChosen);
    FRts->setChecked(FRtsChosen);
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

void TModemLines::OutputBoxToggled(QCheckBox* box) {
    (box == FDtr ? FDtrChosen : FRtsChosen) = box->isChecked();
    ApplyOutputLine(box);
}

void TModemLines::ApplyOutputLine(QCheckBox* box) {
    TComPort* port = FHost.SerialPort();
    if (!port || !port->IsOpen())
        return; // applied at the next opening
    if (box->isChecked() && !PortHasModemLines())
        return RefuseOutputLine(box);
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

// A device without modem lines cannot tell their state either; that is how it shows.
bool TModemLines::PortHasModemLines() const {
    TComPort* port = FHost.SerialPort();
    return port && port->IsOpen() && port->ModemStatus().has_value();
}

// Unticked without a new attempt; the choice itself stays for the next port.
void TModemLines::RefuseOutputLine(QCheckBox* box) {
    {
        const QSignalBlocker blocker(box);
        box->setChecked(false);
    }
    if (FToldNoModemLines)
        return;
    FToldNoModemLines = true;
    FHost.AddEventLogLine(QStringLiteral("DTR/RTS: bu port modem hatlarını desteklemiyor (%1)")
                              .arg(FHost.SerialPort()->Port()));
}

// ---- "Reset" ----

void TModemLines::ShowResetMenu(const QPoint& pos) {
    auto* menu = new QMenu(FDtr);
    menu->setObjectName(QStringLiteral("ResetMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* reset = menu->addAction(QStringLiteral("Reset"));
    reset->setEnabled(!FResetting);
    connect(reset, &QAction::triggered, this, [this] { Guarded([this] { Reset(); }); });
    QAction* time = menu->addAction(QStringLiteral("Reset süresi… (%1 ms)").arg(FResetMs));
    connect(time, &QAction::triggered, this, [this] { Guarded([this] { AskResetTime(); }); });
    QAction* withRts = menu->addAction(QStringLiteral("RTS ile birlikte"));
    withRts->setCheckable(true);
    withRts->setChecked(FResetWithRts);
    connect(withRts, &QAction::toggled, this, [this](bool on) { FResetWithRts = on; });
    menu->popup(FDtr->mapToGlobal(pos));
}

void TModemLines::AskResetTime() {
    QString value = QString::number(FResetMs);
    if (!Dialogs().InputQuery(
            QStringLiteral("Reset süresi"),
            QStringLiteral("DTR kaç ms düşük kalsın (%1 - %2):").arg(MinResetMs).arg(MaxResetMs),
            value))
        return;
    bool ok = false;
    const int ms = value.trimmed().toInt(&ok);
    if (!ok || ms < MinResetMs || ms > MaxResetMs) {
        Dialogs().ShowMessage(QStringLiteral("Reset süresi %1 ile %2 ms arasında bir tam sayı "
                                             "olmalı: \"%3\"")
                                  .arg(MinResetMs)
                                  .arg(MaxResetMs)
                                  .arg(value));
        return;
    }
    FResetMs = ms;
}

// The lines are dropped now and restored by a timer, so the window goes on meanwhile.
void TModemLines::Reset() {
    TComPort* port = FHost.SerialPort();
    if (!port || !port->IsOpen()) {
        FHost.AddEventLogLine(QStringLiteral("Reset yapılamadı: port açık değil"));
        return;
    }
    if (!PortHasModemLines()) {
        FHost.AddEventLogLine(
            QStringLiteral("Reset yapılamadı: bu port modem hatlarını desteklemiyor (%1)")
                .arg(port->Port()));
        return;
    }
    if (FResetting)
        return;
    FResetting = true;
    port->SetDTR(false);
    if (FResetWithRts)
        port->SetRTS(false);
    QTimer::singleShot(FResetMs, this, [this, port = QPointer<TComPort>(port)] {
        FResetting = false;
        if (port && port->IsOpen())
            EndReset(*port);
    });
}

// Back to what the boxes say, which the user may have changed meanwhile.
void TModemLines::EndReset(TComPort& port) {
    port.SetDTR(FDtr->isChecked());
    if (FResetWithRts)
        port.SetRTS(FRts->isChecked());
}
