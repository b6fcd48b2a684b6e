// SPDX-License-Identifier: GPL-3.0-or-later
// One table from the socket layer's errors (and the system's errno where the socket layer
// lumps causes together) to the Windows Sockets numbers.

#include "net/NetErrors.h"

#include <cerrno>

namespace {

using SE = QAbstractSocket::SocketError;

// Stands for "any" in the table's error column; errno 0 stands for "any" in its own.
constexpr SE kAnyError = SE(-2);

struct TErrorRow {
    SE error;
    int sysErrno;
    int winsock;
};

// Rows that name both columns win over rows that name one; among those, a row that names
// the socket error wins over one that names only errno.
constexpr TErrorRow kErrorTable[] = {
    // A reset reaches the socket layer as a closed connection; errno tells it from a
    // graceful close.
    {SE::RemoteHostClosedError, ECONNRESET, 10054},  // WSAECONNRESET
    {SE::RemoteHostClosedError, 0, 10101},           // WSAEDISCON
    {SE::ConnectionRefusedError, 0, 10061},          // WSAECONNREFUSED
    {SE::HostNotFoundError, 0, 11001},               // WSAHOST_NOT_FOUND
    {SE::SocketTimeoutError, 0, 10060},              // WSAETIMEDOUT
    {SE::AddressInUseError, 0, 10048},               // WSAEADDRINUSE
    {SE::SocketAddressNotAvailableError, 0, 10049},  // WSAEADDRNOTAVAIL
    {SE::SocketAccessError, 0, 10013},               // WSAEACCES
    {SE::DatagramTooLargeError, 0, 10040},           // WSAEMSGSIZE
    {SE::SocketResourceError, 0, 10055},             // WSAENOBUFS
    {SE::UnsupportedSocketOperationError, 0, 10045}, // WSAEOPNOTSUPP
    // The network error of the socket layer covers these; errno decides.
    {kAnyError, ECONNREFUSED, 10061},
    {kAnyError, ETIMEDOUT, 10060},
    {kAnyError, ECONNRESET, 10054},
    {kAnyError, ECONNABORTED, 10053},
    {kAnyError, ENETUNREACH, 10051},
    {kAnyError, ENETDOWN, 10050},
    {kAnyError, ENETRESET, 10052},
    {kAnyError, EHOSTUNREACH, 10065},
    {kAnyError, EHOSTDOWN, 10064},
    {kAnyError, EADDRINUSE, 10048},
    {kAnyError, EADDRNOTAVAIL, 10049},
    {kAnyError, EACCES, 10013},
    {kAnyError, EMSGSIZE, 10040},
    {kAnyError, ENOBUFS, 10055},
    {kAnyError, EMFILE, 10024},
    {kAnyError, ENOTCONN, 10057},
    {kAnyError, EISCONN, 10056},
    {kAnyError, ESHUTDOWN, 10058},
    {kAnyError, EAFNOSUPPORT, 10047},
    {kAnyError, EPROTONOSUPPORT, 10043},
    {kAnyError, EOPNOTSUPP, 10045},
    {kAnyError, EINVAL, 10022},
    {kAnyError, EBADF, 10009},
    {kAnyError, ENOTSOCK, 10038},
};

const TErrorRow* FindRow(SE error, int sysErrno) {
    for (const TErrorRow& row : kErrorTable)
        if (row.error == error && row.sysErrno != 0 && row.sysErrno == sysErrno)
            return &row;
    for (const TErrorRow& row : kErrorTable)
        if (row.error == error && row.sysErrno == 0)
            return &row;
    for (const TErrorRow& row : kErrorTable)
        if (row.error == kAnyError && sysErrno != 0 && row.sysErrno == sysErrno)
            return &row;
    return nullptr;
}

} // namespace

int WinSockErrorCode(QAbstractSocket::SocketError error, int sysErrno) {
    if (const TErrorRow* row = FindRow(error, sysErrno))
        return row->winsock;
    return sysErrno != 0 ? sysErrno : int(error);
}
