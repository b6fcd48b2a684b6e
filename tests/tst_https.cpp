// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP transport with an address typed with its scheme: "https://" speaks TLS and trusts
// only what the system trusts (a certificate it does not is an error that says why, never a
// retry in plain HTTP), "http://" is plain HTTP, any other scheme is refused in words.

#include "tests/support/RawHttpPeer.h"
#include "tests/support/WindowFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace {

QString Fixture(const QString& name) {
    return QStringLiteral(TELYOLU_FIXTURES "/tls/") + name;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray SecretAnswer = "güvenli yanıt";

// An HTTPS server on 127.0.0.1 with a certificate signed by the fixtures' authority, which no
// system trusts. It answers each whole request with SecretAnswer.
class TTlsHttpPeer : public QTcpServer {
public:
    TTlsHttpPeer() { listen(QHostAddress::LocalHost); }
    QString Url(const QString& path) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    QByteArray Request; // as it came, decrypted

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* s = new QSslSocket(this);
        s->setSocketDescriptor(descriptor);
        s->setLocalCertificate(
            QSslCertificate::fromPath(Fixture(QStringLiteral("server.pem"))).value(0));
        s->setPrivateKey(QSslKey(FileBytes(Fixture(QStringLiteral("server.key"))), QSsl::Rsa));
        connect(s, &QSslSocket::readyRead, this, [this, s] {
            Request += s->readAll();
            if (Request.contains("\r\n\r\n") && Request.endsWith("\r\n"))
                s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n"
                         "Content-Length: " +
                         QByteArray::number(SecretAnswer.size()) + "\r\n\r\n" + SecretAnswer);
        });
        s->startServerEncryption();
    }
};

// A plain server that answers whatever comes with an HTTP answer, and keeps what came.
class TPlainPeer : public QTcpServer {
public:
    TPlainPeer() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    Received += s->readAll();
                    s->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nplain");
                });
        });
    }
    QByteArray Received;
};

// The fixtures' authority trusted as the system's own, for the life of the object.
class TTrustTheFixtureAuthority {
public:
    TTrustTheFixtureAuthority() : FSaved(QSslConfiguration::defaultConfiguration()) {
        QSslConfiguration trusting = FSaved;
        trusting.addCaCertificates(QSslCertificate::fromPath(Fixture(QStringLiteral("ca.pem"))));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TTrustTheFixtureAuthority() { QSslConfiguration::setDefaultConfiguration(FSaved); }

private:
    QSslConfiguration FSaved;
};

// The window with "HttpRequest" on; a send types the address and presses "Gönder".
class THttpWindow {
public:
    THttpWindow() { W->findChild<QCheckBox*>(QStringLiteral("CheckBoxHttpRequest"))->click(); }

    void Send(const QString& address, const QString& data = QStringLiteral("istek")) {
        Type(QStringLiteral("EditIP"), address);
        Type(QStringLiteral("EditXData"), data);
        W->findChild<QPushButton*>(QStringLiteral("ButtonXGonder"))->click();
    }
    bool LogShows(const QString& text) const { return W.LogLines().join(u'\n').contains(text); }

    TWindowFixture W;

private:
    void Type(const QString& name, const QString& text) {
        auto* edit = W->findChild<QLineEdit*>(name);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
};

} // namespace

class TestHttps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        if (!QSslSocket::supportsSsl())
            QFAIL("Qt has no TLS back end here");
    }

    void httpsAddressIsAskedOverTls() {
        TTrustTheFixtureAuthority trust;
        TTlsHttpPeer peer;
        THttpWindow w;
        w.Send(peer.Url(QStringLiteral("/yol")), QStringLiteral("gizli"));
        QCOMPARE(w.W.Dialogs.Errors, QStringList());
        QVERIFY(w.LogShows(QString::fromUtf8(SecretAnswer)));
        QVERIFY2(peer.Request.startsWith("GET /yol HTTP/1.1\r\n"), peer.Request.constData());
        QVERIFY(peer.Request.endsWith("\r\n\r\ngizli\r\n"));
    }

    void untrustedCertificateIsAnErrorThatSaysWhy() {
        TTlsHttpPeer peer;
        THttpWindow w;
        const QString url = peer.Url(QStringLiteral("/"));
        w.Send(url);
        QCOMPARE(w.W.Dialogs.Errors.size(), 1);
        const QRegularExpression expected(
            QStringLiteral("^HTTPS isteği gönderilmedi: sunucunun sertifikası kabul edilmedi "
                           "\\((.+)\\): ") +
            QRegularExpression::escape(url) + u'$');
        QVERIFY2(expected.match(w.W.Dialogs.Errors.value(0)).hasMatch(),
                 qPrintable(w.W.Dialogs.Errors.value(0)));
        QCOMPARE(peer.Request, QByteArray());
        QVERIFY(!w.LogShows(QString::fromUtf8(SecretAnswer)));
    }

    // A server that speaks no TLS gets a handshake, never the request in plain text.
    void httpsToAPlainServerDoesNotFallBack() {
        TPlainPeer peer;
        THttpWindow w;
        w.Send(QStringLiteral("https://127.0.0.1:%1/").arg(peer.serverPort()));
        QCOMPARE(w.W.Dialogs.Errors.size(), 1);
        QVERIFY2(w.W.Dialogs.Errors.value(0).startsWith(QStringLiteral("HTTP isteği başarısız")),
                 qPrintable(w.W.Dialogs.Errors.value(0)));
        QVERIFY(!peer.Received.isEmpty());
        QVERIFY(!peer.Received.contains("GET "));
        QVERIFY(!w.LogShows(QStringLiteral("plain")));
    }

    void httpAddressTypedWithItsScheme() {
        TRawHttpPeer peer;
        const QByteArray answer = "açık";
        peer.Respond = [&](QTcpSocket& s) {
            s.write(TRawHttpPeer::Head(200, "Content-Length: " + QByteArray::number(answer.size()) +
                                                "\r\n") +
                    answer);
        };
        THttpWindow w;
        w.Send(QStringLiteral("http://127.0.0.1:%1/").arg(peer.Port()));
        QCOMPARE(w.W.Dialogs.Errors, QStringList());
        QVERIFY(w.LogShows(QStringLiteral("açık")));
    }

    void otherSchemeIsRefusedInWords_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("ftp") << "ftp://127.0.0.1/dosya"
                             << "ftp";
        QTest::newRow("file") << "file:///etc/hostname"
                              << "file";
    }
    void otherSchemeIsRefusedInWords() {
        QFETCH(QString, address);
        QFETCH(QString, scheme);
        THttpWindow w;
        w.Send(address);
        QCOMPARE(w.W.Dialogs.Errors.size(), 1);
        QVERIFY2(w.W.Dialogs.Errors.value(0).contains(
                     QStringLiteral("\"%1://\" desteklenmiyor").arg(scheme)),
                 qPrintable(w.W.Dialogs.Errors.value(0)));
    }
};

QTEST_MAIN(TestHttps)
#include "tst_https.moc"
