// SPDX-License-Identifier: GPL-3.0-or-later
// "Tcp Client", an event-driven connection that shows whatever the server sends, and
// "idtcp", a blocking client that writes a line and waits briefly for one back.

#include "log/LogView.h"
#include "net/NetComponents.h"
#include "net/NetErrors.h"
#include "platform/Dialogs.h"
#include "window/ExtHost.h"
#include "window/Unit1.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QSignalBlocker>
#include <QTcpSocket>
#include <QThread>
#include <cerrno>

namespace {

// Bound on what the socket holds for the window: beyond it the peer is held back by TCP
// instead of the memory growing while the log catches up.
constexpr qint64 kClientBufferBytes = 64 * 1024;

// The line exchange: attempts, and the pause after each.
constexpr int kExchangeAttempts = 10;
constexpr int kExchangePauseMs = 10;

} // namespace

void TForm1::ConnectClientEvents() {
    ClientSocket1->setProxy(QNetworkProxy::NoProxy);
    ClientSocket1->setReadBufferSize(kClientBufferBytes);
    connect(ClientSocket1, &QTcpSocket::connected, this,
            [this] { Guarded([this] { ClientSocket1Connect(ClientSocket1); }); });
    connect(ClientSocket1, &QTcpSocket::disconnected, this,
            [this] { Guarded([this] { ClientSocketClosed(); }); });
    connect(ClientSocket1, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) {
                const int sysErrno = errno; // before anything else can change it
                Guarded([&] { ClientSocketFailed(error, sysErrno); });
            });
    connect(ClientSocket1, &QTcpSocket::readyRead, this,
            [this] { Guarded([this] { ClientSocket1Read(ClientSocket1); }); });

    FClientLookup = new TReverseLookup(this);
    connect(FClientLookup, &TReverseLookup::Finished, this,
            [this](const QString& name) { Guarded([&] { AnnounceClientConnection(name); }); });

    connect(IdTCPClient1, &TIdTcpClient::ConnectionOpened, this,
            [this] { Guarded([this] { IdTCPClient1Connected(IdTCPClient1); }); });
    connect(IdTCPClient1, &TIdTcpClient::ConnectionClosed, this,
            [this] { Guarded([this] { IdTCPClient1Disconnected(IdTCPClient1); }); });
}

// ---- "Tcp Client" ----

void TForm1::CheckBoxTcpClientClick(QObject*) {
    DeactivateClientSocket();
    FClientHost = EditIP->text();
    FClientPort = PortNumber(Editport->text());
    if (CheckBoxTcpClient->isChecked())
        ClientSocket1->connectToHost(FClientHost, FClientPort);
}

void TForm1::DeactivateClientSocket() {
    FClientLookup->Abort();
    FClientAnnouncing = false;
    FClientClosePending = false;
    ClientSocket1->abort(); // an open connection says "B.Sonlandı" on its way out
}

void TForm1::EditIPChange(QObject*) {
    CheckBoxTcpClient->setChecked(false);
}

void TForm1::EditIPKeyPress(QObject*, int Key) {
    if (Key == 13)
        CheckBoxTcpClient->setChecked(true);
}

void TForm1::ClientSocket1Connect(QObject*) {
    LookUpClientPeer();
}

// The peer's name comes from a reverse lookup, which may take long when no name server
// answers: the line waits for it a little, then goes without the name. Data that arrives
// meanwhile waits too, so that the line comes first.
void TForm1::LookUpClientPeer() {
    FClientAnnouncing = true;
    FClientLookup->Start(DottedAddress(ClientSocket1->peerAddress()), ClientLookupLimitMs);
}

void TForm1::AnnounceClientConnection(const QString& hostName) {
    if (!FClientAnnouncing)
        return;
    FClientAnnouncing = false;
    LogLine(QStringLiteral("bağlandı ") + hostName);
    ContinueClientSocket();
}

void TForm1::ClientSocket1Disconnect(QObject*) {
    LogLine(QStringLiteral("B.Sonlandı"));
    CheckBoxTcpClient->setChecked(false);
}

// What the peer sent before closing is shown before the connection's end.
void TForm1::ClientSocketClosed() {
    if (FClientAnnouncing || ClientSocket1->bytesAvailable() > 0) {
        FClientClosePending = true;
        ContinueClientSocket();
        return;
    }
    ClientSocket1Disconnect(ClientSocket1);
}

void TForm1::ClientSocketFailed(int socketError, int sysErrno) {
    const auto error = QAbstractSocket::SocketError(socketError);
    // A graceful close by the peer reaches here too; its disconnect event tells of it.
    if (error == QAbstractSocket::RemoteHostClosedError && sysErrno != ECONNRESET)
        return;
    int code = WinSockErrorCode(error, sysErrno);
    ClientSocket1Error(ClientSocket1, code);
}

void TForm1::ClientSocket1Error(QObject*, int& ErrorCode) {
    LogLine(QStringLiteral("hata:") + QString::number(ErrorCode));
    {
        // The error has said it all: no "B.Sonlandı" after it.
        const QSignalBlocker quiet(ClientSocket1);
        CheckBoxTcpClient->setChecked(false);
        ClientSocket1->abort();
    }
    ErrorCode = 0;
}

void TForm1::ClientSocket1Read(QObject*) {
    if (FClientAnnouncing || !ClientSocket1->isOpen())
        return;
    const QByteArray chunk = ClientSocket1->read(ClientReadSize);
    if (!chunk.isEmpty())
        ShowReceived(chunk, TByteRule::Ansi);
    ContinueClientSocket();
}

// The socket signals only data that is new to it, so what it still holds is read by a
// call of our own on a later turn of the event loop, one piece per turn.
void TForm1::ContinueClientSocket() {
    if (FClientAnnouncing)
        return;
    if (ClientSocket1->isOpen() && ClientSocket1->bytesAvailable() > 0) {
        ScheduleClientRead();
    } else if (FClientClosePending) {
        FClientClosePending = false;
        ClientSocket1Disconnect(ClientSocket1);
    }
}

void TForm1::ScheduleClientRead() {
    if (FClientReadQueued)
        return;
    FClientReadQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FClientReadQueued = false;
            Guarded([this] { ClientSocket1Read(ClientSocket1); });
        },
        Qt::QueuedConnection);
}

// Data given while the connection is still being made goes out once it stands.
void TForm1::ClientSocketSend(const QByteArray& bytes) {
    switch (ClientSocket1->state()) {
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
    case QAbstractSocket::ConnectedState:
        ClientSocket1->write(bytes);
        break;
    default:
        break; // no connection: nothing to send on
    }
}

// ---- "idtcp" ----

void TForm1::CheckBoxIdTcpClick(QObject*) {
    if (IsIdtcpConnected) {
        IdTCPClient1->Disconnect();
        IsIdtcpConnected = false;
        return;
    }
    IdTCPClient1->Host = EditIP->text();
    IdTCPClient1->Port = PortNumber(Editport->text());
    if (!CheckBoxIdTcp->isChecked())
        return;
    try {
        IdTCPClient1->Connect();
        IsIdtcpConnected = true;
    } catch (const Exception&) {
        // A connect that fails is dropped without a word; the box stays as the user set it.
    }
}

bool TForm1::IdTcpConnected() const {
    return IdTCPClient1->Connected();
}

QByteArray TForm1::IdTcpLineExchange(const QByteArray& line) {
    IdTCPClient1->Write(line);
    QByteArray reply;
    try {
        for (int attempt = 0; attempt < kExchangeAttempts && reply.isEmpty(); ++attempt) {
            reply = IdTCPClient1->ReadLn();
            QThread::msleep(kExchangePauseMs);
        }
    } catch (const EIdConnectionLost&) {
        // The peer has gone: connect again for the next exchange; a failure here ends the
        // send in the error box.
        IdTCPClient1->Connect();
    }
    emit ExtensionHost->Received(reply);
    FLogHoldsOtherTransportData = true; // the reply is shown, even an empty one
    return reply;
}

void TForm1::IdTCPClient1Connected(QObject*) {
    LogLine(QStringLiteral("bağlandı ") + IdTCPClient1->Host);
}

void TForm1::IdTCPClient1Disconnected(QObject*) {
    LogLine(QStringLiteral("bağlandı sonlandı ") + IdTCPClient1->Host);
}

bool TForm1::IsTcpClientIdle() const {
    return ClientSocket1->state() == QAbstractSocket::UnconnectedState;
}
