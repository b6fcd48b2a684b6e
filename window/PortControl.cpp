// SPDX-License-Identifier: GPL-3.0-or-later
// Opening and closing the chosen port, clearing the log, and the panel layout actions.

#include "log/LogView.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "serial/ComPort.h"
#include "window/Controls.h"
#include "window/ExtHost.h"
#include "window/Unit1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The selected entry of a list; a list without a selection fails as the original's does.
QString SelectedEntry(const QComboBox* list) {
    int index = list->currentIndex();
    if (index < 0 || index >= list->count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return list->itemText(index);
}

} // namespace

void TForm1::CreateComPort() {
    ComPort1 = new TComPort(this);
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
    ComPort1->SetReceiveMode(rmRAW);
    ComPort1->ReceiveBytesCallBack = [this](const QByteArray& data) {
        Guarded([&] { ComPort1ReceiveCallBack(data); });
    };
    ComPort1->OnPortClose = [this](QObject* sender) {
        Guarded([&] { ComPort1PortClose(sender); });
    };
    ExtensionHost->AttachSerialPort(ComPort1);
}

// "Port Ac": the UDP endpoint when "Udp" is chosen, else the serial port with the chosen
// line settings.
void TForm1::Button3Click(QObject*) {
    if (ComboBox5->currentIndex() >= 0 && ComboBox5->currentText() == QStringLiteral("Udp")) {
        OpenUdpEndpoint();
        return;
    }
    ApplyLineSettings();
    try {
        ComPort1->Open();
    } catch (const std::exception&) {
        emit ExtensionHost->SerialPortOpenFailed();
        Dialogs().ShowMessage(QStringLiteral("Hata!, port açılamadı"));
        return;
    }
    SerialPortOpen = true;
    Button4->setEnabled(true);
    Button4->setFocus();
    Button3->setEnabled(false);
}

namespace {

void SelectOrAdd(QComboBox* list, const QString& value) {
    int index = list->findText(value, Qt::MatchFixedString);
    if (index < 0) {
        list->addItem(value);
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
}

} // namespace

void TForm1::SelectStartPort(const QString& port, const QString& baud) {
    if (!port.isEmpty())
        SelectOrAdd(ComboBox5, port);
    if (!baud.isEmpty())
        SelectOrAdd(ComboBox1, baud);
}

void TForm1::PressPortOpen() {
    if (Button3->isEnabled())
        Button3->click();
}

void TForm1::ApplyLineSettings() {
    ComPort1->SetBaud(uint32_t(StrToInt(SelectedEntry(ComboBox1))));
    ComPort1->SetDataBits(uint8_t(StrToInt(SelectedEntry(ComboBox2))));
    static const TParity parities[] = {ptEVEN, ptMARK, ptODD, ptNONE, ptSPACE};
    if (ComboBox3->currentIndex() >= 0)
        ComPort1->SetParity(parities[ComboBox3->currentIndex()]);
    static const TStopBit stopBits[] = {sbONE, sbONE5, snTWO};
    if (ComboBox4->currentIndex() >= 0)
        ComPort1->SetStopBits(stopBits[ComboBox4->currentIndex()]);
    ComPort1->SetPort(SelectedEntry(ComboBox5));
}

// "Port Kapat": closes the serial port and the UDP endpoint and starts over with a fresh
// serial component.
void TForm1::Button4Click(QObject*) {
    FClosingPort = true;
    ComPort1->Close();
    FClosingPort = false;
    SerialPortOpen = false;
    CloseUdpEndpoint();
    Button3->setEnabled(true);
    Button3->setFocus();
    Button4->setEnabled(false);
    ComPort1->deleteLater();
    ComPort1->ReceiveBytesCallBack = nullptr;
    ComPort1->OnPortClose = nullptr;
    CreateComPort();
}

// The serial component closed itself (the device went away, e.g. an unplugged adapter):
// show the window as after "Port Kapat" and say why.
void TForm1::ComPort1PortClose(QObject*) {
    if (FClosingPort || !SerialPortOpen)
        return;
    SerialPortOpen = false;
    Button3->setEnabled(true);
    // "Port Kapat" goes out of use: its focus goes to "Port Ac", as after a press on it;
    // a focus elsewhere stays where the user left it.
    if (Button4->hasFocus() || focusWidget() == Button4)
        Button3->setFocus();
    Button4->setEnabled(false);
    LogLine(QStringLiteral("Port kapandı: cihaz bağlantısı kesildi (%1)").arg(ComPort1->Port()));
    emit ExtensionHost->SerialPortLost();
}

void TForm1::Button6Click(QObject*) {
    Memo1->Clear();
    FLogHoldsOtherTransportData = false;
}

// "listele": the ports that can be opened now replace the list's entries.
void TForm1::Button33Click(QObject*) {
    QStringList ports;
    ListComPorts(&ports, SerialDeviceDir);
    ComboBox5->clear();
    ComboBox5->addItems(ports);
    ComboBox5->setCurrentIndex(-1);
    emit ExtensionHost->PortsListed(SerialDeviceDir);
}

void TForm1::SetPanel1Size(int width, int height) {
    Panel1->resize(width, qMax(0, height));
    AlignPanels();
}

void TForm1::FormResize() {
    if (FTag != 2) {
        FTag = 2;
        Panel1DblClick(this);
    }
}

void TForm1::Panel1DblClick(QObject*) {
    TIniFile ini(DataIniPath());
    int w =
        ini.ReadInteger(QStringLiteral("Durum"), QStringLiteral("panel1Width"), Panel1->width());
    int h =
        ini.ReadInteger(QStringLiteral("Durum"), QStringLiteral("panel1Height"), Panel1->height());
    SetPanel1Size(w, h);
}

void TForm1::Panel2DblClick(QObject*) {
    SetPanel1Size(Panel1->width(), 100);
}

namespace {

// Collapses a panel on the first press and restores it on the next.
void ToggleCollapse(QPushButton* button, const std::function<void()>& collapse,
                    const std::function<void()>& restore) {
    if (Tag(button) == 0) {
        collapse();
        SetTag(button, 1);
        button->setText(QStringLiteral("+"));
    } else {
        restore();
        SetTag(button, 0);
        button->setText(QStringLiteral("-"));
    }
}

} // namespace

void TForm1::BitBtn1Click(QObject*) {
    ToggleCollapse(
        BitBtn1,
        [this] {
            SetTag(Panel2, Panel2->height());
            Panel2->resize(Panel2->width(), 35);
        },
        [this] { Panel2->resize(Panel2->width(), Tag(Panel2)); });
    AlignPanels();
}

void TForm1::BitBtn2Click(QObject*) {
    ToggleCollapse(
        BitBtn2,
        [this] {
            SetTag(Panel3, Panel3->width());
            Panel3->resize(35, Panel3->height());
        },
        [this] { Panel3->resize(Tag(Panel3), Panel3->height()); });
    AlignPanels();
}

void TForm1::BitBtn3Click(QObject*) {
    ToggleCollapse(
        BitBtn3,
        [this] {
            SetTag(Panel4, Panel3->width());
            Panel3->resize(frameGeometry().width() - 45, Panel3->height());
        },
        [this] { Panel3->resize(Tag(Panel4), Panel3->height()); });
    AlignPanels();
}
