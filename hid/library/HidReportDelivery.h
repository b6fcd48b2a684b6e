// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Input reports on their way from the reader's thread to the user-interface thread. A device
// can send reports faster than the window shows them; posting each one as an event of its
// own would let the event queue grow without end. Reports are held here instead, and only
// the report that finds nothing held asks for a delivery: however fast reports come, at most
// one delivery waits, and it hands over everything held by then, in order. At most capacity
// reports are held; a report that finds no room is dropped and counted, and the delivery
// tells the count after the reports it hands over.

#include "hid/library/HidReports.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class THidReportDelivery {
public:
    // Both run on the user-interface thread, inside a delivery.
    using TReportHandler = std::function<void(const TInputReport& report)>;
    using TDropHandler = std::function<void(uint64_t dropped)>;
    // Queues a call to the user-interface thread; false when there is none.
    using TPoster = std::function<bool(std::function<void()>)>;

    // The object must outlive the deliveries it posted.
    THidReportDelivery(size_t capacity, TReportHandler onReport, TDropHandler onDropped,
                       TPoster post);

    // Any thread.
    void Add(const TInputReport& report);
    // The reports held now.
    size_t Held() const;
    // User-interface thread: forgets what is held (the device was closed), drops included.
    void Clear();

private:
    void Deliver();

    const size_t FCapacity;
    const TReportHandler FOnReport;
    const TDropHandler FOnDropped;
    const TPoster FPost;
    mutable std::mutex FMutex;
    std::vector<TInputReport> FHeld;
    uint64_t FDropped = 0;
    bool FDeliveryPosted = false;
};
