// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opens the serial port of a real window on a pty, the way a user does: the device's path as
// the chosen entry of the port list, the line settings as loaded, then "Port Ac".

#include "tests/support/PtyPair.h"
#include "tests/support/WindowFixture.h"
#include "window/Unit1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>

inline bool OpenPortOnPty(const TWindowFixture& w, const TPtyPair& pty) {
    return pty.IsValid() && w.OpenSerialPort(pty.SlavePath());
}

// What the device gets while the window's event loop runs (row timers tick only then): at
// least count bytes unless the time is up; maybe more.
inline QByteArray ReadServingEvents(TPtyPair& pty, qsizetype count, int timeoutMs = 5000) {
    QByteArray got;
    const QDeadlineTimer deadline(timeoutMs);
    while (got.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        got += pty.ReadAvailable(std::chrono::milliseconds(1));
    }
    return got;
}
