// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A TCP server that no peer can use to end the program. It holds at most a bounded number of
// connections: one more closes the oldest. An accept that finds no descriptor left pauses
// accepting and hands the descriptor reserve back to the rest of the program; accepting
// resumes once the reserve is whole again, tried after a growing pause or when a connection
// closes, so a full descriptor table costs one failed accept per try and never a spin.

#include "net/Descriptors.h"

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class TBoundedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit TBoundedTcpServer(int maxConnections, QObject* parent = nullptr);

    int MaxConnections() const { return FMaxConnections; }

    static constexpr int DescriptorReserve = 16;
    static constexpr int FirstRetryMs = 50;
    static constexpr int LongestRetryMs = 2000;

Q_SIGNALS:
    // The bound was reached and the oldest connection closed; once until the count falls
    // below the bound again.
    void OldestClosed(int maxConnections);
    // No descriptor was left for a connection; once until one is accepted again.
    void OutOfDescriptors();
    // An accept failed for another reason; accepting is retried all the same.
    void AcceptFailed(const QString& reason);
    // The first connection accepted after a pause.
    void AcceptResumed();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void OnAcceptError(QAbstractSocket::SocketError error);
    void TryResume();
    void RetryLater();
    int LiveConnections();
    void CloseOldest();

    int FMaxConnections;
    QList<QPointer<QTcpSocket>> FConnections; // oldest first
    TDescriptorReserve FReserve{DescriptorReserve};
    QTimer FRetry;
    int FRetryMs = FirstRetryMs;
    bool FPaused = false;
    bool FOverBound = false;
};
