// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial line for tests: the component opens a fake device that talks to the test
// through a socket pair, and whose modem lines and error counters the test sets, which a
// pty cannot do. Install with InstallFakeSerialLine.

#include "serial/SerialDevice.h"

#include <QByteArray>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

class TFakeSerialLine {
public:
    TFakeSerialLine();
    ~TFakeSerialLine();
    TFakeSerialLine(const TFakeSerialLine&) = delete;
    TFakeSerialLine& operator=(const TFakeSerialLine&) = delete;

    // The far end.
    bool PeerWrite(const QByteArray& bytes);
    QByteArray PeerRead(qsizetype count,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Sets the input lines (MS_* bits) and tells the device they changed.
    void SetInputLines(uint32_t modemStatus);
    void AddLineErrors(const TLineCounters& more);
    // Unplugs the device: the far end goes, reads end, writes fail.
    void Unplug();
    // Bytes sent by the far end that the device has not read yet.
    int Unread() const;

    // Failing the next opening with this errno (0: open).
    void FailOpenWith(int error);
    void RefuseBaud(uint32_t baud);
    // Takes the rate asked but sets the one given, as a driver whose divisor cannot meet it.
    void RoundBaud(uint32_t asked, uint32_t given);

    // What the device was told.
    std::vector<QByteArray> OpenedPaths() const;
    bool IsOpen() const;
    bool Dtr() const;
    bool Rts() const;
    TLineSettings Settings() const;
    int PurgeCount() const;
    // The break state of the transmit line, and how many breaks were started.
    bool Breaking() const;
    int BreakCount() const;
    // A device without modem lines (as a pty) cannot report them.
    void SetHasModemLines(bool has);

private:
    friend class TFakeSerialDevice;
    mutable std::mutex FMutex;
    int FDeviceFd = -1;
    int FPeerFd = -1;
    int FModemEventFd = -1;
    uint32_t FInputLines = 0;
    TLineCounters FCounters;
    int FOpenError = 0;
    std::vector<uint32_t> FRefusedBauds;
    std::vector<std::pair<uint32_t, uint32_t>> FRoundedBauds;
    std::vector<QByteArray> FOpenedPaths;
    bool FOpen = false;
    bool FDtr = true;
    bool FRts = true;
    TLineSettings FSettings{0, 0, ptNONE, sbONE};
    int FPurges = 0;
    bool FBreak = false;
    int FBreaks = 0;
    bool FHasModemLines = true;
};

// Makes every TComPort opened from now on use a fake device on this line; nullptr puts
// the real devices back.
void InstallFakeSerialLine(std::shared_ptr<TFakeSerialLine> line);
