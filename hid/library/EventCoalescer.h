// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns a burst of device events into one notice. Plugging in one device brings an event for
// each of its HID interfaces within milliseconds; the window should rescan once, after the
// burst, when every interface is there.

#include <chrono>
#include <optional>

class TEventCoalescer {
public:
    using TClock = std::chrono::steady_clock;

    // The notice is due once no event came for quietTime, or maxDelay after the burst's
    // first event, whichever comes first.
    TEventCoalescer(std::chrono::milliseconds quietTime, std::chrono::milliseconds maxDelay);

    void AddEvent(TClock::time_point now);
    // When the pending notice is due; none when nothing is pending.
    std::optional<TClock::time_point> Deadline() const;
    // Milliseconds to wait for the deadline as poll() wants them: -1 when nothing is pending.
    int PollTimeout(TClock::time_point now) const;
    // True once per burst, when its notice is due; the burst is then over.
    bool TakeDueNotice(TClock::time_point now);

private:
    std::chrono::milliseconds FQuietTime;
    std::chrono::milliseconds FMaxDelay;
    std::optional<TClock::time_point> FFirstEvent;
    TClock::time_point FLastEvent;
};
