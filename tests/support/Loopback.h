// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests on 127.0.0.1 share: how long they wait for a network event, ports that were
// free a moment ago, and a byte stream whose pieces cannot be confused with one another.

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QUdpSocket>

// The bound on any wait for the loopback: generous for a loaded machine, never reached when
// the window works.
constexpr int LoopbackWaitMs = 5000;

// A TCP port nothing listens on.
inline quint16 FreeTcpPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A UDP port nothing is bound to.
inline quint16 FreeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::Any, 0);
    return probe.localPort();
}

// size bytes that do not repeat every 256, so a piece out of place shows.
inline QByteArray BytePattern(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xFF);
    return bytes;
}
