// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP response reader against its own promises, whatever the server sends: the same
// result however the bytes are split into reads, never more than the keep limit kept, a body
// whose end was announced (a length or chunks) is not whole when the connection closes early,
// and a whole body with an announced length has exactly that length.
//
// The input: a byte for the keep limit, a byte for how many read sizes follow, those sizes
// (each 1 to 64, used in turn), then the bytes of the response.

#include "FuzzSupport.h"
#include "net/HttpResponse.h"

#include <vector>

namespace {

struct TResult {
    THttpResponseReader::TState State = THttpResponseReader::TState::Head;
    int Status = 0;
    qint64 Announced = -1;
    QByteArray Body;
    QByteArray Problem;
};

bool Framed(const THttpResponseReader& reader) {
    return reader.Announced() >= 0 ||
           reader.Header("Transfer-Encoding").toLower().contains("chunked");
}

// A close now, on a copy: a framed body that has not ended is not whole by it.
void CheckCloseInsideTheBody(const THttpResponseReader& reader) {
    if (reader.State() != THttpResponseReader::TState::Body || !Framed(reader))
        return;
    THttpResponseReader closed = reader;
    closed.Closed();
    FUZZ_CHECK(!closed.Whole());
}

TResult Read(const QByteArray& response, const std::vector<qsizetype>& sizes, qint64 keepLimit) {
    THttpResponseReader reader;
    THttpBodyFront front(keepLimit);
    QByteArray body;
    const auto sink = [&](QByteArrayView piece) {
        body.append(piece);
        front.Take(piece);
    };
    size_t next = 0;
    for (qsizetype at = 0; at < response.size();) {
        const qsizetype size = std::min(sizes[next++ % sizes.size()], response.size() - at);
        reader.Feed(QByteArrayView(response).sliced(at, size), sink);
        at += size;
        CheckCloseInsideTheBody(reader);
    }
    reader.Closed();

    FUZZ_CHECK(front.Kept().size() <= keepLimit);
    FUZZ_CHECK_EQUAL(front.Kept(), body.left(qsizetype(keepLimit)));
    FUZZ_CHECK_EQUAL(front.Received(), qint64(body.size()));
    if (reader.Whole() && reader.Announced() >= 0)
        FUZZ_CHECK_EQUAL(qint64(body.size()), reader.Announced());
    if (!reader.Whole() && reader.Announced() >= 0)
        FUZZ_CHECK(body.size() < reader.Announced());
    return {reader.State(), reader.Status(), reader.Announced(), body, reader.Problem()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const qint64 keepLimit = data.ConsumeIntegral<uint8_t>();
    std::vector<qsizetype> sizes(data.ConsumeIntegralInRange<size_t>(1, 8));
    for (qsizetype& s : sizes)
        s = data.ConsumeIntegralInRange<qsizetype>(1, 64);
    const std::string rest = data.ConsumeRemainingBytesAsString();
    const QByteArray response(rest.data(), qsizetype(rest.size()));

    const TResult whole = Read(response, {std::max<qsizetype>(1, response.size())}, keepLimit);
    const TResult split = Read(response, sizes, keepLimit);
    FUZZ_CHECK_EQUAL(int(split.State), int(whole.State));
    FUZZ_CHECK_EQUAL(split.Status, whole.Status);
    FUZZ_CHECK_EQUAL(split.Announced, whole.Announced);
    FUZZ_CHECK_EQUAL(split.Body, whole.Body);
    FUZZ_CHECK_EQUAL(split.Problem, whole.Problem);
    return 0;
}
