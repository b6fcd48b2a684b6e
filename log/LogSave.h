// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving the receive log: the text the user sees (lines joined with "\n"), as UTF-8, written
// whole to a new file that then replaces the old one, so a failed save leaves no half file.
// A save goes a slice at a time, so a log of a gigabyte does not stop the window; it writes
// the lines there were when it began.

#include "log/LogStore.h"

#include <QSaveFile>
#include <QString>
#include <memory>

class TLogSaveJob {
public:
    TLogSaveJob(const TLogStore& store, const QString& path);

    // Writes about the given number of characters more; false once all is written or
    // writing failed.
    bool Step(qint64 characters);
    // After the last step: whether all was written, and the file to commit (its sync can
    // take long, so it is left to the caller to do where it does not hold up the window).
    bool Ok() const { return FOk; }
    std::unique_ptr<QSaveFile> TakeFile();
    // Drops the new file; the old one stays as it was.
    void Cancel();
    QString Path() const { return FPath; }
    // The store dropped its first lines and then columns of the line now first; false when
    // some of what is still to be written went with them.
    bool FrontDropped(qsizetype lines, qsizetype columns);

private:
    const TLogStore& FStore;
    QString FPath;
    std::unique_ptr<QSaveFile> FFile;
    qsizetype FLines = 0;
    qsizetype FLine = 0;
    qsizetype FColumn = 0;
    bool FOk = true;

    QString FBuffer;
};
