// SPDX-License-Identifier: GPL-3.0-or-later
// The HID library's report formats, fed with what a device may give: a report descriptor,
// raw input reports and texts. An output report carries the report id and the caller's data
// cut or padded to the device's length; an input report keeps its id and at most 64 data
// bytes; the device information holds each text as the longest whole-character UTF-8
// prefix that fits, zero-terminated.

#include "FuzzSupport.h"
#include "hid/HidReportDescriptor.h"
#include "hid/library/HidReports.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {

constexpr int DataBytes = 64;

void CheckOutputReport(const THidReportLayout& layout, const THIDReport& report) {
    const int deviceLength = layout.OutputDataLength(report.ReportID);
    const TOutputReportPlan plan = PlanOutputReport(deviceLength);
    const int wireData = deviceLength > 0 ? deviceLength : DataBytes;
    FUZZ_CHECK(plan.WireLength == 1 + wireData);
    FUZZ_CHECK(plan.DataTaken == std::min(wireData, DataBytes));
    const QByteArray wire = BuildOutputReport(report, plan);
    FUZZ_CHECK(wire.size() == plan.WireLength);
    FUZZ_CHECK(uint8_t(wire[0]) == report.ReportID);
    FUZZ_CHECK(std::memcmp(wire.constData() + 1, report.Data, size_t(plan.DataTaken)) == 0);
    for (qsizetype i = 1 + plan.DataTaken; i < wire.size(); ++i)
        FUZZ_CHECK(wire[i] == 0);
}

void CheckInputReport(const QByteArray& raw, bool usesReportIds) {
    const TInputReport input = InputReportFromBytes(raw, usesReportIds);
    const bool idInFront = usesReportIds && !raw.isEmpty();
    const QByteArray data = idInFront ? raw.mid(1) : raw;
    FUZZ_CHECK(input.Report.ReportID == (idInFront ? uint8_t(raw[0]) : 0));
    FUZZ_CHECK(input.Length == std::min<qsizetype>(data.size(), DataBytes));
    FUZZ_CHECK(std::memcmp(input.Report.Data, data.constData(), input.Length) == 0);
}

bool IsWholeUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes); // decoding happens on the conversion
    Q_UNUSED(text);
    return !decoder.hasError();
}

// A field of 256 bytes: a prefix of the text, zero-terminated; for whole UTF-8, whole
// characters and no shorter than a cut at a character boundary needs.
void CheckTextField(const char (&field)[256], const QByteArray& text, bool wholeText) {
    qsizetype copied = 0;
    while (copied < 255 && copied < text.size() && field[copied] == text[copied])
        ++copied;
    FUZZ_CHECK(field[copied] == 0);
    for (qsizetype i = copied; i < 256; ++i)
        FUZZ_CHECK(field[i] == 0);
    // Only a cut of whole UTF-8 is bound to keep all but the last character's bytes (a path
    // of stray continuation bytes may lose them all).
    const bool cut = copied < text.size() && text[copied] != 0;
    if (!cut || !wholeText)
        return;
    FUZZ_CHECK(copied >= 255 - 3);
    FUZZ_CHECK(IsWholeUtf8(QByteArrayView(text).first(copied)));
}

void CheckDeviceInfo(const THidNodeInfo& node) {
    THIDDeviceInfo info;
    std::memset(&info, 0xA5, sizeof info);
    FillDeviceInfo(node, info);
    CheckTextField(info.DevicePath, node.DevicePath, IsWholeUtf8(node.DevicePath));
    if (!node.Opened) {
        THIDDeviceInfo cleared;
        std::memset(&cleared, 0, sizeof cleared);
        std::memcpy(cleared.DevicePath, info.DevicePath, sizeof cleared.DevicePath);
        FUZZ_CHECK(std::memcmp(&info, &cleared, sizeof info) == 0);
        return;
    }
    const THidReportLayout layout = ParseHidReportDescriptor(node.ReportDescriptor);
    FUZZ_CHECK(info.Opened == 1);
    FUZZ_CHECK(info.OutputReportLength == std::min(layout.OutputReportByteLength(), 0xFFFF));
    FUZZ_CHECK(info.InputReportLength == std::min(layout.InputReportByteLength(), 0xFFFF));
    FUZZ_CHECK(info.UsesReportIds == (layout.UsesReportIds ? 1 : 0));
    CheckTextField(info.Manufacturer, node.Manufacturer.toUtf8(), true);
    CheckTextField(info.Product, node.Product.toUtf8(), true);
    CheckTextField(info.SerialNumber, node.SerialNumber.value_or(QString()).toUtf8(), true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    THidNodeInfo node;
    node.Opened = data.ConsumeBool();
    node.ReportDescriptor = ConsumeBytes(data, 256);
    THIDReport report{};
    report.ReportID = data.ConsumeIntegral<uint8_t>();
    data.ConsumeData(report.Data, sizeof report.Data);
    const bool usesReportIds = data.ConsumeBool();
    CheckInputReport(ConsumeBytes(data, 80), usesReportIds);
    CheckOutputReport(ParseHidReportDescriptor(node.ReportDescriptor), report);
    node.DevicePath = ConsumeBytes(data, 300);
    node.Manufacturer = ConsumeText(data, 300, true);
    node.Product = ConsumeText(data, 140, true);
    if (data.ConsumeBool())
        node.SerialNumber = ConsumeText(data, 300, true);
    CheckDeviceInfo(node);
    return 0;
}
