// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One HTTP/1.1 GET that carries a body, on a connection of its own (TLS for "https", the
// server's certificate checked against the system's), waited for on the caller's thread while
// its event loop runs. The body is read as it comes: at most KeepLimit bytes of it are kept,
// the rest is only counted, so a huge or endless answer costs no more memory than that.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QUrl>

class QEventLoop;
class THttpResponseReader;

class THttpGet : public QObject {
    Q_OBJECT
public:
    enum class TOutcome {
        Answered,            // the server's whole answer, whatever its status
        CutShort,            // the server answered, then the body broke off
        Failed,              // no answer: no connection, refused, closed at once, not HTTP
        CertificateRejected, // https: the server's certificate is not trusted; nothing was sent
        TimedOut,            // no whole answer within the time limit
        Cancelled,           // Cancel
        Abandoned,           // the event loop was told to end: the program is closing
    };

    struct TAnswer {
        TOutcome Outcome = TOutcome::Failed;
        QByteArray Kept;       // the front of the body, at most KeepLimit bytes
        qint64 Received = 0;   // body bytes that arrived, kept or not
        qint64 Announced = -1; // the body's length as the server announced it, if it did
        QString ContentType;   // the Content-Type header
        QString ErrorText;     // the socket's or the reader's words for a failure
        qint64 LeftOut() const { return Received - Kept.size(); }
    };

    explicit THttpGet(QObject* parent = nullptr);
    ~THttpGet() override;

    qint64 KeepLimit = 16 << 20;
    int TimeoutMs = 30000;

    // Sends the request and returns when it has ended one way or another. Other events,
    // user input included, are served meanwhile.
    TAnswer Run(const QUrl& url, const QByteArray& body, const QByteArray& contentType);
    // Ends a running request as cancelled; nothing when none runs.
    void Cancel() { End(TOutcome::Cancelled); }
    // Ends a running request as abandoned (its caller is going away).
    void Abandon() { End(TOutcome::Abandoned); }

private:
    void End(TOutcome outcome);
    TOutcome OutcomeOf(const THttpResponseReader& response, bool timedOut) const;

    TAnswer FAnswer;
    QEventLoop* FLoop = nullptr;
    // Cancelled or Abandoned once ended from outside; Answered while not.
    TOutcome FEndedBy = TOutcome::Answered;
};
