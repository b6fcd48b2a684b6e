#pragma once
// Saving the receive log: the text the user sees (lines joined with "\n"), as UTF-8, written
// whole to a new file that then replaces the old one, so a failed save leaves no half file.

#include "log/LogStore.h"

#include <QString>

// True when saved; otherwise the reason, in the system's words, in error.
bool SaveLogText(const TLogStore& store, const QString& path, QString* error);
