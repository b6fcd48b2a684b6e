// SPDX-License-Identifier: GPL-3.0-or-later
// The UDP endpoint and the blocking line client, on Qt's sockets.

#include "net/NetComponents.h"

#include "platform/Convert.h"

#include <QDeadlineTimer>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

quint16 PortNumber(const QString& text) {
    return quint16(StrToInt(text) & 0xFFFF);
}

QString DottedAddress(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

namespace {

// Large enough to ride out a burst while the window is busy drawing.
constexpr int kUdpReceiveBufferBytes = 1 << 20;

// The address to send to: a literal at once, a name through the resolver (which blocks),
// an IPv4 address preferred.
QHostAddress ResolveHost(const QString& host) {
    QHostAddress literal;
    if (literal.setAddress(host))
        return literal;
    const QHostInfo info = QHostInfo::fromName(host);
    const QList<QHostAddress> addresses = info.addresses();
    if (addresses.isEmpty())
        throw Exception(QStringLiteral("%1: %2").arg(host, info.errorString()));
    for (const QHostAddress& a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    return addresses.first();
}

} // namespace

// ---- TUdpEndpoint ----

TUdpEndpoint::TUdpEndpoint(QObject* parent) : QObject(parent), FSocket(new QUdpSocket(this)) {
    FSocket->setProxy(QNetworkProxy::NoProxy);
    connect(FSocket, &QUdpSocket::readyRead, this, &TUdpEndpoint::ReadPendingDatagrams);
}

TUdpEndpoint::~TUdpEndpoint() = default;

bool TUdpEndpoint::Active() const {
    return FSocket->state() == QAbstractSocket::BoundState;
}

quint16 TUdpEndpoint::LocalPort() const {
    return Active() ? FSocket->localPort() : 0;
}

void TUdpEndpoint::SetActive(bool active) {
    // Active at another port: the new port takes over.
    if (Active() && (!active || (FPort != 0 && FSocket->localPort() != FPort)))
        FSocket->close();
    if (!active || Active())
        return;
    // Any is dual stack: IPv4 and IPv6 peers alike. No address sharing, so that a port
    // another program holds fails here instead of splitting the datagrams between the two.
    if (!FSocket->bind(QHostAddress::Any, FPort, QAbstractSocket::DontShareAddress)) {
        const QString error = FSocket->errorString();
        FSocket->close();
        throw Exception(error);
    }
    FSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                             kUdpReceiveBufferBytes);
}

void TUdpEndpoint::SendBuffer(const QString& host, quint16 port, const QByteArray& bytes) {
    if (!Active())
        SetActive(true);
    const QHostAddress address = ResolveHost(host);
    if (FSocket->writeDatagram(bytes, address, port) < 0)
        throw Exception(FSocket->errorString());
}

void TUdpEndpoint::ReadPendingDatagrams() {
    const QDeadlineTimer turn(kMillisecondsPerTurn);
    for (int n = 0; n < kDatagramsPerTurn; ++n) {
        if (!Active() || !FSocket->hasPendingDatagrams())
            return;
        const QNetworkDatagram datagram = FSocket->receiveDatagram();
        if (!datagram.isValid())
            return; // a failed read; the socket says so again if it persists
        ++FReceived;
        emit DatagramReceived(datagram.data());
        if (turn.hasExpired())
            break;
    }
    // The socket keeps filling during a flood: let the window paint and take input before
    // the next batch.
    if (Active() && FSocket->hasPendingDatagrams())
        ScheduleRead();
}

void TUdpEndpoint::ScheduleRead() {
    if (FReadQueued)
        return;
    // Only this call clears the mark, so that reads the socket starts meanwhile do not add
    // calls of their own.
    FReadQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FReadQueued = false;
            ReadPendingDatagrams();
        },
        Qt::QueuedConnection);
}

// ---- TIdTcpClient ----

TIdTcpClient::TIdTcpClient(QObject* parent) : QObject(parent), FSocket(new QTcpSocket(this)) {
    FSocket->setProxy(QNetworkProxy::NoProxy);
    FSocket->setReadBufferSize(HeldBound);
}

TIdTcpClient::~TIdTcpClient() = default;

void TIdTcpClient::Connect() {
    FSocket->abort();
    FOpened = false;
    FSocket->connectToHost(Host, Port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
    if (!FSocket->waitForConnected(ConnectTimeout)) {
        const QString error = FSocket->errorString();
        FSocket->abort();
        throw Exception(error);
    }
    FOpened = true;
    emit ConnectionOpened();
}

void TIdTcpClient::Disconnect() {
    if (FSocket->isOpen())
        FSocket->readAll();
    FSocket->disconnectFromHost();
    FSocket->abort();
    const bool wasOpened = FOpened;
    FOpened = false;
    if (wasOpened)
        emit ConnectionClosed();
}

void TIdTcpClient::Write(const QByteArray& bytes) {
    if (FSocket->state() != QAbstractSocket::ConnectedState)
        return;
    if (FSocket->write(bytes) < 0)
        throw Exception(FSocket->errorString());
    while (FSocket->bytesToWrite() > 0) {
        if (!FSocket->waitForBytesWritten(ConnectTimeout)) {
            if (FSocket->state() != QAbstractSocket::ConnectedState)
                return; // the peer went away meanwhile: the read finds it
            throw Exception(FSocket->errorString());
        }
    }
}

qint64 TIdTcpClient::Held() const {
    return FSocket->bytesAvailable();
}

QByteArray TIdTcpClient::ReadLn() {
    const QDeadlineTimer deadline(ReadTimeout);
    while (!FSocket->canReadLine()) {
        // A full buffer takes no more, so no line end can come: what it holds is the line.
        if (FSocket->bytesAvailable() >= HeldBound)
            return FSocket->read(HeldBound);
        if (FSocket->state() != QAbstractSocket::ConnectedState)
            throw EIdConnectionLost(QStringLiteral("Connection closed"));
        if (!FSocket->waitForReadyRead(int(deadline.remainingTime())) &&
            FSocket->state() == QAbstractSocket::ConnectedState && deadline.hasExpired())
            return {};
    }
    QByteArray line = FSocket->readLine();
    line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// ---- TReverseLookup ----

namespace {

// The name a reverse lookup found; none when it found only the address itself.
QString FoundName(const QHostInfo& info) {
    if (info.error() != QHostInfo::NoError)
        return {};
    const QString name = info.hostName();
    return QHostAddress(name).isNull() ? name : QString();
}

} // namespace

TReverseLookup::TReverseLookup(QObject* parent) : QObject(parent), FLimit(new QTimer(this)) {
    FLimit->setSingleShot(true);
    connect(FLimit, &QTimer::timeout, this, [this] {
        Abort();
        emit Finished(QString());
    });
}

TReverseLookup::~TReverseLookup() {
    Abort();
}

void TReverseLookup::Start(const QString& address, int limitMs) {
    Abort();
    FId = QHostInfo::lookupHost(address, this, SLOT(LookedUp(QHostInfo)));
    FLimit->start(limitMs);
}

void TReverseLookup::Abort() {
    if (FId != -1)
        QHostInfo::abortHostLookup(FId);
    FId = -1;
    FLimit->stop();
}

void TReverseLookup::LookedUp(const QHostInfo& info) {
    if (FId != -1 && info.lookupId() == FId)
        Finish(FoundName(info));
}

void TReverseLookup::Finish(const QString& name) {
    FLimit->stop();
    FId = -1;
    emit Finished(name);
}
