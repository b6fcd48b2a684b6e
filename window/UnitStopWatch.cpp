// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/UnitStopWatch.h"

#include <chrono>

// The default counter reads steady_clock in nanoseconds.
TStopWatch::TStopWatch(bool startOnCreate) : TStopWatch(startOnCreate, HighResolutionCounter()) {}

// If Frequency is missing or gives 0 or less, or Read is missing, 1000 ticks a second is assumed.
// A caller's Read is still kept, but a missing Read becomes the millisecond reader.
// MillisecondCounter gives frequency 0, so it always takes this path.
TStopWatch::TStopWatch(bool startOnCreate, TCounter counter) : FCounter(std::move(counter)) {
    fFrequency = FCounter.Frequency ? FCounter.Frequency() : 0;
    fIsHighResolution = fFrequency > 0 && FCounter.Read;
    if (!fIsHighResolution) {
        fFrequency = 1000;
        if (!FCounter.Read)
            FCounter.Read = MillisecondCounter().Read;
    }
    if (startOnCreate)
        Start();
}

void TStopWatch::Start() {
    fStartCount = Reading();
    fIsRunning = true;
}

void TStopWatch::Stop() {
    fStopCount = Reading();
    fIsRunning = false;
}

// ticks * 1000 / frequency, truncating toward zero, without the overflow of multiplying
// first: a stop reading long after an unset start (hours of nanoseconds) would overflow.
int64_t TStopWatch::ElapsedMiliseconds() const {
    // The constructor leaves fFrequency above 0, so the division is defined. Example:
    // 2,500,000,000 ticks at 1,000,000,000 a second give whole 2 and part 500,000,000, so 2000 +
    // 500 = 2500 ms.
    const int64_t ticks = ElapsedTicks();
    const int64_t whole = ticks / fFrequency;
    const int64_t part = ticks % fFrequency;
    return whole * 1000 + part * 1000 / fFrequency;
}

QString TStopWatch::Elapsed() const {
    return QString::number(ElapsedMiliseconds()) + QStringLiteral(" msn");
}

int64_t TStopWatch::Reading() const {
    return FCounter.Read();
}

TStopWatch::TCounter TStopWatch::HighResolutionCounter() {
    using Clock = std::chrono::steady_clock;
    // The period's denominator is 1,000,000,000, so the frequency matches the nanosecond count
    // read below.
    return {[] { return int64_t{std::chrono::nanoseconds::period::den}; },
            [] {
                return int64_t{std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   Clock::now().time_since_epoch())
                                   .count()};
            }};
}

TStopWatch::TCounter TStopWatch::MillisecondCounter() {
    using Clock = std::chrono::steady_clock;
    return {[] { return int64_t{0}; },
            [] {
                return int64_t{std::chrono::duration_cast<std::chrono::milliseconds>(
                                   Clock::now().time_since_epoch())
                                   .count()};
            }};
}
