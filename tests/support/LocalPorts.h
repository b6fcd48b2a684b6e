#pragma once
// Ports on 127.0.0.1 for tests that need one nobody uses: taken from the system and given
// back at once, so that a window can bind it or a connection to it is refused.

#include <QHostAddress>
#include <QTcpServer>
#include <QUdpSocket>

inline quint16 UnusedTcpPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline quint16 UnusedUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}
