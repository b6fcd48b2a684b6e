// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The response-time stopwatch: ticks of a counter between Start and Stop.

#include <QString>
#include <cstdint>
#include <functional>

class TStopWatch {
public:
    // A counter: its frequency (ticks per second, 0 when unavailable) and a reading.
    struct TCounter {
        std::function<int64_t()> Frequency;
        std::function<int64_t()> Read;
    };

    explicit TStopWatch(bool startOnCreate = false);
    // With a counter of the caller's (tests). A counter without Frequency, or whose
    // Frequency gives 0 or less, is no high-resolution counter: the watch then counts
    // milliseconds (frequency 1000) with the counter's Read when it has one, else with
    // MillisecondCounter's.
    TStopWatch(bool startOnCreate, TCounter counter);

    void Start();
    void Stop();

    bool IsHighResolution() const { return fIsHighResolution; }
    bool IsRunning() const { return fIsRunning; }
    int64_t Frequency() const { return fFrequency; }
    int64_t ElapsedTicks() const { return fStopCount - fStartCount; }
    int64_t ElapsedMiliseconds() const;
    QString Elapsed() const;

    // The steady clock in nanoseconds (frequency 1e9), and the millisecond fallback, a
    // steady millisecond count whose Frequency gives 0 (it is no high-resolution counter).
    static TCounter HighResolutionCounter();
    static TCounter MillisecondCounter();

private:
    int64_t Reading() const;

    TCounter FCounter;
    int64_t fFrequency = 0;
    bool fIsRunning = false;
    bool fIsHighResolution = false;
    int64_t fStartCount = 0;
    int64_t fStopCount = 0;
};
