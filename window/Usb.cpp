// SPDX-License-Identifier: GPL-3.0-or-later
// USB HID devices: the list of the scan, opening and closing one device through the HID
// library, sending text to it in 64-byte reports, and showing its input reports in the log.

#include "hid/HID_Intf.h"
#include "log/LogView.h"
#include "log/TimeStamp.h"
#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "window/Controls.h"
#include "window/ExtHost.h"
#include "window/Unit1.h"
#include "window/UnitStopWatch.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr qsizetype ReportDataSize = qsizetype(sizeof(THIDReport::Data));

// Devices of the house carry this word in their manufacturer string; the scan preselects
// the last of them so that "usb ac" opens it at once.
constexpr char HouseMarker[] = "Mirabel";

// The lamp's idle colour.
QColor ButtonFace(const QWidget& window) {
    return window.palette().color(QPalette::Button);
}

QColor LampLime() {
    return QColor(0, 255, 0);
}

QColor LampRed() {
    return QColor(255, 0, 0);
}

// On Linux a device the user may not open is the usual first hurdle: hidraw nodes belong to
// root until a udev rule hands them over, so the user is told where the fix is.
QString AccessDeniedSuffix() {
    return QStringLiteral(" (erişim izni yok: udev kuralını kurun, bkz. README)");
}

QString OpenDeniedLine() {
    return QStringLiteral(
        "usb cihazı açılamadı: erişim izni yok (udev kuralını kurun, bkz. README)");
}

bool IsAccessError(int error) {
    return error == EACCES || error == EPERM;
}

// The report id, then the front of the pending data, zero-filled behind its end.
THIDReport MakeReport(uint8_t reportId, const QByteArray& pending) {
    THIDReport report{};
    report.ReportID = reportId;
    const qsizetype n = std::min(pending.size(), ReportDataSize);
    std::memcpy(report.Data, pending.constData(), size_t(n));
    return report;
}

} // namespace

void TForm1::ScanButClick(QObject*) {
    ScanUSBDevices(true);
}

void TForm1::ScanUSBDevices(bool clearLog) {
    USBDevices.fill(THIDDeviceRecord{});
    if (clearLog) {
        Memo1->Clear();
        FLogHoldsOtherTransportData = false;
    }
    CloseUSBDevice();
    OpenIndicator->SetBrushColor(ButtonFace(*this));
    USBDeviceCount = HIDscanForDevices();
    FindHIDDevices(USBDevices, USBDeviceCount, 0, 0);
    ListUSBDevices();
    RegisterUSBCallBacks();
    UpdateUSBCloseButton();
}

// The library keeps plain function pointers; these reach the one window.
void TForm1::RegisterUSBCallBacks() {
    HIDsetEventHandler([](THIDReport report, uint8_t length) {
        if (Form1)
            Guarded([&] { Form1->HIDReceiveCallBack(report, length); });
    });
    USBsetEventHandler([] {
        if (Form1)
            Guarded([] { Form1->USBEventCallBack(); });
    });
    HIDsetDropHandler([](uint32_t count) {
        if (Form1)
            Guarded([&] { Form1->HIDReportsDropped(count); });
    });
}

void TForm1::ListUSBDevices() {
    if (USBDeviceCount == 0) {
        Memo1->AddLine(QStringLiteral("usb cihaz yok"));
        return;
    }
    const QString rule(40, u'-');
    Memo1->AddLine(QString::number(USBDeviceCount) + QStringLiteral(" cihaz bulundu"));
    Memo1->AddLine(rule);
    for (int i = 0; i < USBDeviceCount; ++i)
        ListUSBDevice(i, USBDevices[size_t(i)]);
    Memo1->AddLine(rule);
    Memo1->ScrollToEnd();
}

void TForm1::ListUSBDevice(int index, const THIDDeviceRecord& record) {
    const TCodePage& page = AnsiCodePage();
    QString line = QString::number(index) + QStringLiteral(", ") +
                   page.ToUnicode(record.Manufacturer) + QStringLiteral(", ") +
                   page.ToUnicode(record.Product);
    if (record.AccessDenied)
        line += AccessDeniedSuffix();
    Memo1->AddLine(line);
    if (record.Manufacturer.contains(HouseMarker))
        NumberBox->setText(QString::number(index));
}

void TForm1::OpenButClick(QObject*) {
    if (USBDeviceCount == 0 || NumberBox->text().trimmed().isEmpty())
        return;
    CloseUSBDevice();
    OpenIndicator->SetBrushColor(ButtonFace(*this));
    const std::optional<int> number = TryStrToInt(NumberBox->text());
    if (!number) {
        // The device open before is closed now; the button has to say so.
        UpdateUSBCloseButton();
        return;
    }
    USBDeviceIndex = *number;
    // Any number goes to the library; it sees only the low 8 bits.
    const auto index = uint8_t(*number & 0xFF);
    if (HIDopenDevice(index)) {
        OpenIndicator->SetBrushColor(LampLime());
        USBDeviceOpen = true;
        THIDDeviceInfo info{};
        HIDGetDeviceInfo(index, &info);
    } else {
        OpenIndicator->SetBrushColor(LampRed());
        USBDeviceIndex = -1;
        if (IsAccessError(HIDlastOpenError())) {
            LogLine(OpenDeniedLine());
        }
    }
    UpdateUSBCloseButton();
}

void TForm1::CloseButtonClick(QObject*) {
    CloseUSBDevice();
    OpenIndicator->SetBrushColor(ButtonFace(*this));
    UpdateUSBCloseButton();
}

void TForm1::CloseUSBDevice() {
    if (USBDeviceOpen)
        HIDcloseDevice();
    USBDeviceOpen = false;
    USBDeviceIndex = -1;
    ++FUSBSession;
}

void TForm1::UpdateUSBCloseButton() {
    CloseButton->setEnabled(USBDeviceOpen);
}

void TForm1::USBWrite(const QString& Text) {
    USBWriteBytes(AnsiCodePage().FromUnicode(Text));
}

bool TForm1::USBWriteBytes(QByteArray pending) {
    if (!USBDeviceOpen)
        return false;
    // A report id that is no number ends the send here, before any report goes out.
    const auto reportId = uint8_t(StrToInt(ReportIdEdit->text()) & 0xFF);
    const int session = FUSBSession;
    bool complete = true;
    while (!pending.isEmpty() && complete) {
        const uint8_t taken = HIDwriteDevice(MakeReport(reportId, pending));
        complete = taken > 0;
        pending.remove(0, taken);
        QCoreApplication::processEvents();
        // A close, a scan or another open in the meantime: the rest was meant for a device
        // that is gone, and the lamp now shows what that action left.
        if (FUSBSession != session)
            return false;
    }
    OpenIndicator->SetBrushColor(complete ? LampLime() : LampRed());
    return complete;
}

void TForm1::HIDReceiveCallBack(const THIDReport& report, uint8_t length) {
    const qsizetype n = std::min(qsizetype(length), ReportDataSize);
    emit ExtensionHost->Received(QByteArrayView(reinterpret_cast<const char*>(report.Data), n));
    // A report is no chunk of the log's: the stopwatch runs on for the prefix, and a copy of
    // it takes the reading.
    TStopWatch reading = *sw;
    reading.Stop();
    ExtensionHost->NoteReport(reading.ElapsedMiliseconds());
    const QByteArrayView data(reinterpret_cast<const char*>(report.Data), n);
    if (LogDump)
        return ShowReceivedDump(data, LogTimestamps ? LogTimeStamp() : QString());
    Memo1->CountReceived(n);
    if (TextUtf8)
        AppendDecodedText(ReceivedUtf8.Decode(data));
    else
        Memo1->AppendText(AnsiCodePage().ToUnicode(data));
    Memo1->ScrollToEnd();
}

// After the reports that came with them, on a line of its own.
void TForm1::HIDReportsDropped(uint32_t count) {
    LogLine(QStringLiteral("usb: %1 rapor gösterilemeden atıldı (cihaz, pencerenin "
                           "gösterebileceğinden hızlı gönderiyor)")
                .arg(count));
}

// A device plugged in or out is listed as "Usb Tara" lists it; the log is cleared only while
// it holds nothing that another transport received, which the user did not ask to lose.
void TForm1::USBEventCallBack() {
    ScanUSBDevices(!FLogHoldsOtherTransportData);
}
