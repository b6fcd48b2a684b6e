// SPDX-License-Identifier: GPL-3.0-or-later
#include "hid/fake/FakeHid.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

namespace {

// The number of bytes a write takes when no result is queued and no write function is set. It
// matches the 64 data bytes that WrittenData counts for each report.
constexpr uint8_t DefaultBytesTaken = 64;

// A default-constructed result means the device opens with error 0. HIDopenDevice falls back to it
// for any index that SetOpenResult never programmed.
struct TOpenResult {
    bool Opens = true;
    int Error = 0;
};

// All of the fake's state lives in one struct, so Reset can clear every counter, queue, log and
// handler with a single assignment of a default-constructed value.
struct TFakeState {
    uint8_t ScanCount = 0;
    std::map<uint8_t, TOpenResult> OpenResults;
    std::deque<uint8_t> WriteResults;
    std::function<uint8_t(const THIDReport&)> WriteFunction;
    FakeHid::TCalls Calls;
    QStringList CallLog;
    std::vector<THIDReport> WrittenReports;
    bool Open = false;
    int LastOpenError = 0;
    THIDReceiveCallBack ReceiveHandler = nullptr;
    TUSBEventCallBack UsbHandler = nullptr;
    THIDDropCallBack DropHandler = nullptr;
};

// A function-local static, created on first use and shared by the C entry points and the test API.
// Its contents persist across calls and tests until Reset.
TFakeState& State() {
    static TFakeState state;
    return state;
}

// Queued results are used first, oldest first. For example, after QueueWriteResults({0, 32}) three
// writes to an open device take 0, then 32, then whatever the write function returns, or 64 when
// none is set.
uint8_t NextWriteResult(const THIDReport& report) {
    TFakeState& state = State();
    if (!state.WriteResults.empty()) {
        const uint8_t result = state.WriteResults.front();
        state.WriteResults.pop_front();
        return result;
    }
    return state.WriteFunction ? state.WriteFunction(report) : DefaultBytesTaken;
}

} // namespace

namespace FakeHid {

// Also drops results that are queued but not yet used, and unregisters every handler, including
// the drop handler.
void Reset() {
    State() = TFakeState{};
}

void SetScanCount(uint8_t count) {
    State().ScanCount = count;
}

void SetOpenResult(uint8_t index, bool opens, int error) {
    // A successful open stores error 0 whatever error was passed, so HIDlastOpenError reads 0
    // after it.
    State().OpenResults[index] = {opens, opens ? 0 : error};
}

// Appends rather than replaces, so two calls queue their results back to back.
void QueueWriteResults(const std::vector<uint8_t>& results) {
    State().WriteResults.insert(State().WriteResults.end(), results.begin(), results.end());
}

void SetWriteFunction(std::function<uint8_t(const THIDReport& report)> function) {
    State().WriteFunction = std::move(function);
}

const TCalls& Calls() {
    return State().Calls;
}

const QStringList& CallLog() {
    return State().CallLog;
}

const std::vector<THIDReport>& WrittenReports() {
    return State().WrittenReports;
}

// Appends each report's whole data array, whatever the write took or returned. Two written reports
// therefore give 128 bytes.
QByteArray WrittenData() {
    QByteArray data;
    for (const THIDReport& report : State().WrittenReports) {
        data.append(reinterpret_cast<const char*>(report.Data), sizeof(report.Data));
    }
    return data;
}

bool IsOpen() {
    return State().Open;
}

THIDReceiveCallBack ReceiveHandler() {
    return State().ReceiveHandler;
}

TUSBEventCallBack UsbHandler() {
    return State().UsbHandler;
}

bool InjectInputReport(const THIDReport& report, uint8_t length) {
    if (!State().ReceiveHandler) {
        return false;
    }
    State().ReceiveHandler(report, length);
    return true;
}

// Longer data is cut to the size of the data array, and shorter data leaves the rest zero. The
// length passed on is the number of bytes copied: 3 bytes of data give length 3.
bool InjectInputReport(uint8_t reportId, const QByteArray& data) {
    THIDReport report{};
    report.ReportID = reportId;
    const size_t length = std::min(size_t(data.size()), sizeof(report.Data));
    std::memcpy(report.Data, data.constData(), length);
    return InjectInputReport(report, uint8_t(length));
}

bool InjectDroppedReports(uint32_t count) {
    if (!State().DropHandler) {
        return false;
    }
    State().DropHandler(count);
    return true;
}

bool InjectDeviceChange() {
    if (!State().UsbHandler) {
        return false;
    }
    State().UsbHandler();
    return true;
}

} // namespace FakeHid

extern "C" {

uint8_t HIDscanForDevices(void) {
    ++State().Calls.Scans;
    State().CallLog << QStringLiteral("scan");
    return State().ScanCount;
}

// Each call overwrites the open state without logging a close. A failed open therefore leaves
// IsOpen false even if a device was open before.
uint8_t HIDopenDevice(uint8_t index) {
    TFakeState& state = State();
    ++state.Calls.Opens;
    state.Calls.OpenIndexes.push_back(index);
    state.CallLog << QStringLiteral("open %1").arg(index);
    const auto programmed = state.OpenResults.find(index);
    const TOpenResult result =
        programmed == state.OpenResults.end() ? TOpenResult{} : programmed->second;
    state.Open = result.Opens;
    state.LastOpenError = result.Error;
    return result.Opens ? 1 : 0;
}

void HIDcloseDevice(void) {
    ++State().Calls.Closes;
    State().CallLog << QStringLiteral("close");
    State().Open = false;
}

// Like the real library, a write with no device open takes nothing.
uint8_t HIDwriteDevice(THIDReport report) {
    TFakeState& state = State();
    ++state.Calls.Writes;
    state.CallLog << QStringLiteral("write");
    state.WrittenReports.push_back(report);
    // A queued result is consumed only while a device is open, so a refused write leaves the queue
    // untouched.
    return state.Open ? NextWriteResult(report) : 0;
}

// Fills the whole buffer with zeros, so the fake never reports identifiers or strings. A null
// buffer is only logged.
void HIDGetDeviceInfo(uint8_t index, void* buffer) {
    State().Calls.InfoIndexes.push_back(index);
    State().CallLog << QStringLiteral("info %1").arg(index);
    if (buffer) {
        std::memset(buffer, 0, sizeof(THIDDeviceInfo));
    }
}

// Registering nullptr clears the handler, and InjectInputReport then returns false.
void HIDsetEventHandler(THIDReceiveCallBack handler) {
    ++State().Calls.ReceiveRegistrations;
    State().CallLog << QStringLiteral("sethid");
    State().ReceiveHandler = handler;
}

void USBsetEventHandler(TUSBEventCallBack handler) {
    ++State().Calls.UsbRegistrations;
    State().CallLog << QStringLiteral("setusb");
    State().UsbHandler = handler;
}

int HIDlastOpenError(void) {
    return State().LastOpenError;
}

// Not in the call log: the window's tests compare the log of the original seven.
void HIDsetDropHandler(THIDDropCallBack handler) {
    // Replacing the drop handler is not counted in Calls either.
    State().DropHandler = handler;
}

} // extern "C"
