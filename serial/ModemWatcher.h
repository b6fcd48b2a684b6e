// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waiting for a change of the modem input lines blocks in the driver (TIOCMIWAIT), which
// poll() cannot do. A helper thread sits in that wait and turns each return into a
// readable eventfd that the port's worker polls next to the port itself.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TModemWatcher {
public:
    // Blocks until the lines may have changed: 0, or -errno. -EINTR when woken by Stop.
    using TWaitFunction = std::function<int()>;

    TModemWatcher() = default;
    ~TModemWatcher() { Stop(); }
    TModemWatcher(const TModemWatcher&) = delete;
    TModemWatcher& operator=(const TModemWatcher&) = delete;

    bool Start(TWaitFunction wait);
    // Interrupts the blocked wait and joins the helper.
    void Stop();
    // Readable after a change; -1 when not started.
    int Fd() const { return FEventFd; }
    void Acknowledge();

private:
    void Run();
    void MarkDone();

    TWaitFunction FWait;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    int FEventFd = -1;
    std::mutex FMutex;
    std::condition_variable FDoneChanged;
    bool FDone = false;
};
