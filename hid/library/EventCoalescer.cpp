// SPDX-License-Identifier: GPL-3.0-or-later
#include "hid/library/EventCoalescer.h"

#include <algorithm>

TEventCoalescer::TEventCoalescer(std::chrono::milliseconds quietTime,
                                 std::chrono::milliseconds maxDelay)
    : FQuietTime(quietTime), FMaxDelay(maxDelay) {}

// Only the first event of a burst sets FFirstEvent, while every event moves FLastEvent and so
// pushes the quiet deadline later.
void TEventCoalescer::AddEvent(TClock::time_point now) {
    if (!FFirstEvent) {
        FFirstEvent = now;
    }
    FLastEvent = now;
}

std::optional<TEventCoalescer::TClock::time_point> TEventCoalescer::Deadline() const {
    if (!FFirstEvent) {
        return std::nullopt;
    }
    // For example, with quietTime 200 ms, maxDelay 1000 ms and events at 0 and 150 ms, the
    // deadline is min(350, 1000) = 350 ms.
    return std::min(FLastEvent + FQuietTime, *FFirstEvent + FMaxDelay);
}

int TEventCoalescer::PollTimeout(TClock::time_point now) const {
    const auto deadline = Deadline();
    if (!deadline) {
        return -1;
    }
    if (*deadline <= now) {
        return 0;
    }
    // Rounded up, so that the wait never ends just before the deadline and loops once more.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now);
    return int(left.count());
}

bool TEventCoalescer::TakeDueNotice(TClock::time_point now) {
    const auto deadline = Deadline();
    if (!deadline || now < *deadline) {
        return false;
    }
    // Clearing FFirstEvent ends the burst. FLastEvent keeps its old value, but Deadline ignores it
    // until the next AddEvent.
    FFirstEvent.reset();
    return true;
}
