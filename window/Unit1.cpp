// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's life: creation, first showing, resize, close and destruction, and the
// wiring of every control to its handler.

#include "window/Unit1.h"

#include "hid/HID_Intf.h"
#include "log/LogView.h"
#include "platform/Version.h"
#include "serial/ComPort.h"
#include "window/Controls.h"
#include "window/ExtHost.h"
#include "window/Wiring.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

// The one window pointer the HID callbacks go through; the constructor sets it and the destructor
// clears it only while it still points at that window, so destroying an older window never unsets
// a newer one.
TForm1* Form1 = nullptr;

// Form1 is set before FormCreate registers the USB callbacks, so they can reach this window from
// the start. Controls exist before ConnectHandlers wires them, and both come before FormCreate
// loads settings into the controls and starts the timers.
TForm1::TForm1(const QString& settingsDir, QWidget* parent)
    : QWidget(parent), FSettingsDir(settingsDir) {
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Telyolu Test v" TELYOLU_VERSION));
    setFont(DesignedFont());
    move(308, 137);
    CreateControls();
    ConnectHandlers();
    CreateExtensionHost();
    SetDialogParent(this);
    FormCreate();
}

// The families are tried in the order listed. A pixel size, unlike a point size, keeps the text at
// 11 pixels at any screen DPI, so the placed controls keep their fit.
QFont TForm1::DesignedFont() {
    // A narrow sans-serif close to the metrics the layout was designed with.
    QFont f;
    f.setFamilies(
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Helvetica")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

// FormDestroy runs in the destructor body, before QWidget deletes the child controls, so the port,
// device and sockets close while the controls still exist.
TForm1::~TForm1() {
    FormDestroy();
    if (Form1 == this)
        Form1 = nullptr;
}

// The stopwatch is made stopped. The port object exists before LoadSettings runs, and
// SerialPortOpen is forced false after it, whatever the load did. The row timers start only once
// the settings are in.
void TForm1::FormCreate() {
    USBDeviceOpen = false;
    RegisterUSBCallBacks();
    sw = std::make_unique<TStopWatch>(false);
    CreateComPort();
    LoadSettings();
    SerialPortOpen = false;
    TimerX->start();
    TimerY->start();
}

// Both event handlers are cleared, so the HID library stops calling into a window that is going
// away. FClosingPort is raised before the delete, so anything the closing port calls back can read
// it.
void TForm1::FormDestroy() {
    if (USBDeviceOpen)
        HIDcloseDevice();
    USBDeviceOpen = false;
    HIDsetEventHandler(nullptr);
    USBsetEventHandler(nullptr);
    if (ComPort1) {
        FClosingPort = true;
        delete ComPort1; // closes an open port
        ComPort1 = nullptr;
    }
    DestroyNetworkComponents();
}

// Only the first showing loads the data and places the focus; a later show does not reload. FShown
// is set before FormShow, so a resize during the load already reaches FormResize.
void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!FShown) {
        FShown = true;
        Guarded([this] { FormShow(); });
        FocusFirstInSight();
    }
}

void TForm1::FormShow() {
    LoadData();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AlignPanels();
    // The original sees no resize before its first showing; here one may come earlier, and
    // the data load still has to find the marker at 0 then.
    if (FShown)
        Guarded([this] { FormResize(); });
}

// Each step is guarded on its own, so a failing SaveData still lets Button2Click run.
void TForm1::closeEvent(QCloseEvent* event) {
    // The window closes whatever the saves say; a failure has been shown by then.
    Guarded([this] { SaveData(); });
    Guarded([this] { Button2Click(nullptr); });
    event->accept();
}

// The panel double-clicks, timers and menu action below are each wrapped in Guarded here.
void TForm1::ConnectHandlers() {
    OnClick(this, Button11, &TForm1::Button11Click);
    OnClick(this, Button12, &TForm1::Button12Click);
    OnClick(this, Button7, &TForm1::Button7Click);
    OnClick(this, Button13, &TForm1::Button13Click);
    OnClick(this, Button18, &TForm1::Button18Click);
    OnClick(this, Button19, &TForm1::Button19Click);
    Panel1->OnDblClick = [this] { Guarded([this] { Panel1DblClick(Panel1); }); };
    Panel2->OnDblClick = [this] { Guarded([this] { Panel2DblClick(Panel2); }); };
    // A drag of d pixels adds d to Panel1's height through SetPanel1Size. Splitter3 takes d from
    // Panel2's height, clamped at 0: a 50-pixel panel dragged by 80 becomes 0.
    Splitter1->OnDrag = [this](int d) { SetPanel1Size(Panel1->width(), Panel1->height() + d); };
    Splitter3->OnDrag = [this](int d) {
        Panel2->resize(Panel2->width(), qMax(0, Panel2->height() - d));
        AlignPanels();
    };
    Splitter2->OnDrag = [this](int d) {
        Panel3->resize(qMax(0, Panel3->width() + d), Panel3->height());
        AlignPanels();
    };
    OnClick(this, Button2, &TForm1::Button2Click);
    OnClick(this, Button4, &TForm1::Button4Click);
    OnClick(this, Button6, &TForm1::Button6Click);
    OnClick(this, ButtonCevir, &TForm1::ButtonCevirClick);
    OnChange(this, EditIP, &TForm1::EditIPChange);
    OnKeyDown(this, EditIP, &TForm1::EditIPKeyPress);
    OnClick(this, Button3, &TForm1::Button3Click);
    OnToggle(this, CheckBoxTcpClient, &TForm1::CheckBoxTcpClientClick);
    OnToggle(this, CheckBoxTcpServer, &TForm1::CheckBoxTcpServerClick);
    OnClick(this, Button33, &TForm1::Button33Click);
    OnClick(this, Button9, &TForm1::Button9Click);
    OnClick(this, Button10, &TForm1::Button10Click);
    OnClick(this, Button17, &TForm1::Button17Click);
    OnClick(this, BitBtn1, &TForm1::BitBtn1Click);
    OnClick(this, ScanBut, &TForm1::ScanButClick);
    OnClick(this, CloseButton, &TForm1::CloseButtonClick);
    OnClick(this, OpenBut, &TForm1::OpenButClick);
    OnToggle(this, CheckBoxIdTcp, &TForm1::CheckBoxIdTcpClick);
    // The HTTP toggle shares the idtcp handler, and the Y column toggles below share the X
    // handlers.
    OnToggle(this, CheckBoxHttpRequest, &TForm1::CheckBoxIdTcpClick);
    OnClick(this, BitBtn2, &TForm1::BitBtn2Click);
    OnClick(this, BitBtn3, &TForm1::BitBtn3Click);
    OnToggle(this, CheckBoxTimerGoster, &TForm1::CheckBoxTimerGosterClick);
    OnToggle(this, CheckBoxHexGoster, &TForm1::CheckBoxHexGosterClick);
    OnToggle(this, CheckBoxCRLFGoster, &TForm1::CheckBoxCRLFGosterClick);
    OnToggle(this, CheckBoxCsumGoster, &TForm1::CheckBoxCsumGosterClick);
    OnToggle(this, CheckBoxTimerY, &TForm1::CheckBoxTimerGosterClick);
    OnToggle(this, CheckBoxHexY, &TForm1::CheckBoxHexGosterClick);
    OnToggle(this, CheckBoxCrlfY, &TForm1::CheckBoxCRLFGosterClick);
    OnToggle(this, CheckBoxCsumY, &TForm1::CheckBoxCsumGosterClick);
    OnClick(this, ButtonEkle1, &TForm1::ButtonEkle1Click);
    // Both "Ekle" buttons run one handler.
    OnClick(this, ButtonEkle2, &TForm1::ButtonEkle1Click);
    connect(TimerX, &QTimer::timeout, this, [this] { Guarded([this] { TimerXTimer(TimerX); }); });
    connect(TimerY, &QTimer::timeout, this, [this] { Guarded([this] { TimerYTimer(TimerY); }); });
    connect(simAta1, &QAction::triggered, this,
            [this] { Guarded([this] { simAta1Click(simAta1); }); });
    // The template rows get the same handlers as created rows.
    for (QObject* c : {static_cast<QObject*>(ButtonXGonder), static_cast<QObject*>(ButtonXCSUM),
                       static_cast<QObject*>(EditXTimer), static_cast<QObject*>(CheckBoxXTimer),
                       static_cast<QObject*>(ButtonXCRLF), static_cast<QObject*>(ButtonYGonder),
                       static_cast<QObject*>(ButtonYCSUM), static_cast<QObject*>(EditYTimer),
                       static_cast<QObject*>(CheckBoxYTimer), static_cast<QObject*>(ButtonYCRLF)})
        ConnectRowHandlers(c);
    OnKeyDown(this, EditXData, &TForm1::EditXDataKeyDown);
    OnKeyDown(this, EditYData, &TForm1::EditYDataKeyDown);
}
