// SPDX-License-Identifier: GPL-3.0-or-later
#include "hid/library/HidReportDelivery.h"

// The poster queues Deliver on the user-interface thread; the object must outlive every delivery
// it posts, since the posted call holds only this pointer.
THidReportDelivery::THidReportDelivery(size_t capacity, TReportHandler onReport,
                                       TDropHandler onDropped, TPoster post)
    : FCapacity(capacity), FOnReport(std::move(onReport)), FOnDropped(std::move(onDropped)),
      FPost(std::move(post)) {}

void THidReportDelivery::Add(const TInputReport& report) {
    {
        std::lock_guard lock(FMutex);
        // A full store drops the new report rather than an old one, so what is handed over keeps
        // its order; the drop is counted and told after the next delivery's reports.
        if (FHeld.size() < FCapacity)
            FHeld.push_back(report);
        else
            ++FDropped;
        // Only the report that finds no delivery waiting posts one; every later report rides on
        // that same delivery.
        if (FDeliveryPosted)
            return;
        FDeliveryPosted = true;
    }
    // Posted outside the lock: a poster that ran the call at once would otherwise block forever on
    // the mutex inside Deliver.
    if (!FPost([this] { Deliver(); }))
        Clear(); // nobody to deliver to
}

size_t THidReportDelivery::Held() const {
    std::lock_guard lock(FMutex);
    return FHeld.size();
}

void THidReportDelivery::Clear() {
    std::lock_guard lock(FMutex);
    FHeld.clear();
    FDropped = 0;
    FDeliveryPosted = false;
}

void THidReportDelivery::Deliver() {
    std::vector<TInputReport> reports;
    uint64_t dropped = 0;
    {
        std::lock_guard lock(FMutex);
        // The reports and the drop count are taken under one lock and the posted flag cleared, so
        // an Add during the handlers posts a fresh delivery.
        reports.swap(FHeld);
        std::swap(dropped, FDropped);
        FDeliveryPosted = false;
    }
    for (const TInputReport& report : reports)
        FOnReport(report);
    if (dropped > 0 && FOnDropped)
        FOnDropped(dropped);
}
