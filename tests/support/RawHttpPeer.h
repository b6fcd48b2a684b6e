// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An HTTP server on 127.0.0.1 that reads each request whole and hands its connection to the
// test, which answers as it likes: a whole answer, a part of one, an endless one, or none.

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

class TRawHttpPeer : public QObject {
public:
    TRawHttpPeer() {
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = FServer.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { Read(*s); });
        });
        FServer.listen(QHostAddress::LocalHost);
    }

    quint16 Port() const { return FServer.serverPort(); }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(Port()); }

    // Called once per request, when it has come in whole.
    std::function<void(QTcpSocket&)> Respond;
    int Requests = 0;

    // A head with the status and the given header lines (each ending in CR LF).
    static QByteArray Head(int status, const QByteArray& headers) {
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\n" + headers + "\r\n";
    }
    // One chunk of a chunked body.
    static QByteArray Chunk(const QByteArray& data) {
        return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    }

    // Writes a chunk every few milliseconds for as long as the connection stands.
    static void StreamForEver(QTcpSocket& s, const QByteArray& chunk) {
        s.write(Head(200, "Transfer-Encoding: chunked\r\n"));
        auto* timer = new QTimer(&s);
        connect(timer, &QTimer::timeout, &s, [&s, chunk] {
            if (s.bytesToWrite() < 1 << 20)
                s.write(Chunk(chunk));
        });
        timer->start(2);
    }

private:
    void Read(QTcpSocket& s) {
        QByteArray& buffer = FBuffers[&s];
        buffer += s.readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        qsizetype length = 0;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        for (const QByteArray& line : lines) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        if (buffer.size() < headEnd + 4 + length)
            return;
        FBuffers.remove(&s);
        ++Requests;
        if (Respond)
            Respond(s);
    }

    QTcpServer FServer;
    QHash<QTcpSocket*, QByteArray> FBuffers;
};
