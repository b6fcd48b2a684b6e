// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A row send as the user gave it, and the bound every outgoing queue keeps to.

#include "platform/Exceptions.h"

#include <QObject>
#include <QPointer>
#include <QString>

// Who started a send: a user's send that cannot go out is refused with a word, a timer's
// tick is skipped without one.
enum class TSendOrigin { User, Timer };

// A row's send button with the row's data field and Hex box as they were at the click, so
// that a send which has to wait goes out as the user saw it.
struct TRowSend {
    QPointer<QObject> Button;
    QString Text;
    bool Hex = false;
};

// The transports a row serves, read once at the start of the send.
struct TRowTransports {
    bool TcpClient, TcpServer, Usb, IdTcp, Http;
    bool Any() const { return TcpClient || TcpServer || Usb || IdTcp || Http; }
};

// A send that cannot go on because the program is closing: it ends without a word.
class ESendAbandoned : public Exception {
public:
    using Exception::Exception;
};

// What the socket transports hold for a peer that does not read, at most.
constexpr qint64 SocketOutputBound = 1 << 20;

// A queue takes a send while it stays within its bound; an empty queue takes any one send,
// so that a single text longer than the bound still goes out.
constexpr bool OutputFits(qint64 queued, qint64 size, qint64 bound) {
    return queued == 0 || queued + size <= bound;
}
