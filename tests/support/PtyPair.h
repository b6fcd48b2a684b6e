// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pty pair standing in for a serial line: the program opens SlavePath() as its port, the
// test plays the device on the master side.

#include <QByteArray>
#include <QString>
#include <chrono>

class TPtyPair {
public:
    TPtyPair();
    ~TPtyPair();
    TPtyPair(const TPtyPair&) = delete;
    TPtyPair& operator=(const TPtyPair&) = delete;

    bool IsValid() const { return FMaster >= 0; }
    const QString& SlavePath() const { return FSlavePath; }
    int MasterFd() const { return FMaster; }

    // Writes all bytes to the master (the device sends).
    bool Write(const QByteArray& bytes);
    // Reads from the master until count bytes came or the time is up (what the device got).
    QByteArray Read(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Reads what is there within the time, at most max bytes.
    QByteArray ReadAvailable(std::chrono::milliseconds timeout = std::chrono::milliseconds(50));
    // Closes the master: the slave hangs up, as an unplugged adapter does.
    void CloseMaster();

private:
    int FMaster = -1;
    int FSlaveKeeper = -1; // keeps the slave alive until the program opens it
    QString FSlavePath;
};
