// SPDX-License-Identifier: GPL-3.0-or-later
#include "hid/library/WakeEvent.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

// Non-blocking, so Clear returns at once when nothing was signalled; a failed eventfd leaves a
// negative descriptor that IsValid reports.
TWakeEvent::TWakeEvent() : FFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TWakeEvent::~TWakeEvent() {
    if (FFd >= 0) {
        ::close(FFd);
    }
}

void TWakeEvent::Signal() {
    const uint64_t one = 1;
    // Each Signal adds one to the counter and makes the descriptor readable; one read in Clear
    // takes the counter back to zero.
    [[maybe_unused]] const ssize_t written = ::write(FFd, &one, sizeof(one));
}

void TWakeEvent::Clear() {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(FFd, &count, sizeof(count));
}
