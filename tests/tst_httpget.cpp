// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP GET on its own: the body read as it comes with only its front kept, answers
// whatever their status, bodies that break off, endless bodies, cancelling and no answer.

#include "net/HttpGet.h"
#include "net/HttpResponse.h"
#include "tests/support/RawHttpPeer.h"

#include <QTest>

namespace {

using TOutcome = THttpGet::TOutcome;

// The number of body bytes each Get keeps. Tests compare Kept with body.left(kKeep) and LeftOut
// with size - kKeep, so a 300000-byte body keeps 1000 bytes and leaves out 299000.
constexpr qint64 kKeep = 1000;

// Byte i is 'a' + i % 26, so index 27 is 'b'. A repeating pattern makes a Kept taken from the
// wrong offset fail QCOMPARE, where a uniform fill would hide it.
QByteArray Body(qsizetype size) {
    QByteArray body(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        body[i] = char('a' + i % 26);
    return body;
}

// Runs one request against the peer with the shared keep limit. The timeout defaults to 5000 ms;
// only endlessBodyEndsAtTheTimeLimit lowers it, to 500.
THttpGet::TAnswer Get(TRawHttpPeer& peer, int timeoutMs = 5000) {
    THttpGet get;
    get.KeepLimit = kKeep;
    get.TimeoutMs = timeoutMs;
    return get.Run(QUrl(peer.Url()), "istek", "text/xml; charset=utf-8");
}

} // namespace

class TestHttpGet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readerFramings_data();
    void readerFramings();
    void answerKeepsItsFrontAndCountsTheRest_data();
    void answerKeepsItsFrontAndCountsTheRest();
    void bodyThatBreaksOffIsCutShort_data();
    void bodyThatBreaksOffIsCutShort();
    void endlessBodyEndsAtTheTimeLimit();
    void cancelEndsTheWait();
    void noServerFails();
};

// The reader on its own: each response fed whole and a byte at a time gives the same.
void TestHttpGet::readerFramings_data() {
    using S = THttpResponseReader::TState;
    // Each row gives the raw bytes, whether Closed() follows them, the expected final reader state
    // as an int, and every delivered piece joined in order.
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<bool>("closed"); // the connection closes after the bytes
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    // Five bytes are announced, so "XYZ" after them is never delivered and the reader is Done
    // without a close.
    QTest::newRow("announced length, bytes after it ignored")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloXYZ") << false
        << int(S::Done) << QByteArray("hello");
    // Nine bytes are announced but only five arrive before the close. The state stays Body rather
    // than Done, and the five delivered bytes still count.
    QTest::newRow("announced length, closed early")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello") << true << int(S::Body)
        << QByteArray("hello");
    // Chunk sizes are hex: "5" is 5 bytes and "A" is 10, the length of ", world!!!". The ";x=1"
    // extension and the trailer after the zero chunk are skipped. The header name and value match
    // whatever their letter case.
    QTest::newRow("chunks with an extension and a trailer")
        << QByteArray("HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n"
                      "5;x=1\r\nhello\r\nA\r\n, world!!!\r\n0\r\nX-Son: 1\r\n\r\n")
        << false << int(S::Done) << QByteArray("hello, world!!!");
    // The close comes before the zero-size chunk, so the body is incomplete and the state stays
    // Body.
    QTest::newRow("chunks, closed before the last")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n") << true
        << int(S::Body) << QByteArray("hello");
    // With neither a length nor chunking, the body runs to the close, and Closed() is what makes
    // it Done.
    QTest::newRow("up to the close") << QByteArray("HTTP/1.0 200 OK\r\n\r\nhello") << true
                                     << int(S::Done) << QByteArray("hello");
    // The 100 Continue answer is passed over without delivering anything. The 404 answer that
    // follows is framed by its own Content-Length.
    QTest::newRow("interim answer first, bare LF line ends")
        << QByteArray("HTTP/1.1 100 Continue\n\nHTTP/1.1 404 NF\nContent-Length: 2\n\nno") << false
        << int(S::Done) << QByteArray("no");
    // A 204 ends at its head, Done with an empty body and no close needed.
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false
                                << int(S::Done) << QByteArray();
    // A first line that is no HTTP status line gives Broken with nothing delivered.
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << false << int(S::Broken)
                              << QByteArray();
    // The head's line ends decide only where the head stops. The 12 announced bytes then include
    // the CR LF CR LF inside the body.
    QTest::newRow("bare LF head, CR LF CR LF inside the body")
        << QByteArray("HTTP/1.1 200 OK\nContent-Length: 12\n\nab\r\n\r\ncdefgh") << false
        << int(S::Done) << QByteArray("ab\r\n\r\ncdefgh");
    // Here the head uses CR LF, and a blank bare-LF line later is body data within the 6 announced
    // bytes.
    QTest::newRow("CR LF head, a blank bare-LF line inside the body")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nab\n\ncd") << false
        << int(S::Done) << QByteArray("ab\n\ncd");
    const QByteArray chunked("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    // Blanks and a tab between the size and its ';' are accepted.
    QTest::newRow("chunk size with blanks before its extension")
        << chunked + "5 \t;x\r\nhello\r\n0\r\n\r\n"
        << false << int(S::Done) << QByteArray("hello");
    // Every one of these size texts is refused with nothing delivered. They cover non-hex text, a
    // 0x prefix, a sign, a leading blank, trailing junk and an empty size. The last is 2^64,
    // beyond any 64-bit integer.
    for (const char* size : {"zz", "0x5", "+5", "-0", " 5", "5x", "", "10000000000000000"})
        QTest::addRow("chunk size \"%s\"", size) << chunked + size + "\r\nhello\r\n0\r\n\r\n"
                                                 << false << int(S::Broken) << QByteArray();
}

void TestHttpGet::readerFramings() {
    QFETCH(QByteArray, response);
    QFETCH(bool, closed);
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    // The first pass feeds the response whole and the second one byte per Feed, so both must reach
    // the same state and body. The qMin keeps the last slice inside the array.
    for (const qsizetype step : {response.size(), qsizetype(1)}) {
        THttpResponseReader reader;
        QByteArray got;
        for (qsizetype at = 0; at < response.size(); at += step)
            reader.Feed(QByteArrayView(response).sliced(at, qMin(step, response.size() - at)),
                        [&](QByteArrayView piece) { got.append(piece); });
        // Closed is only signalled for rows whose connection ends after the bytes.
        if (closed)
            reader.Closed();
        QCOMPARE(int(reader.State()), state);
        QCOMPARE(got, body);
    }
}

// Lengths announced, chunked, or up to the close; an error status is an answer all the same.
void TestHttpGet::answerKeepsItsFrontAndCountsTheRest_data() {
    // The 300000 and 3000 sizes exceed kKeep and the 10 and 0 do not. The 404 and 500 rows must
    // still come back Answered.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("framing");
    QTest::addColumn<int>("size");
    QTest::newRow("length, over the limit") << 200 << "length" << 300000;
    QTest::newRow("length, under the limit") << 200 << "length" << 10;
    QTest::newRow("chunked, over the limit") << 200 << "chunked" << 300000;
    QTest::newRow("to the close, over the limit") << 200 << "close" << 300000;
    QTest::newRow("404, over the limit") << 404 << "length" << 3000;
    QTest::newRow("500, empty") << 500 << "length" << 0;
}

void TestHttpGet::answerKeepsItsFrontAndCountsTheRest() {
    QFETCH(int, status);
    QFETCH(QString, framing);
    QFETCH(int, size);
    const QByteArray body = Body(size);
    TRawHttpPeer peer;
    peer.Respond = [&](QTcpSocket& s) {
        if (framing == u"length") {
            s.write(TRawHttpPeer::Head(
                status, "Content-Length: " + QByteArray::number(body.size()) + "\r\n"));
            s.write(body);
        } else if (framing == u"chunked") {
            s.write(TRawHttpPeer::Head(status, "Transfer-Encoding: chunked\r\n"));
            // The body goes out as 7000-byte chunks, so 300000 bytes make 42 full chunks and a
            // last one of 6000, then the zero chunk.
            for (qsizetype at = 0; at < body.size(); at += 7000)
                s.write(TRawHttpPeer::Chunk(body.mid(at, 7000)));
            s.write("0\r\n\r\n");
        } else {
            // This framing has no length: Connection: close and the disconnect are all that end
            // the body.
            s.write(TRawHttpPeer::Head(status, "Connection: close\r\n") + body);
            s.disconnectFromHost();
        }
    };
    const THttpGet::TAnswer answer = Get(peer);
    QCOMPARE(answer.Outcome, TOutcome::Answered);
    // Received counts every body byte that arrived, not just the kept front.
    QCOMPARE(answer.Received, qint64(size));
    QCOMPARE(answer.Kept, body.left(kKeep));
    // LeftOut never goes below zero: a 10-byte body gives max(0, 10 - 1000) = 0.
    QCOMPARE(answer.LeftOut(), qMax<qint64>(0, size - kKeep));
}

void TestHttpGet::bodyThatBreaksOffIsCutShort_data() {
    QTest::addColumn<bool>("chunked");
    QTest::newRow("announced length") << false;
    QTest::newRow("chunked") << true;
}

void TestHttpGet::bodyThatBreaksOffIsCutShort() {
    QFETCH(bool, chunked);
    TRawHttpPeer peer;
    // Only 50 bytes of the body are sent before disconnecting: 50 of the 100 announced, or one
    // 50-byte chunk without the zero chunk.
    peer.Respond = [&](QTcpSocket& s) {
        if (chunked)
            s.write(TRawHttpPeer::Head(200, "Transfer-Encoding: chunked\r\n") +
                    TRawHttpPeer::Chunk(Body(50)));
        else
            s.write(TRawHttpPeer::Head(200, "Content-Length: 100\r\n") + Body(50));
        s.disconnectFromHost();
    };
    const THttpGet::TAnswer answer = Get(peer);
    QCOMPARE(answer.Outcome, TOutcome::CutShort);
    QCOMPARE(answer.Received, 50);
    // The announced length comes from Content-Length; a chunked answer has none, which shows as
    // -1.
    QCOMPARE(answer.Announced, chunked ? -1 : 100);
    QVERIFY(!answer.ErrorText.isEmpty());
}

// A server that never ends its body holds nothing beyond the kept front.
void TestHttpGet::endlessBodyEndsAtTheTimeLimit() {
    TRawHttpPeer peer;
    peer.Respond = [](QTcpSocket& s) { TRawHttpPeer::StreamForEver(s, Body(64 * 1024)); };
    // The peer's body never ends, so only the 500 ms limit can stop Run.
    const THttpGet::TAnswer answer = Get(peer, 500);
    QCOMPARE(answer.Outcome, TOutcome::TimedOut);
    // More than 10000 bytes must have arrived, so reading went on well past the front while Kept
    // stayed exactly 1000.
    QVERIFY2(answer.Received > 10 * kKeep, qPrintable(QString::number(answer.Received)));
    QCOMPARE(answer.Kept.size(), kKeep);
}

void TestHttpGet::cancelEndsTheWait() {
    TRawHttpPeer peer;
    THttpGet get;
    peer.Respond = [&](QTcpSocket& s) {
        s.write(TRawHttpPeer::Head(200, "Content-Length: 100\r\n") + Body(10));
        // The zero-delay timer on get fires from the event loop while Run is still waiting, after
        // the head and 10 of the 100 announced bytes were written.
        QTimer::singleShot(0, &get, [&] { get.Cancel(); });
    };
    const THttpGet::TAnswer answer = get.Run(QUrl(peer.Url()), {}, "text/plain");
    QCOMPARE(answer.Outcome, TOutcome::Cancelled);
    // A Cancel after Run has returned must do nothing.
    get.Cancel(); // none runs: nothing happens
}

void TestHttpGet::noServerFails() {
    quint16 port;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    THttpGet get;
    const THttpGet::TAnswer answer =
        get.Run(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), {}, "text/plain");
    QCOMPARE(answer.Outcome, TOutcome::Failed);
    QVERIFY(answer.ErrorText.contains(QStringLiteral("refused")));
}

QTEST_GUILESS_MAIN(TestHttpGet)
#include "tst_httpget.moc"
