// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Line settings through the kernel's termios2 interface, which takes any baud rate. Its
// header clashes with the C library's <termios.h>, so it lives in its own file and this
// interface carries no termios type.

#include "serial/SerialDevice.h"

#include <optional>

// An opaque copy of a tty's whole settings, for giving the device back as it was found.
struct TTtySettingsCopy {
    alignas(8) unsigned char Bytes[64] = {};
};

bool SaveTtySettings(int fd, TTtySettingsCopy& copy);
bool RestoreTtySettings(int fd, const TTtySettingsCopy& copy);

// Puts the tty in raw mode (no echo, no line editing, no flow control, no parity check on
// input, reads return as soon as one byte is there) with these line settings, then reads
// them back: false when the driver did not take them exactly, in which case the line
// settings from before the call are put back (raw mode stays). Expects a combination that
// a UART can do.
bool ApplyLineSettings(int fd, const TLineSettings& settings);

// The line settings the tty has now.
std::optional<TLineSettings> ReadLineSettings(int fd);

// Whether echo and line editing are off (the state ApplyLineSettings leaves).
bool IsRawMode(int fd);
