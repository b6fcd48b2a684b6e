// One synchronous HTTP GET that carries a body, with a time limit, so a dead server cannot
// freeze the window for ever.

#include "platform/Exceptions.h"
#include "window/Extensions.h"
#include "window/Unit1.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

namespace {

// The body as text, in the charset the server names (UTF-8 when it names none we know).
QString DecodeBody(const QByteArray& body, const QString& contentType) {
    static const QString key = QStringLiteral("charset=");
    qsizetype at = contentType.indexOf(key, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString charset = contentType.mid(at + key.size()).section(u';', 0, 0).trimmed();
        charset.remove(u'"');
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

// The time limit as the user reads it: whole seconds, or milliseconds below a second.
QString LimitText(int ms) {
    return ms % 1000 == 0 ? QStringLiteral("%1 sn").arg(ms / 1000)
                          : QStringLiteral("%1 msn").arg(ms);
}

} // namespace

QString TForm1::SendHttpRequest(const QString& URL, const QString& Body) {
    // Typed addresses may hold blanks or other characters a URL escapes; only an address
    // that names no host, or cannot be read at all, is refused.
    QUrl url(URL, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        throw Exception(
            QStringLiteral("HTTP isteği gönderilemedi: geçersiz adres \"%1\"").arg(URL));

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("text/xml; charset=utf-8"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager.sendCustomRequest(request, "GET", Body.toUtf8());

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
        loop.quit();
    });
    limit.start(HttpTimeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (timedOut)
        throw Exception(QStringLiteral("HTTP isteği zaman aşımına uğradı (%1): %2")
                            .arg(LimitText(HttpTimeoutMs), URL));
    // Any answer of the server counts, whatever its status; only no answer is an error.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        throw Exception(
            QStringLiteral("HTTP isteği başarısız: %1: %2").arg(URL, reply->errorString()));
    const QByteArray body = reply->readAll();
    Extensions->Received(body);
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    return DecodeBody(body, contentType);
}
