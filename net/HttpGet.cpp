#include "net/HttpGet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// What the network layer may hold for us between two reads, so that a server faster than
// the window is held back by TCP instead of filling memory.
constexpr qint64 kReplyBufferBytes = 1 << 20;

// Piece read at a time from the reply.
constexpr qint64 kReadPieceBytes = 64 * 1024;

// The error of a transfer that broke off, as opposed to one derived from the answer's
// status (404, 500, ...): an answer with an error status is still an answer.
bool TransferBroke(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && (error < QNetworkReply::ProxyConnectionRefusedError ||
                                               error == QNetworkReply::ProtocolFailure ||
                                               error == QNetworkReply::ProtocolUnknownError);
}

} // namespace

THttpGet::THttpGet(QObject* parent) : QObject(parent) {}

THttpGet::~THttpGet() = default;

void THttpGet::Cancel() {
    if (!FReply || FCancelled)
        return;
    FCancelled = true;
    FReply->abort();
}

void THttpGet::Take(QNetworkReply& reply) {
    while (reply.bytesAvailable() > 0) {
        const QByteArray piece = reply.read(kReadPieceBytes);
        if (piece.isEmpty())
            break;
        FAnswer.Received += piece.size();
        const qint64 room = KeepLimit - FAnswer.Kept.size();
        if (room > 0)
            FAnswer.Kept.append(piece.constData(), std::min<qint64>(room, piece.size()));
    }
}

THttpGet::TAnswer THttpGet::Run(const QUrl& url, const QByteArray& body,
                                const QByteArray& contentType) {
    FAnswer = TAnswer{};
    FCancelled = false;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", contentType);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager.sendCustomRequest(request, "GET", body);
    reply->setReadBufferSize(kReplyBufferBytes);
    FReply = reply;

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    connect(reply, &QNetworkReply::readyRead, &loop, [&] { Take(*reply); });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    limit.start(TimeoutMs);
    if (!reply->isFinished())
        loop.exec();
    // Ended from outside (the application quits): the request cannot go on either.
    if (!reply->isFinished() && !timedOut)
        FCancelled = true;
    if (!reply->isFinished())
        reply->abort();
    Take(*reply);
    FReply = nullptr;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    FAnswer.Announced = length.isValid() ? length.toLongLong() : -1;
    FAnswer.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    FAnswer.ErrorText = reply->errorString();
    if (FCancelled)
        FAnswer.Outcome = TOutcome::Cancelled;
    else if (timedOut)
        FAnswer.Outcome = TOutcome::TimedOut;
    else if (!status.isValid())
        FAnswer.Outcome = TOutcome::Failed;
    else if (TransferBroke(reply->error()))
        FAnswer.Outcome = TOutcome::CutShort;
    else
        FAnswer.Outcome = TOutcome::Answered;
    delete reply;
    return std::move(FAnswer);
}
