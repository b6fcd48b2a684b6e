// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The HID device library's interface: seven functions with C linkage and two callbacks.
// The program links the real library (libtelyolu_hid.so, on hidapi and libudev); tests
// link a fake with the same functions. Both callbacks run on the user-interface thread.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)
// One report: the report id and 64 data bytes.
typedef struct THIDReport {
    uint8_t ReportID;
    uint8_t Data[64];
} THIDReport;

// What HIDGetDeviceInfo writes into its 1224-byte buffer. Texts are UTF-8, zero-terminated and
// cut at a character boundary to fit; a device the library cannot name leaves it all zero.
typedef struct THIDDeviceInfo {
    char DevicePath[256];        // offset 0
    uint16_t VendorID;           // 256
    uint16_t ProductID;          // 258
    uint16_t VersionNumber;      // 260
    uint16_t OutputReportLength; // 262, bytes, report id byte included; 0 when none
    uint16_t InputReportLength;  // 264, likewise
    uint8_t UsesReportIds;       // 266
    uint8_t Opened;              // 267, the node opened; the ids and texts are read only then
    uint8_t Reserved1[4];        // 268
    char Manufacturer[256];      // 272
    char Product[256];           // 528
    char SerialNumber[256];      // 784, empty when the device gives none
    uint8_t Reserved2[184];      // 1040..1223
} THIDDeviceInfo;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(THIDDeviceInfo) == 1224, "HIDGetDeviceInfo fills exactly 1224 bytes");
#endif

// An input report arrived from the open device; its first length data bytes are valid.
typedef void (*THIDReceiveCallBack)(THIDReport report, uint8_t length);
// A USB device was attached or removed.
typedef void (*TUSBEventCallBack)(void);

// Takes a fresh inventory of the HID devices present; the count.
uint8_t HIDscanForDevices(void);
// Opens the device at that index of the inventory (the order of FindHIDDevices); non-zero
// means open.
uint8_t HIDopenDevice(uint8_t index);
void HIDcloseDevice(void);
// Sends one report; the number of data bytes taken from the front of the caller's pending
// data (a device whose output report is shorter than 64 data bytes takes its own length),
// 0 on failure.
uint8_t HIDwriteDevice(THIDReport report);
// Fills a 1224-byte buffer with what the library knows of the device: a THIDDeviceInfo.
void HIDGetDeviceInfo(uint8_t index, void* buffer);
void HIDsetEventHandler(THIDReceiveCallBack handler);
void USBsetEventHandler(TUSBEventCallBack handler);

// Beyond the original seven: the errno of the last failed HIDopenDevice (EACCES when the
// user lacks the rights to the device node), 0 after a successful one.
int HIDlastOpenError(void);

// Input reports that came faster than the window took them and found no room were dropped;
// called on the user-interface thread after the reports delivered with them.
typedef void (*THIDDropCallBack)(uint32_t count);
void HIDsetDropHandler(THIDDropCallBack handler);

#ifdef __cplusplus
}
#endif
