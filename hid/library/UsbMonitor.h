// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Watches udev for hidraw interfaces coming and going, on a thread of its own, and reports
// each burst of changes once (see TEventCoalescer). Events come from udev rather than the
// kernel, so the node's access rights are in place when the window rescans.

#include "hid/library/WakeEvent.h"

#include <functional>
#include <thread>

struct udev;
struct udev_monitor;

class TUsbMonitor {
public:
    // Runs on the monitor's thread.
    using TChangeHandler = std::function<void()>;

    TUsbMonitor() = default;
    ~TUsbMonitor();
    TUsbMonitor(const TUsbMonitor&) = delete;
    TUsbMonitor& operator=(const TUsbMonitor&) = delete;

    // Does nothing when already started; false when udev cannot be watched.
    bool Start(TChangeHandler onChange);
    void Stop();
    bool IsStarted() const { return FThread.joinable(); }

private:
    bool OpenMonitor();
    void CloseMonitor();
    void Run();
    void ReceivePendingEvents(class TEventCoalescer& coalescer);

    udev* FUdev = nullptr;
    udev_monitor* FMonitor = nullptr;
    TWakeEvent FWake;
    TChangeHandler FOnChange;
    std::thread FThread;
};
