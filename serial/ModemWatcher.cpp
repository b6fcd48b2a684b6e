// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/ModemWatcher.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// A signal whose handler does nothing and is installed without SA_RESTART: delivered to
// the helper thread, it makes the blocking ioctl return EINTR.
int WakeSignal() {
    return SIGRTMIN + 5;
}

void IgnoreSignal(int) {}

void InstallWakeHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = IgnoreSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(WakeSignal(), &action, nullptr);
    });
}

} // namespace

bool TModemWatcher::Start(TWaitFunction wait) {
    if (FThread.joinable())
        return true;
    FEventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (FEventFd < 0)
        return false;
    InstallWakeHandler();
    FWait = std::move(wait);
    FStop = false;
    FDone = false;
    FThread = std::thread([this] { Run(); });
    return true;
}

void TModemWatcher::Run() {
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, WakeSignal());
    pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);
    while (!FStop) {
        int result = FWait();
        if (FStop)
            break;
        if (result == 0) {
            uint64_t one = 1;
            (void)!write(FEventFd, &one, sizeof one);
        } else if (result != -EINTR) {
            break; // not supported, or the device went: the port's own poll reports that
        }
    }
    MarkDone();
}

void TModemWatcher::MarkDone() {
    std::lock_guard lock(FMutex);
    FDone = true;
    FDoneChanged.notify_all();
}

void TModemWatcher::Stop() {
    if (FThread.joinable()) {
        FStop = true;
        std::unique_lock lock(FMutex);
        // A signal that lands just before the helper enters the wait is lost; send again
        // until it is out. This runs only while closing.
        while (!FDone) {
            pthread_kill(FThread.native_handle(), WakeSignal());
            FDoneChanged.wait_for(lock, std::chrono::milliseconds(10));
        }
        lock.unlock();
        FThread.join();
    }
    if (FEventFd >= 0)
        ::close(FEventFd);
    FEventFd = -1;
}

void TModemWatcher::Acknowledge() {
    uint64_t count = 0;
    (void)!read(FEventFd, &count, sizeof count);
}
