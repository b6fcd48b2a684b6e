// SPDX-License-Identifier: GPL-3.0-or-later
#include "hid/library/UsbMonitor.h"

#include "hid/library/EventCoalescer.h"

#include <cerrno>
#include <cstring>
#include <libudev.h>
#include <poll.h>

namespace {
constexpr std::chrono::milliseconds QuietTime(300);
constexpr std::chrono::milliseconds MaxDelay(1500);

bool IsArrivalOrRemoval(udev_device* device) {
    const char* action = udev_device_get_action(device);
    // Only arrivals and removals count; any other action, or an event with none, is ignored.
    return action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0);
}
} // namespace

TUsbMonitor::~TUsbMonitor() {
    Stop();
}

bool TUsbMonitor::Start(TChangeHandler onChange) {
    if (IsStarted()) {
        return true;
    }
    // CloseMonitor also undoes a half-opened monitor, when udev_new worked but a later step
    // failed.
    if (!FWake.IsValid() || !OpenMonitor()) {
        CloseMonitor();
        return false;
    }
    FOnChange = std::move(onChange);
    // A signal left by the last Stop would otherwise end the new thread at once.
    FWake.Clear();
    FThread = std::thread([this] { Run(); });
    return true;
}

void TUsbMonitor::Stop() {
    if (FThread.joinable()) {
        FWake.Signal();
        FThread.join();
    }
    CloseMonitor();
}

bool TUsbMonitor::OpenMonitor() {
    FUdev = udev_new();
    if (!FUdev) {
        return false;
    }
    FMonitor = udev_monitor_new_from_netlink(FUdev, "udev");
    // The filter passes hidraw devices of any device type.
    return FMonitor &&
           udev_monitor_filter_add_match_subsystem_devtype(FMonitor, "hidraw", nullptr) >= 0 &&
           udev_monitor_enable_receiving(FMonitor) >= 0;
}

void TUsbMonitor::CloseMonitor() {
    if (FMonitor) {
        udev_monitor_unref(FMonitor);
        FMonitor = nullptr;
    }
    if (FUdev) {
        udev_unref(FUdev);
        FUdev = nullptr;
    }
}

void TUsbMonitor::Run() {
    TEventCoalescer coalescer(QuietTime, MaxDelay);
    const int monitorFd = udev_monitor_get_fd(FMonitor);
    for (;;) {
        pollfd fds[2] = {{monitorFd, POLLIN, 0}, {FWake.Fd(), POLLIN, 0}};
        // The timeout comes from the coalescer, so the loop also wakes when a held notice falls
        // due, not only on events.
        const int ready = poll(fds, 2, coalescer.PollTimeout(TEventCoalescer::TClock::now()));
        // A stop request or a poll failure other than an interruption ends the thread without
        // calling the change handler.
        if ((ready < 0 && errno != EINTR) || fds[1].revents != 0) {
            return;
        }
        // A hung-up or invalid monitor socket ends the thread, so it never spins on a descriptor
        // that stays ready.
        if (fds[0].revents & (POLLHUP | POLLNVAL)) {
            return;
        }
        // POLLERR on a netlink socket is an overrun that the next receive reports and clears.
        if (fds[0].revents & (POLLIN | POLLERR)) {
            ReceivePendingEvents(coalescer);
        }
        // Checked on every pass, timeouts included, so a notice the coalescer holds still goes out
        // after the events stop.
        if (coalescer.TakeDueNotice(TEventCoalescer::TClock::now()) && FOnChange) {
            FOnChange();
        }
    }
}

void TUsbMonitor::ReceivePendingEvents(TEventCoalescer& coalescer) {
    for (;;) {
        // Reset so that an ENOBUFS left from an earlier call is not taken for a fresh overrun.
        errno = 0;
        // Drains every queued event in one go, until a receive finds nothing.
        udev_device* device = udev_monitor_receive_device(FMonitor);
        if (!device) {
            // Events were dropped: something may have changed, so a rescan is due.
            if (errno == ENOBUFS) {
                coalescer.AddEvent(TEventCoalescer::TClock::now());
            }
            return;
        }
        if (IsArrivalOrRemoval(device)) {
            coalescer.AddEvent(TEventCoalescer::TClock::now());
        }
        udev_device_unref(device);
    }
}
