// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The thin layer between the port component and the operating system: one open serial
// device. The component's logic talks only to this interface, so tests can put a fake
// device behind it (modem lines and line errors cannot be played on a pty).

#include "serial/SerialTypes.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <optional>
#include <sys/types.h>

struct TLineSettings {
    uint32_t Baud = 9600;
    uint8_t DataBits = 8;
    TParity Parity = ptEVEN;
    TStopBit StopBits = sbONE;
    bool operator==(const TLineSettings&) const = default;
};

// Error counters of the line; a change of any of them is a line error.
struct TLineCounters {
    uint32_t Frame = 0;
    uint32_t Overrun = 0;
    uint32_t Parity = 0;
    uint32_t Break = 0;
    uint32_t BufferOverrun = 0;
    bool operator==(const TLineCounters&) const = default;
};

enum class TOutputLine { DTR, RTS };

class TSerialDevice {
public:
    virtual ~TSerialDevice() = default;

    // Opens the device node exclusively; 0, or the errno that made it fail.
    virtual int Open(const QByteArray& path) = 0;
    // Gives the device back as it was found; discards output not yet sent.
    virtual void Close() = 0;
    // Raw mode with these line settings. False when the device did not take them; it then
    // keeps the settings it had before the call.
    virtual bool Configure(const TLineSettings& settings) = 0;
    // The line settings the device reports now (a driver may round a rate it takes);
    // nothing when it cannot tell.
    virtual std::optional<TLineSettings> LineSettings() = 0;
    // Drops what waits in both directions.
    virtual void Purge() = 0;

    // Non-blocking transfers: the count, or -errno (-EAGAIN when nothing can move now).
    virtual ssize_t Read(char* buffer, size_t count) = 0;
    virtual ssize_t Write(const char* buffer, size_t count) = 0;
    // Bytes waiting in the input queue, or -errno.
    virtual int BytesWaiting() = 0;

    virtual bool SetOutputLine(TOutputLine line, bool on) = 0;
    // Holds the transmit line in the break state (on) or lets it go; false when the
    // device cannot.
    virtual bool SetBreak(bool on) = 0;
    // The input lines as MS_* bits; nothing when the device cannot tell.
    virtual std::optional<uint32_t> ModemStatus() = 0;
    virtual std::optional<TLineCounters> Counters() = 0;

    // Readable when data came, writable when output can move, hang-up when the device went.
    virtual int PollFd() const = 0;
    // Readable when the modem input lines may have changed; -1 when the device cannot tell.
    virtual int ModemChangeFd() const = 0;
    // Called after ModemChangeFd turned readable, before the lines are read.
    virtual void AcknowledgeModemChange() = 0;
};

std::unique_ptr<TSerialDevice> MakePosixSerialDevice();

// The errno values after which a device is gone for good (unplugged, hung up).
bool IsDeviceGoneError(int error);
