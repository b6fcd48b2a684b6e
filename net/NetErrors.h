// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Socket errors as the terminal's users know them: the Windows Sockets error numbers
// (10061 for a refused connection, 10060 for a time-out, 11001 for an unknown host, ...),
// which is what the "hata:" log line has always shown.

#include <QAbstractSocket>

// The Windows Sockets number of a socket error. sysErrno is the system's error number
// taken when the socket reported the error (0 when unknown); it tells apart the causes that
// the socket layer lumps together (a reset from a graceful close, an unreachable network
// from a timed-out connect). Errors the table does not know keep the system's own number,
// or the socket layer's when the system gave none.
int WinSockErrorCode(QAbstractSocket::SocketError error, int sysErrno);
