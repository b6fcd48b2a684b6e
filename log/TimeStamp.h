// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wall-clock time that opens a log line when "Zaman" is on, shared by every writer of
// the log so received data, sends and the tools' own lines read alike.

#include <QString>

// "HH:MM:SS.mmm " with its trailing blank.
QString LogTimeStamp();
