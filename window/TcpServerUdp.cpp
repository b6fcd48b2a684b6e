// SPDX-License-Identifier: GPL-3.0-or-later
// "Tcp Server ", which shows what any connected peer sends and writes rows to the newest
// peer (of a bounded number, so that no peer can use up the program's descriptors), and the UDP
// endpoint that "Port Ac" opens when "Udp" is chosen.

#include "log/LogView.h"
#include "net/BoundedTcpServer.h"
#include "net/NetComponents.h"
#include "platform/Dialogs.h"
#include "window/Unit1.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <utility>

namespace {

// Bound on what one connection holds for the window: a flooding peer is held back by TCP
// and each read event shows a bounded chunk.
constexpr qint64 kServerConnectionBufferBytes = 64 * 1024;

// Rows go to the newest peer only; the older ones are kept for what they send, and this many
// of them are plenty for a bench while far below any descriptor limit.
constexpr int kServerConnectionLimit = 64;

} // namespace

void TForm1::CreateNetworkComponents() {
    IdUDPServer1 = new TUdpEndpoint(this);
    IdUDPServer1->setObjectName(QStringLiteral("IdUDPServer1"));
    IdTCPClient1 = new TIdTcpClient(this);
    IdTCPClient1->setObjectName(QStringLiteral("IdTCPClient1"));
    auto* server = new TBoundedTcpServer(kServerConnectionLimit, this);
    ServerSocket1 = server;
    ServerSocket1->setObjectName(QStringLiteral("ServerSocket1"));
    ReportServerLimits(*server);
    ClientSocket1 = new QTcpSocket(this);
    ClientSocket1->setObjectName(QStringLiteral("ClientSocket1"));
    ConnectClientEvents();
    ConnectServerEvents();
}

void TForm1::ConnectServerEvents() {
    ServerSocket1->setProxy(QNetworkProxy::NoProxy);
    connect(ServerSocket1, &QTcpServer::newConnection, this,
            [this] { Guarded([this] { AcceptPendingConnections(); }); });
    connect(
        IdUDPServer1, &TUdpEndpoint::DatagramReceived, this,
        [this](const QByteArray& datagram) { Guarded([&] { IdUDPServer1UDPRead(datagram); }); });
}

void TForm1::ReportServerLimits(TBoundedTcpServer& server) {
    connect(&server, &TBoundedTcpServer::OldestClosed, this, [this](int limit) {
        LogLine(
            QStringLiteral("Tcp Server: bağlantı sınırı (%1) aşıldı, en eski bağlantı kapatıldı")
                .arg(limit));
    });
    connect(&server, &TBoundedTcpServer::OutOfDescriptors, this, [this] {
        LogLine(
            QStringLiteral("Tcp Server: dosya tanıtıcısı kalmadı, bağlantı kabulü bekletiliyor"));
    });
    connect(&server, &TBoundedTcpServer::AcceptFailed, this, [this](const QString& reason) {
        LogLine(QStringLiteral("Tcp Server: bağlantı kabul edilemedi (%1), yeniden denenecek")
                    .arg(reason));
    });
    connect(&server, &TBoundedTcpServer::AcceptResumed, this,
            [this] { LogLine(QStringLiteral("Tcp Server: bağlantı kabulü yeniden başladı")); });
}

// The owner deletes the sockets after the window's own part is gone: nothing they report on
// their way out may reach it.
void TForm1::DestroyNetworkComponents() {
    if (FClientLookup) {
        FClientLookup->disconnect(this);
        FClientLookup->Abort();
    }
    if (ServerSocket1) {
        const auto connections =
            ServerSocket1->findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly);
        for (QTcpSocket* connection : connections) {
            connection->disconnect(this);
            connection->abort();
        }
        ServerSocket1->disconnect(this);
        ServerSocket1->close();
    }
    if (ClientSocket1) {
        ClientSocket1->disconnect(this);
        ClientSocket1->abort();
    }
    if (IdTCPClient1) {
        IdTCPClient1->disconnect(this);
        IdTCPClient1->Disconnect();
    }
    if (IdUDPServer1) {
        IdUDPServer1->disconnect(this);
        IdUDPServer1->SetActive(false);
    }
}

// ---- "Tcp Server " ----

void TForm1::CheckBoxTcpServerClick(QObject*) {
    DeactivateServer();
    const quint16 port = PortNumber(Editport->text());
    if (!CheckBoxTcpServer->isChecked())
        return;
    // Any is dual stack: IPv4 and IPv6 peers alike.
    if (!ServerSocket1->listen(QHostAddress::Any, port))
        throw Exception(ServerSocket1->errorString());
    ServerSocket1Listen(ServerSocket1, ServerSocket1);
}

void TForm1::DeactivateServer() {
    ServerSocket1->close();
    const auto connections = ServerSocket1->findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly);
    for (QTcpSocket* connection : connections)
        connection->abort(); // each goes away with its disconnect
}

// The listening socket has no data: an empty chunk, which still writes a due response time
// and an empty line in the new-line mode.
void TForm1::ServerSocket1Listen(QObject*, QTcpServer*) {
    ShowReceived(QByteArray(), TByteRule::Ansi);
}

void TForm1::AcceptPendingConnections() {
    while (QTcpSocket* connection = ServerSocket1->nextPendingConnection()) {
        WireServerConnection(connection);
        ServerSocket1Accept(ServerSocket1, connection);
    }
}

void TForm1::WireServerConnection(QTcpSocket* connection) {
    connection->setReadBufferSize(kServerConnectionBufferBytes);
    connect(connection, &QTcpSocket::readyRead, this, [this, connection] {
        Guarded([&] { ServerSocket1ClientRead(ServerSocket1, connection); });
    });
    connect(connection, &QTcpSocket::disconnected, this, [this, connection] {
        // What it sent before it went is still shown.
        if (connection->bytesAvailable() > 0)
            Guarded([&] { ServerSocket1ClientRead(ServerSocket1, connection); });
        connection->deleteLater();
    });
}

void TForm1::ServerSocket1Accept(QObject*, QTcpSocket* Socket) {
    LogLine(QStringLiteral("Bağlandı:") + DottedAddress(Socket->peerAddress()));
    Tempsocket = Socket;
}

void TForm1::ServerSocket1ClientRead(QObject*, QTcpSocket* Socket) {
    // Lent out for this read: one from an event loop the display runs (a message box) takes
    // a fresh buffer.
    QByteArray bytes = std::exchange(FServerReadBuffer, QByteArray());
    bytes.resize(Socket->bytesAvailable());
    bytes.resize(std::max<qint64>(0, Socket->read(bytes.data(), bytes.size())));
    if (!bytes.isEmpty())
        ShowReceived(bytes, TByteRule::Ansi);
    bytes.resize(0);
    FServerReadBuffer = std::move(bytes);
}

// Only the newest peer gets rows; once it has gone they go nowhere.
void TForm1::ServerPeerSend(const QByteArray& bytes) {
    if (Tempsocket && Tempsocket->state() == QAbstractSocket::ConnectedState)
        Tempsocket->write(bytes);
}

// ---- the UDP endpoint ----

void TForm1::OpenUdpEndpoint() {
    if (Editport->text().isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Portu girin"));
        return;
    }
    IdUDPServer1->SetDefaultPort(PortNumber(Editport->text()));
    IdUDPServer1->SetActive(true);
    ethernetsoket = true;
}

void TForm1::CloseUdpEndpoint() {
    IdUDPServer1->SetActive(false);
}

void TForm1::SendUdpDatagram(const QByteArray& bytes) {
    const quint16 port = PortNumber(Editport->text());
    IdUDPServer1->SendBuffer(EditIP->text(), port, bytes);
}

void TForm1::IdUDPServer1UDPRead(const QByteArray& AData) {
    ShowReceived(AData, TByteRule::Ansi);
}

quint16 TForm1::TcpServerPort() const {
    return ServerSocket1->isListening() ? ServerSocket1->serverPort() : 0;
}

quint16 TForm1::NewestServerPeerPort() const {
    return Tempsocket && Tempsocket->state() == QAbstractSocket::ConnectedState
               ? Tempsocket->peerPort()
               : 0;
}
