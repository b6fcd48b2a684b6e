// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the input reports of an open hidraw node on a thread of its own. The thread sleeps in
// poll() on the node and on a wake event; a node that hangs up or fails ends it (an unplugged
// device), so it never spins.

#include "hid/library/WakeEvent.h"

#include <QByteArrayView>
#include <functional>
#include <thread>

class THidReportReader {
public:
    // Both run on the reader's thread.
    using TReportHandler = std::function<void(QByteArrayView report)>;
    using TGoneHandler = std::function<void()>;

    THidReportReader() = default;
    ~THidReportReader();
    THidReportReader(const THidReportReader&) = delete;
    THidReportReader& operator=(const THidReportReader&) = delete;

    // Takes the descriptor (non-blocking, read side) and closes it when stopped.
    bool Start(int fd, TReportHandler onReport, TGoneHandler onGone);
    // Wakes the thread, joins it, then closes the descriptor.
    void Stop();
    bool IsStarted() const { return FThread.joinable(); }

private:
    void Run();
    // False when the node is gone.
    bool ReadOneReport();

    int FFd = -1;
    TWakeEvent FWake;
    TReportHandler FOnReport;
    TGoneHandler FOnGone;
    std::thread FThread;
};
