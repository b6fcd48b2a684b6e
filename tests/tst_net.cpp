// SPDX-License-Identifier: GPL-3.0-or-later
// The socket layer's own logic, without a window: error numbers and port text.

#include "net/NetComponents.h"
#include "net/NetErrors.h"
#include "platform/Exceptions.h"

#include <QHostAddress>
#include <QTest>
#include <cerrno>

class TestNet : public QObject {
    Q_OBJECT
private slots:
    void errorNumbers_data();
    void errorNumbers();
    void portNumbers_data();
    void portNumbers();
    void portTextThatIsNoNumberThrows();
    void mappedIPv4IsShownDotted();
};

void TestNet::errorNumbers_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("sysErrno");
    QTest::addColumn<int>("expected");
    using SE = QAbstractSocket::SocketError;
    QTest::newRow("refused") << int(SE::ConnectionRefusedError) << 0 << 10061;
    QTest::newRow("refused, stale errno") << int(SE::ConnectionRefusedError) << EAGAIN << 10061;
    QTest::newRow("host not found") << int(SE::HostNotFoundError) << 0 << 11001;
    QTest::newRow("timed out") << int(SE::SocketTimeoutError) << 0 << 10060;
    QTest::newRow("connect timed out") << int(SE::NetworkError) << ETIMEDOUT << 10060;
    QTest::newRow("reset") << int(SE::RemoteHostClosedError) << ECONNRESET << 10054;
    QTest::newRow("network unreachable") << int(SE::NetworkError) << ENETUNREACH << 10051;
    QTest::newRow("host unreachable") << int(SE::NetworkError) << EHOSTUNREACH << 10065;
    QTest::newRow("network down") << int(SE::NetworkError) << ENETDOWN << 10050;
    QTest::newRow("address in use") << int(SE::AddressInUseError) << 0 << 10048;
    QTest::newRow("unknown keeps errno") << int(SE::UnknownSocketError) << 71 << 71;
    QTest::newRow("unknown without errno") << int(SE::UnknownSocketError) << 0 << -1;
}

void TestNet::errorNumbers() {
    QFETCH(int, error);
    QFETCH(int, sysErrno);
    QFETCH(int, expected);
    QCOMPARE(WinSockErrorCode(QAbstractSocket::SocketError(error), sysErrno), expected);
}

void TestNet::portNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << "5000" << 5000;
    QTest::newRow("above 65535 keeps the low 16 bits") << "70000" << 4464;
    QTest::newRow("zero") << "0" << 0;
}

void TestNet::portNumbers() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(int(PortNumber(text)), expected);
}

void TestNet::portTextThatIsNoNumberThrows() {
    QVERIFY_THROWS_EXCEPTION(EConvertError, PortNumber(QStringLiteral("abc")));
}

void TestNet::mappedIPv4IsShownDotted() {
    QCOMPARE(DottedAddress(QHostAddress(QStringLiteral("::ffff:192.0.2.7"))),
             QStringLiteral("192.0.2.7"));
    QCOMPARE(DottedAddress(QHostAddress(QStringLiteral("::1"))), QStringLiteral("::1"));
}

QTEST_GUILESS_MAIN(TestNet)
#include "tst_net.moc"
