// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/BoundedTcpServer.h"

#include <algorithm>

TBoundedTcpServer::TBoundedTcpServer(int maxConnections, QObject* parent)
    : QTcpServer(parent), FMaxConnections(maxConnections) {
    FRetry.setSingleShot(true);
    connect(&FRetry, &QTimer::timeout, this, &TBoundedTcpServer::TryResume);
    connect(this, &QTcpServer::acceptError, this, &TBoundedTcpServer::OnAcceptError);
}

void TBoundedTcpServer::incomingConnection(qintptr descriptor) {
    auto* connection = new QTcpSocket(this);
    if (!connection->setSocketDescriptor(descriptor)) {
        delete connection; // closes the descriptor
        return;
    }
    if (FPaused) {
        FPaused = false;
        FRetryMs = FirstRetryMs;
        emit AcceptResumed();
    }
    // A descriptor freed while paused is worth a try at once.
    connect(connection, &QTcpSocket::disconnected, this, [this] {
        if (FPaused && !FRetry.isActive())
            FRetry.start(0);
    });
    if (LiveConnections() < FMaxConnections)
        FOverBound = false;
    else
        CloseOldest();
    FConnections.append(connection);
    addPendingConnection(connection);
}

int TBoundedTcpServer::LiveConnections() {
    FConnections.removeIf([](const QPointer<QTcpSocket>& c) {
        return !c || c->state() == QAbstractSocket::UnconnectedState;
    });
    return int(FConnections.size());
}

// The window keeps sending to its newest peer: the oldest is the one it misses least.
void TBoundedTcpServer::CloseOldest() {
    if (FConnections.isEmpty())
        return;
    const QPointer<QTcpSocket> oldest = FConnections.takeFirst();
    if (!FOverBound) {
        FOverBound = true;
        emit OldestClosed(FMaxConnections);
    }
    if (oldest)
        oldest->abort();
}

// Qt has paused accepting already; the listening socket stays readable while the peer waits
// in the backlog, so resuming at once would fail the same way.
void TBoundedTcpServer::OnAcceptError(QAbstractSocket::SocketError error) {
    if (error == QAbstractSocket::SocketResourceError) {
        FReserve.Release();
        if (!FPaused)
            emit OutOfDescriptors();
    } else {
        emit AcceptFailed(errorString());
    }
    FPaused = true;
    RetryLater();
}

void TBoundedTcpServer::RetryLater() {
    FRetry.start(FRetryMs);
    FRetryMs = std::min(FRetryMs * 2, LongestRetryMs);
}

void TBoundedTcpServer::TryResume() {
    if (!FReserve.Take()) {
        RetryLater();
        return;
    }
    if (isListening())
        resumeAccepting();
    else
        FPaused = false; // a server closed meanwhile starts afresh when it listens again
}
