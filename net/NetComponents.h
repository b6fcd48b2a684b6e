// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network components the window owns besides the Qt sockets: the UDP endpoint and the
// blocking line-exchange TCP client, and the small helpers both network files share.

#include "platform/Exceptions.h"

#include <QByteArray>
#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;
class QUdpSocket;

// A port field's text as a port: the decimal number's low 16 bits, as the socket layers of
// the original took it ("70000" is 4464). Throws EConvertError when it is no number.
quint16 PortNumber(const QString& text);

// An address in the form users read: an IPv4 peer seen through a dual-stack socket
// (::ffff:a.b.c.d) as a.b.c.d.
QString DottedAddress(const QHostAddress& address);

// The connection of the blocking client is gone (closed by the peer or failed).
class EIdConnectionLost : public Exception {
public:
    using Exception::Exception;
};

// The UDP endpoint: bound to one port on all local addresses (IPv4 and IPv6) while active;
// sends datagrams from its own socket and binds itself again when asked to send while
// inactive. Arriving datagrams are handed on one by one, in bounded batches, so that a flood
// cannot hold the user-interface thread.
class TUdpEndpoint : public QObject {
    Q_OBJECT
public:
    explicit TUdpEndpoint(QObject* parent);
    ~TUdpEndpoint() override;

    quint16 DefaultPort() const { return FPort; }
    void SetDefaultPort(quint16 port) { FPort = port; }
    bool Active() const;
    // Binds at the default port or closes. Throws Exception with the socket's error text
    // when the port cannot be bound.
    void SetActive(bool active);
    // The port bound (the system's choice when the default port is 0); 0 while inactive.
    quint16 LocalPort() const;
    // One datagram to host:port; binds first when inactive. A host name is resolved here.
    // Throws on failure.
    void SendBuffer(const QString& host, quint16 port, const QByteArray& bytes);
    // Datagrams taken from the socket since creation.
    qint64 ReceivedCount() const { return FReceived; }

    // At most this many datagrams, or this long, per turn of the event loop.
    static constexpr int kDatagramsPerTurn = 64;
    static constexpr int kMillisecondsPerTurn = 4;

Q_SIGNALS:
    // A datagram arrived (one per datagram, in order).
    void DatagramReceived(const QByteArray& bytes);

private:
    void ReadPendingDatagrams();
    void ScheduleRead();

    quint16 FPort = 0;
    QUdpSocket* FSocket;
    bool FReadQueued = false;
    qint64 FReceived = 0;
};

// A TCP client used with blocking waits: connect with a time limit, write a line, read a
// line with a short time limit. It counts as connected from a successful Connect until
// Disconnect or a read that finds the connection gone, even when the peer has closed in
// between: that is found by the next exchange, which then reconnects. What the peer sends
// between reads is held up to HeldBound bytes; beyond that TCP holds the peer back.
class TIdTcpClient : public QObject {
    Q_OBJECT
public:
    explicit TIdTcpClient(QObject* parent);
    ~TIdTcpClient() override;

    QString Host;
    quint16 Port = 0;
    int ConnectTimeout = 5000;
    int ReadTimeout = 10;

    // Connects to Host:Port over IPv4, dropping any earlier connection silently. Throws
    // Exception with the socket's error text on failure.
    void Connect();
    // Empties the input, closes gracefully; ConnectionClosed follows when it was connected.
    void Disconnect();
    bool Connected() const { return FOpened; }
    // Writes the bytes as they are. Throws Exception when they cannot be written; bytes for
    // a connection the peer has already closed go nowhere, and the next read says so.
    void Write(const QByteArray& bytes);
    // One line without its LF (and a CR before it), or an empty one when no whole line came
    // within ReadTimeout. A line longer than HeldBound comes in pieces of HeldBound bytes.
    // Throws EIdConnectionLost when the connection is gone.
    QByteArray ReadLn();
    // Bytes received and not read yet.
    qint64 Held() const;

    static constexpr qint64 HeldBound = 64 * 1024;

Q_SIGNALS:
    void ConnectionOpened();
    void ConnectionClosed();

private:
    QTcpSocket* FSocket;
    bool FOpened = false;
};

// The name of an address by a reverse lookup, bounded in time: when no name server answers,
// the lookup ends without a name instead of keeping the caller waiting. One at a time.
class TReverseLookup : public QObject {
    Q_OBJECT
public:
    explicit TReverseLookup(QObject* parent);
    ~TReverseLookup() override;

    // A new lookup of the address text; one still running is dropped.
    void Start(const QString& address, int limitMs);
    // Drops the running lookup; Finished does not follow.
    void Abort();

Q_SIGNALS:
    // The name found; empty when the lookup found none or not in time.
    void Finished(const QString& name);

private Q_SLOTS:
    // The lookup's answer, by a queued call (a slot by name: the call of a functor that
    // never comes, after an abort, would leave it behind).
    void LookedUp(const QHostInfo& info);

private:
    void Finish(const QString& name);

    int FId = -1;
    QTimer* FLimit;
};
