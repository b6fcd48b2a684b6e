// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The HID library's fake: the same C functions as the real library (link telyolu_hid_fake
// instead of it), programmed and observed through these. Callbacks run on the calling
// thread, which in tests is the user-interface thread, as the real library promises.

#include "hid/HID_Intf.h"

#include <QByteArray>
#include <QStringList>
#include <cerrno>
#include <functional>
#include <vector>

namespace FakeHid {

// Back to the start: no calls, no handlers, no device open, every result at its default.
void Reset();

// What HIDscanForDevices returns; 0 by default. (The window replaces it with the count of
// FindHIDDevices, which THidFixture feeds.)
void SetScanCount(uint8_t count);
// Whether HIDopenDevice(index) succeeds, and the errno that HIDlastOpenError then gives.
// Every index opens by default.
void SetOpenResult(uint8_t index, bool opens, int error = EACCES);
// Results of the next HIDwriteDevice calls, in order; when they are used up, the write
// function decides (by default every report takes 64 bytes).
void QueueWriteResults(const std::vector<uint8_t>& results);
void SetWriteFunction(std::function<uint8_t(const THIDReport& report)> function);

struct TCalls {
    int Scans = 0;
    int Opens = 0;
    int Closes = 0;
    int Writes = 0;
    std::vector<uint8_t> OpenIndexes;
    std::vector<uint8_t> InfoIndexes;
    int ReceiveRegistrations = 0;
    int UsbRegistrations = 0;
};
const TCalls& Calls();
// Every call in order: "scan", "open 3", "close", "write", "info 3", "sethid", "setusb".
const QStringList& CallLog();
// Every report handed to HIDwriteDevice (report id and 64 data bytes), also those refused.
const std::vector<THIDReport>& WrittenReports();
// The data bytes of the written reports one after another (each report's 64).
QByteArray WrittenData();

bool IsOpen();
THIDReceiveCallBack ReceiveHandler();
TUSBEventCallBack UsbHandler();

// Calls the registered input-report callback; false when none is registered.
bool InjectInputReport(const THIDReport& report, uint8_t length);
bool InjectInputReport(uint8_t reportId, const QByteArray& data);
// Calls the registered callback for dropped input reports; false when none is registered.
bool InjectDroppedReports(uint32_t count);
// Calls the registered device-change callback; false when none is registered.
bool InjectDeviceChange();

} // namespace FakeHid
