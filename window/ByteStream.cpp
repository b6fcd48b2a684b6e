// SPDX-License-Identifier: GPL-3.0-or-later
// Where a stream of raw bytes (a file send) goes: the transport the bottom line's send uses,
// the serial port or the UDP endpoint, else the one row transport that is on and can take a
// stream. The line exchange ("idtcp") and HTTP answer each request and cannot.

#include "hid/HID_Intf.h"
#include "net/NetComponents.h"
#include "platform/Exceptions.h"
#include "serial/ComPort.h"
#include "window/ExtHost.h"
#include "window/Unit1.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTcpSocket>
#include <algorithm>

namespace {

// A quarter of a second of the line: a cancel takes effect about that soon, and the device
// is never kept waiting for the next write.
qint64 SerialQueueBound(uint32_t baud) {
    return std::clamp<qint64>(qint64(baud) / 10 / 4, 1024, 256 * 1024);
}

// Sockets keep at most this much that the peer has not taken.
constexpr qint64 SocketQueueBound = 256 * 1024;

// The payload of one Ethernet frame, so datagrams are never fragmented.
constexpr qsizetype UdpDatagram = 1472;

TByteStreamTarget SocketTarget(QTcpSocket* socket, TTransport transport, const QString& name) {
    const QPointer<QTcpSocket> peer(socket);
    TByteStreamTarget target;
    target.Transport = transport;
    target.Name = name;
    target.Write = [peer](QByteArrayView bytes) {
        if (peer)
            peer->write(bytes.data(), bytes.size());
    };
    target.Queued = [peer] { return peer ? peer->bytesToWrite() : 0; };
    target.Open = [peer] { return peer && peer->state() == QAbstractSocket::ConnectedState; };
    target.QueueBound = SocketQueueBound;
    return target;
}

TByteStreamRequest Refused(const QString& why) {
    return {std::nullopt, why};
}

} // namespace

TByteStreamRequest TForm1::OpenByteStream() {
    if (SerialPortOpen)
        return {SerialStreamTarget(), QString()};
    if (ethernetsoket) {
        if (EditIP->text().isEmpty())
            return Refused(QStringLiteral("IP giriniz"));
        return {UdpStreamTarget(), QString()};
    }
    const TRowTransports on = RowTransportsOn();
    if (on.TcpClient) {
        if (ClientSocket1->state() != QAbstractSocket::ConnectedState)
            return Refused(QStringLiteral("Tcp Client bağlı değil"));
        return {SocketTarget(ClientSocket1, TTransport::TcpClient, QStringLiteral("Tcp Client")),
                QString()};
    }
    if (on.TcpServer) {
        if (!NewestServerPeerPort())
            return Refused(QStringLiteral("Tcp Server'a bağlı istemci yok"));
        return {SocketTarget(Tempsocket, TTransport::TcpServer, QStringLiteral("Tcp Server")),
                QString()};
    }
    if (on.Usb)
        return {UsbStreamTarget(), QString()};
    if (on.Http || on.IdTcp)
        return Refused(QStringLiteral("HTTP isteği ve idtcp her isteğe bir yanıt bekler; dosya "
                                      "seri port, Tcp, Udp ya da Usb ile gönderilir"));
    return Refused(QStringLiteral("Portu, tcp, usb  ya da udp'yi Aç"));
}

// The component of this opening: "Port Kapat" makes a fresh one, and the stream ends with
// the one it was written to.
TByteStreamTarget TForm1::SerialStreamTarget() {
    const QPointer<TComPort> port(ComPort1);
    TByteStreamTarget target;
    target.Transport = TTransport::Serial;
    target.Name = ComPort1->Port();
    target.Write = [port](QByteArrayView bytes) {
        if (port)
            port->Send(QString::fromLatin1(bytes));
    };
    target.Queued = [port] { return port ? port->OutputQueued() : 0; };
    target.Open = [port] { return port && port->IsOpen(); };
    target.QueueBound = SerialQueueBound(ComPort1->Baud());
    return target;
}

// The address and port as they are when the stream starts, for all of its datagrams.
TByteStreamTarget TForm1::UdpStreamTarget() {
    const QString host = EditIP->text();
    const quint16 port = PortNumber(Editport->text());
    TByteStreamTarget target;
    target.Transport = TTransport::Udp;
    target.Name = QStringLiteral("Udp %1:%2").arg(host).arg(port);
    target.Write = [this, host, port](QByteArrayView bytes) {
        IdUDPServer1->SendBuffer(host, port, bytes.toByteArray());
    };
    target.Queued = [] { return qint64(0); };
    target.Open = [this] { return ethernetsoket; };
    target.QueueBound = 64 * 1024;
    target.MaxWrite = UdpDatagram;
    return target;
}

// A HID write waits for its reports to go out; the stream ends when the device it began on
// is closed.
TByteStreamTarget TForm1::UsbStreamTarget() {
    const int session = FUSBSession;
    TByteStreamTarget target;
    target.Transport = TTransport::Usb;
    target.Name = QStringLiteral("Usb %1").arg(USBDeviceIndex);
    // A refused report would leave a hole in the stream: the send ends there. A device
    // closed meanwhile ends it as a closed port does.
    target.Write = [this, session](QByteArrayView bytes) {
        if (!USBWriteBytes(bytes.toByteArray()) && USBDeviceOpen && FUSBSession == session)
            throw Exception(QStringLiteral("cihaz raporu almadı"));
    };
    target.Queued = [] { return qint64(0); };
    target.Open = [this, session] { return USBDeviceOpen && FUSBSession == session; };
    target.QueueBound = 4 * 1024;
    // One report per write, so a refused one leaves the count exact.
    target.MaxWrite = qsizetype(sizeof(THIDReport::Data));
    return target;
}
