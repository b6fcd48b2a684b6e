// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP request of a row: one GET that carries the row's data as its body, with a time
// limit, a busy cursor while it waits, and Escape to give up on it.

#include "net/HttpGet.h"
#include "platform/Exceptions.h"
#include "window/ExtHost.h"
#include "window/HttpAddress.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace {

// The body as text, in the charset the server names (UTF-8 when it names none we know). A
// body cut at the keep limit may end inside a character, which is left out.
QString DecodeBody(const QByteArray& body, const QString& contentType, bool cut) {
    const auto flags = cut ? QStringDecoder::Flag::Default : QStringDecoder::Flag::Stateless;
    static const QString key = QStringLiteral("charset=");
    const qsizetype at = contentType.indexOf(key, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString charset = contentType.mid(at + key.size()).section(u';', 0, 0).trimmed();
        charset.remove(u'"');
        QStringDecoder decoder(charset.toLatin1().constData(), flags);
        if (decoder.isValid())
            return decoder.decode(body);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, flags);
    return utf8.decode(body);
}

// The time limit as the user reads it: whole seconds, or milliseconds below a second.
QString LimitText(int ms) {
    return ms % 1000 == 0 ? QStringLiteral("%1 sn").arg(ms / 1000)
                          : QStringLiteral("%1 msn").arg(ms);
}

QString ReceivedText(const THttpGet::TAnswer& answer) {
    QString text = QStringLiteral("%1 bayt alındı").arg(answer.Received);
    if (answer.Announced >= 0)
        text += QStringLiteral(", %1 bayt bekleniyordu").arg(answer.Announced);
    return text;
}

// The answer's text for the log; what was not kept is told at its end.
QString AnswerText(const THttpGet::TAnswer& answer) {
    QString text = DecodeBody(answer.Kept, answer.ContentType, answer.LeftOut() > 0);
    if (answer.LeftOut() > 0)
        text += QStringLiteral(" … (%1 bayt daha geldi, gösterilmedi)").arg(answer.LeftOut());
    return text;
}

[[noreturn]] void ThrowFailure(const THttpGet::TAnswer& answer, const QString& url, int limitMs) {
    using O = THttpGet::TOutcome;
    switch (answer.Outcome) {
    case O::Cancelled:
        throw Exception(QStringLiteral("HTTP isteği iptal edildi: %1").arg(url));
    case O::TimedOut:
        throw Exception(answer.Received > 0
                            ? QStringLiteral("HTTP isteği zaman aşımına uğradı (%1, %2): %3")
                                  .arg(LimitText(limitMs), ReceivedText(answer), url)
                            : QStringLiteral("HTTP isteği zaman aşımına uğradı (%1): %2")
                                  .arg(LimitText(limitMs), url));
    case O::CutShort:
        throw Exception(QStringLiteral("HTTP yanıtı yarıda kesildi (%1): %2: %3")
                            .arg(ReceivedText(answer), url, answer.ErrorText));
    case O::CertificateRejected:
        throw Exception(QStringLiteral("HTTPS isteği gönderilmedi: sunucunun sertifikası "
                                       "kabul edilmedi (%1): %2")
                            .arg(answer.ErrorText, url));
    case O::Abandoned:
        throw ESendAbandoned(url);
    case O::Failed:
    case O::Answered:
        break;
    }
    throw Exception(QStringLiteral("HTTP isteği başarısız: %1: %2").arg(url, answer.ErrorText));
}

// While a request waits: the busy cursor, and Escape, wherever it is pressed, gives up on
// the request instead of reaching a control. Closing the window abandons it, so the program
// does not linger for the time limit behind a window that has gone.
class TWaitForRequest : public QObject {
public:
    TWaitForRequest(THttpGet& request, QWidget& window) : FRequest(request), FWindow(window) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        qApp->installEventFilter(this);
    }
    ~TWaitForRequest() override {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    TWaitForRequest(const TWaitForRequest&) = delete;
    TWaitForRequest& operator=(const TWaitForRequest&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            FRequest.Cancel();
            return true;
        }
        if (event->type() == QEvent::Close && watched == &FWindow)
            FRequest.Abandon();
        return QObject::eventFilter(watched, event);
    }

private:
    THttpGet& FRequest;
    QWidget& FWindow;
};

bool IsHttpScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

} // namespace

QString HttpUrlOfAddress(const QString& typed) {
    static const QRegularExpression withScheme(QStringLiteral("^\\s*[A-Za-z][A-Za-z0-9+.-]*://"));
    return withScheme.match(typed).hasMatch() ? typed.trimmed() : QStringLiteral("http://") + typed;
}

QString TForm1::SendHttpRequest(const QString& URL, const QString& Body) {
    // Typed addresses may hold blanks or other characters a URL escapes; only an address
    // of another scheme, one that names no host, or one that cannot be read at all is refused.
    const QUrl url(URL, QUrl::TolerantMode);
    if (url.isValid() && !IsHttpScheme(url))
        throw Exception(QStringLiteral("HTTP isteği gönderilemedi: \"%1://\" desteklenmiyor, "
                                       "adresi http:// ya da https:// ile yazın: %2")
                            .arg(url.scheme(), URL));
    if (!url.isValid() || url.host().isEmpty())
        throw Exception(
            QStringLiteral("HTTP isteği gönderilemedi: geçersiz adres \"%1\"").arg(URL));

    THttpGet request;
    request.TimeoutMs = HttpTimeoutMs;
    THttpGet::TAnswer answer;
    {
        TWaitForRequest wait(request, *this);
        answer = request.Run(url, Body.toUtf8(), "text/xml; charset=utf-8");
    }
    // Any answer of the server counts, whatever its status; no answer, or one that broke
    // off, is an error.
    if (answer.Outcome != THttpGet::TOutcome::Answered)
        ThrowFailure(answer, URL, HttpTimeoutMs);
    emit ExtensionHost->Received(answer.Kept);
    FLogHoldsOtherTransportData = true;
    return AnswerText(answer);
}
