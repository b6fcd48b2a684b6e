// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a HID report descriptor says about the sizes of a device's reports: enough to tell
// how long an output report is and whether reports carry a report id in front.

#include <QByteArrayView>
#include <cstdint>
#include <map>

struct THidReportLayout {
    bool UsesReportIds = false;
    // Data bytes of each output and input report, by report id (0 when the device uses none).
    std::map<uint8_t, int> OutputBytes;
    std::map<uint8_t, int> InputBytes;

    // The longest output report with its report id byte, which is always written in front
    // (0 when the device numbers no reports); 0 when the device has no output report.
    int OutputReportByteLength() const;
    // The longest input report likewise.
    int InputReportByteLength() const;
    // Data bytes of the output report that a report with this id is; 0 when unknown.
    int OutputDataLength(uint8_t reportId) const;
};

THidReportLayout ParseHidReportDescriptor(QByteArrayView descriptor);
