// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's serial port on a fake line, for tests that need what a pty cannot give
// (modem lines, line errors, a refused rate) or that feed the window chunk by chunk.

#include "serial/fake/FakeSerialDevice.h"
#include "tests/support/WindowFixture.h"

#include <memory>

class TFakePort {
public:
    // Every serial port the window opens from now on is this line, until destruction.
    TFakePort() { InstallFakeSerialLine(Line); }
    ~TFakePort() { InstallFakeSerialLine(nullptr); }
    TFakePort(const TFakePort&) = delete;
    TFakePort& operator=(const TFakePort&) = delete;

    static QString Path() { return QStringLiteral("/dev/fake0"); }

    // "Port Ac" on the fake device.
    bool Open(const TWindowFixture& w) const { return w.OpenSerialPort(Path()); }

    // The device sends one chunk; returns once the window has shown it (at most timeoutMs).
    bool Receive(const TWindowFixture& w, const QByteArray& bytes, int timeoutMs = 5000) const {
        const QString before = w.LogState();
        return Line->PeerWrite(bytes) && w.WaitForLogChange(before, timeoutMs);
    }

    std::shared_ptr<TFakeSerialLine> Line = std::make_shared<TFakeSerialLine>();
};
