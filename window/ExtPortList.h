// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The port list's extras: the rates above 115200 that USB adapters and UARTs offer, the last
// opened device path selected at start when its node is there, a tool tip of what each
// listed device is, the ports the user may not open mentioned once, and a log line that says
// why a port could not be opened.

#include "serial/PortDiscovery.h"

#include <QObject>
#include <QStringList>

class TExtensionHost;
class TIniFile;

class TPortListExtras : public QObject {
    Q_OBJECT
public:
    explicit TPortListExtras(TExtensionHost& host);

    // Where the system tells what a device is and whether it may be opened (tests give
    // their own).
    QString SerialByIdDir = QStringLiteral("/dev/serial/by-id");
    QString SysClassTty = QStringLiteral("/sys/class/tty");
    TAccessProbe AccessProbe = AccessError;

    static const QStringList FastBauds;

private:
    void SelectLastPort(const TIniFile& ini);
    void PortsListed(const QString& deviceDir);
    void DescribePorts();
    void MentionDeniedPorts(const QString& deviceDir);
    void OpenFailed();

    TExtensionHost& FHost;
    bool FDeniedHintShown = false;
};
