// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The library's report formats: the caller's 64-byte reports cut or padded to the device's
// own output report, raw input reports turned into the callback's form, and the device
// information buffer.

#include "hid/HID_Intf.h"
#include "hid/HidSysfs.h"

#include <QByteArray>
#include <QByteArrayView>

struct TOutputReportPlan {
    int DataTaken = 0;  // bytes taken from the front of the caller's 64
    int WireLength = 0; // bytes written: report id, then the device's data bytes
};

// deviceDataLength: the device's output report in data bytes, 0 when unknown (64 is sent).
TOutputReportPlan PlanOutputReport(int deviceDataLength);
QByteArray BuildOutputReport(const THIDReport& report, const TOutputReportPlan& plan);

struct TInputReport {
    THIDReport Report{};
    uint8_t Length = 0; // valid data bytes, at most 64
};

// hidraw puts the report id in front only when the device numbers its reports.
TInputReport InputReportFromBytes(QByteArrayView bytes, bool usesReportIds);

void FillDeviceInfo(const THidNodeInfo& node, THIDDeviceInfo& info);
