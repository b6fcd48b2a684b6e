// SPDX-License-Identifier: GPL-3.0-or-later
// The HID library on hidapi (hidraw) and libudev. Only the functions of its interface leave
// the shared object; everything else is hidden.
#pragma GCC visibility push(default)
#include "hid/HID_Intf.h"
#include "hid/library/HidLibraryTesting.h"
#pragma GCC visibility pop

#include "hid/HidReportDescriptor.h"
#include "hid/HidSysfs.h"
#include "hid/library/HidReportDelivery.h"
#include "hid/library/HidReportReader.h"
#include "hid/library/HidReports.h"
#include "hid/library/UiThread.h"
#include "hid/library/UsbMonitor.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

void StopLibraryThreads();

// Why a node cannot be opened as a hidraw device, 0 when it can. Asked before hid_open_path,
// which keeps only a text, not the errno, and leaks its device when the ioctl fails.
int HidrawOpenError(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int size = 0;
    const int reason = ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 ? errno : 0;
    ::close(fd);
    return reason;
}

// All calls come from the user-interface thread; the reader and the monitor run on threads
// of their own and reach the window only through PostToUiThread.
class THidLibrary {
public:
    static THidLibrary& Instance() {
        static THidLibrary library;
        return library;
    }

    ~THidLibrary() {
        StopThreads();
        hid_exit();
    }

    uint8_t Scan() {
        FInventory = ListHidrawNodes();
        return uint8_t(std::min<size_t>(FInventory.size(), 255));
    }

    bool Open(uint8_t index) {
        Close();
        if (FInventory.empty()) {
            FInventory = ListHidrawNodes();
        }
        if (index >= FInventory.size()) {
            FLastOpenError = ENODEV;
            return false;
        }
        const QByteArray path = FInventory[index];
        if (const int error = HidrawOpenError(path)) {
            FLastOpenError = error;
            return false;
        }
        hid_device* device = hid_open_path(path.constData());
        if (!device) {
            FLastOpenError = EIO;
            return false;
        }
        // hidraw hands every report to each reader, so input comes through a descriptor of
        // our own that the reader thread can poll beside its wake event.
        const int readFd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (readFd < 0) {
            FLastOpenError = errno;
            hid_close(device);
            return false;
        }
        FDevice = device;
        FLayout = ParseHidReportDescriptor(ReadHidNodeInfo(path).ReportDescriptor);
        StartReader(readFd);
        FLastOpenError = 0;
        return true;
    }

    void Close() {
        FReader.Stop();
        if (FDevice) {
            hid_close(FDevice);
            FDevice = nullptr;
        }
        // Reports still held for the closed device are not delivered.
        FReports.Clear();
    }

    uint8_t Write(const THIDReport& report) {
        if (!FDevice) {
            return 0;
        }
        const TOutputReportPlan plan = PlanOutputReport(FLayout.OutputDataLength(report.ReportID));
        const QByteArray bytes = BuildOutputReport(report, plan);
        const int written =
            hid_write(FDevice, reinterpret_cast<const unsigned char*>(bytes.constData()),
                      size_t(bytes.size()));
        return written > 0 ? uint8_t(plan.DataTaken) : 0;
    }

    void GetDeviceInfo(uint8_t index, void* buffer) {
        if (!buffer) {
            return;
        }
        THIDDeviceInfo info{};
        if (index < FInventory.size()) {
            FillDeviceInfo(ReadHidNodeInfo(FInventory[index]), info);
        }
        std::memcpy(buffer, &info, sizeof(info));
    }

    void SetReceiveHandler(THIDReceiveCallBack handler) { FReceiveHandler = handler; }
    void SetDropHandler(THIDDropCallBack handler) { FDropHandler = handler; }

    void SetUsbHandler(TUSBEventCallBack handler) {
        FUsbHandler = handler;
        // The window registers again after every scan; one monitor serves them all.
        if (handler && !FMonitor.IsStarted() &&
            FMonitor.Start([this] { PostToUiThread([this] { NotifyUsbChange(); }); })) {
            RunBeforeApplicationExit(&StopLibraryThreads);
        }
    }

    int LastOpenError() const { return FLastOpenError; }

    void StopThreads() {
        Close();
        FMonitor.Stop();
    }

private:
    THidLibrary() = default;

    void StartReader(int readFd) {
        FReader.Start(readFd,
                      [this](QByteArrayView bytes) {
                          FReports.Add(InputReportFromBytes(bytes, FLayout.UsesReportIds));
                      },
                      {});
        RunBeforeApplicationExit(&StopLibraryThreads);
    }

    // On the user-interface thread, from a delivery.
    void DeliverReport(const TInputReport& input) {
        if (THIDReceiveCallBack handler = FReceiveHandler.load()) {
            handler(input.Report, input.Length);
        }
    }

    void ReportDropped(uint64_t count) {
        if (THIDDropCallBack handler = FDropHandler.load()) {
            handler(uint32_t(std::min<uint64_t>(count, UINT32_MAX)));
        }
    }

    void NotifyUsbChange() {
        if (TUSBEventCallBack handler = FUsbHandler.load()) {
            handler();
        }
    }

    std::vector<QByteArray> FInventory;
    hid_device* FDevice = nullptr;
    THidReportLayout FLayout;
    THidReportReader FReader;
    TUsbMonitor FMonitor;
    // About 1 MB: sixteen seconds of a device that sends a report every millisecond.
    static constexpr size_t HeldReports = 16384;
    THidReportDelivery FReports{HeldReports,
                                [this](const TInputReport& input) { DeliverReport(input); },
                                [this](uint64_t count) { ReportDropped(count); }, &PostToUiThread};
    std::atomic<THIDReceiveCallBack> FReceiveHandler{nullptr};
    std::atomic<THIDDropCallBack> FDropHandler{nullptr};
    std::atomic<TUSBEventCallBack> FUsbHandler{nullptr};
    int FLastOpenError = 0;
};

void StopLibraryThreads() {
    THidLibrary::Instance().StopThreads();
}

} // namespace

extern "C" {

uint8_t HIDscanForDevices(void) {
    return THidLibrary::Instance().Scan();
}

uint8_t HIDopenDevice(uint8_t index) {
    return THidLibrary::Instance().Open(index) ? 1 : 0;
}

void HIDcloseDevice(void) {
    THidLibrary::Instance().Close();
}

uint8_t HIDwriteDevice(THIDReport report) {
    return THidLibrary::Instance().Write(report);
}

void HIDGetDeviceInfo(uint8_t index, void* buffer) {
    THidLibrary::Instance().GetDeviceInfo(index, buffer);
}

void HIDsetEventHandler(THIDReceiveCallBack handler) {
    THidLibrary::Instance().SetReceiveHandler(handler);
}

void USBsetEventHandler(TUSBEventCallBack handler) {
    THidLibrary::Instance().SetUsbHandler(handler);
}

void HIDsetDropHandler(THIDDropCallBack handler) {
    THidLibrary::Instance().SetDropHandler(handler);
}

int HIDlastOpenError(void) {
    return THidLibrary::Instance().LastOpenError();
}

void HIDsetEnumerationRootsForTests(const char* sysRoot, const char* devRoot) {
    SetHidSysfsRoots(QString::fromUtf8(sysRoot), QString::fromUtf8(devRoot));
}

} // extern "C"
