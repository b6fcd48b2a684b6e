// SPDX-License-Identifier: GPL-3.0-or-later
#include "hid/library/HidReports.h"

#include "hid/HidReportDescriptor.h"

#include <algorithm>
#include <cstring>

namespace {

// The fixed number of data bytes in the caller's report.
constexpr int ReportDataSize = int(sizeof(THIDReport::Data));

// Cut where a whole UTF-8 character ends, so the text stays valid.
template <size_t N> void CopyText(char (&target)[N], const QByteArray& utf8) {
    // One byte is kept for the terminating zero.
    qsizetype length = std::min<qsizetype>(utf8.size(), N - 1);
    if (length < utf8.size()) {
        // Only when the text is cut: step back over continuation bytes (10xxxxxx) so the cut falls
        // before a character's first byte. E.g. N is 4 and the text is a, b, C3, A9: length 3
        // points at A9, so it steps back to 2 and only "ab" is copied.
        while (length > 0 && (uint8_t(utf8[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::memcpy(target, utf8.constData(), size_t(length));
    target[length] = '\0';
}

uint16_t ClampedLength(int bytes) {
    // Lengths above 65535 are saturated to fit the 16-bit field.
    return uint16_t(std::min(bytes, 0xFFFF));
}

} // namespace

TOutputReportPlan PlanOutputReport(int deviceDataLength) {
    // Unknown length: all 64 data bytes go out after the report id, 65 bytes in all.
    if (deviceDataLength <= 0) {
        return {ReportDataSize, 1 + ReportDataSize};
    }
    // A shorter device report takes only the caller's first bytes; a longer one is padded. E.g.
    // 100 data bytes: 64 taken, 101 written.
    return {std::min(deviceDataLength, ReportDataSize), 1 + deviceDataLength};
}

QByteArray BuildOutputReport(const THIDReport& report, const TOutputReportPlan& plan) {
    // Zero-filled, so every byte past DataTaken goes out as zero.
    QByteArray bytes(plan.WireLength, '\0');
    bytes[0] = char(report.ReportID);
    std::memcpy(bytes.data() + 1, report.Data, size_t(plan.DataTaken));
    return bytes;
}

TInputReport InputReportFromBytes(QByteArrayView bytes, bool usesReportIds) {
    TInputReport input;
    // The first byte is the id only when the device numbers its reports; otherwise the id stays as
    // initialised.
    if (usesReportIds && !bytes.isEmpty()) {
        input.Report.ReportID = uint8_t(bytes[0]);
        bytes = bytes.sliced(1);
    }
    // Longer reports are cut to the caller's data size, so Length fits its byte.
    const qsizetype length = std::min<qsizetype>(bytes.size(), ReportDataSize);
    std::memcpy(input.Report.Data, bytes.data(), size_t(length));
    input.Length = uint8_t(length);
    return input;
}

void FillDeviceInfo(const THidNodeInfo& node, THIDDeviceInfo& info) {
    // Cleared first, so an unopened node reports only its path, with zeros everywhere else.
    std::memset(&info, 0, sizeof(info));
    CopyText(info.DevicePath, node.DevicePath);
    if (!node.Opened) {
        return;
    }
    // The report lengths and the use of ids come from parsing the report descriptor.
    const THidReportLayout layout = ParseHidReportDescriptor(node.ReportDescriptor);
    info.Opened = 1;
    info.VendorID = node.VendorID;
    info.ProductID = node.ProductID;
    info.VersionNumber = node.VersionNumber;
    info.OutputReportLength = ClampedLength(layout.OutputReportByteLength());
    info.InputReportLength = ClampedLength(layout.InputReportByteLength());
    info.UsesReportIds = layout.UsesReportIds ? 1 : 0;
    CopyText(info.Manufacturer, node.Manufacturer.toUtf8());
    CopyText(info.Product, node.Product.toUtf8());
    // A missing serial number becomes an empty string.
    CopyText(info.SerialNumber, node.SerialNumber.value_or(QString()).toUtf8());
}
