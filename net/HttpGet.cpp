// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/HttpGet.h"

#include "net/HttpResponse.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTimer>

namespace {

// What the socket may hold for us between two reads, so that a server faster than the
// window is held back by TCP instead of filling memory.
constexpr qint64 kSocketBufferBytes = 1 << 20;

constexpr quint16 kHttpPort = 80;
constexpr quint16 kHttpsPort = 443;

bool IsHttps(const QUrl& url) {
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

QString CertificateProblems(const QList<QSslError>& errors) {
    QStringList reasons;
    for (const QSslError& error : errors)
        reasons << error.errorString();
    return reasons.join(QStringLiteral("; "));
}

// The request as it goes out: the body's length announced, one request per connection.
QByteArray RequestBytes(const QUrl& url, const QByteArray& body, const QByteArray& contentType) {
    QByteArray target =
        url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    return "GET " + target + " HTTP/1.1\r\n" +
           "Host: " + url.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toLatin1() + "\r\n" +
           "Content-Type: " + contentType + "\r\n" +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n" +
           "Connection: close\r\n\r\n" + body;
}

} // namespace

THttpGet::THttpGet(QObject* parent) : QObject(parent) {}

THttpGet::~THttpGet() = default;

void THttpGet::End(TOutcome outcome) {
    if (FLoop && FEndedBy == TOutcome::Answered) {
        FEndedBy = outcome;
        FLoop->quit();
    }
}

THttpGet::TAnswer THttpGet::Run(const QUrl& url, const QByteArray& body,
                                const QByteArray& contentType) {
    FAnswer = TAnswer{};
    FEndedBy = TOutcome::Answered;
    const bool tls = IsHttps(url);
    if (tls && !QSslSocket::supportsSsl()) {
        FAnswer.ErrorText = QStringLiteral("bu sistemde TLS kitaplığı yok");
        return std::move(FAnswer);
    }
    QSslSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.setReadBufferSize(kSocketBufferBytes);
    THttpResponseReader response;
    THttpBodyFront front(KeepLimit);
    const auto keep = [&front](QByteArrayView piece) { front.Take(piece); };

    QEventLoop loop;
    FLoop = &loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    bool failed = false;
    const auto ended = [&] {
        return response.State() == THttpResponseReader::TState::Done ||
               response.State() == THttpResponseReader::TState::Broken;
    };
    const auto sendRequest = [&] { socket.write(RequestBytes(url, body, contentType)); };
    if (tls)
        connect(&socket, &QSslSocket::encrypted, &loop, sendRequest);
    else
        connect(&socket, &QSslSocket::connected, &loop, sendRequest);
    // Not ignored: the handshake fails, and the request with it, after these are noted.
    QString certificateProblems;
    connect(&socket, &QSslSocket::sslErrors, &loop, [&](const QList<QSslError>& errors) {
        certificateProblems = CertificateProblems(errors);
    });
    connect(&socket, &QSslSocket::readyRead, &loop, [&] {
        while (socket.bytesAvailable() > 0 && !ended())
            response.Feed(socket.read(64 * 1024), keep);
        if (ended())
            loop.quit();
    });
    connect(&socket, &QSslSocket::disconnected, &loop, [&] {
        response.Feed(socket.readAll(), keep);
        response.Closed();
        loop.quit();
    });
    connect(&socket, &QSslSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        // The server's close is the end of the answer or its break: the disconnect tells.
        if (error == QAbstractSocket::RemoteHostClosedError)
            return;
        failed = true;
        loop.quit();
    });
    connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    limit.start(TimeoutMs);
    if (tls)
        socket.connectToHostEncrypted(url.host(), quint16(url.port(kHttpsPort)));
    else
        socket.connectToHost(url.host(), quint16(url.port(kHttpPort)));
    if (!failed) // a connect can fail at once, before there is a loop to end
        loop.exec();
    // The loop also ends when the application is told to quit: the request cannot go on.
    FLoop = nullptr;
    if (!ended() && !timedOut && !failed && FEndedBy == TOutcome::Answered &&
        socket.state() != QAbstractSocket::UnconnectedState)
        FEndedBy = TOutcome::Abandoned;
    FAnswer.ErrorText = socket.errorString();
    socket.disconnect(&loop); // its close below is none of the answer's business
    socket.abort();

    FAnswer.Received = front.Received();
    FAnswer.Kept = front.TakeKept();
    FAnswer.Announced = response.Announced();
    FAnswer.ContentType = QString::fromLatin1(response.Header("Content-Type"));
    if (response.State() == THttpResponseReader::TState::Broken)
        FAnswer.ErrorText = QString::fromUtf8(response.Problem());
    FAnswer.Outcome = OutcomeOf(response, timedOut);
    if (FAnswer.Outcome == TOutcome::Failed && !certificateProblems.isEmpty()) {
        FAnswer.Outcome = TOutcome::CertificateRejected;
        FAnswer.ErrorText = certificateProblems;
    }
    return std::move(FAnswer);
}

// A whole answer counts even when the end came at the same moment as Escape or the limit.
THttpGet::TOutcome THttpGet::OutcomeOf(const THttpResponseReader& response, bool timedOut) const {
    if (response.Whole())
        return TOutcome::Answered;
    if (FEndedBy != TOutcome::Answered)
        return FEndedBy;
    if (timedOut)
        return TOutcome::TimedOut;
    if (response.Status() == 0 || response.State() == THttpResponseReader::TState::Broken)
        return TOutcome::Failed;
    return TOutcome::CutShort;
}
