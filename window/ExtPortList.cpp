// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtPortList.h"

#include "platform/IniFile.h"
#include "serial/SerialDeviceInfo.h"
#include "serial/ComPort.h"
#include "serial/PortAccess.h"
#include "serial/PortNames.h"
#include "window/ExtHost.h"

#include <QComboBox>
#include <QFileInfo>
#include <cerrno>

// At construction these are appended after the entries the baud list already holds.
const QStringList TPortListExtras::FastBauds = {
    QStringLiteral("230400"),  QStringLiteral("460800"),  QStringLiteral("500000"),
    QStringLiteral("576000"),  QStringLiteral("921600"),  QStringLiteral("1000000"),
    QStringLiteral("1500000"), QStringLiteral("2000000"), QStringLiteral("3000000"),
    QStringLiteral("4000000")};

TPortListExtras::TPortListExtras(TExtensionHost& host) : QObject(&host), FHost(host) {
    setObjectName(QStringLiteral("PortListExtras"));
    host.BaudList()->addItems(FastBauds);
    // The last port is selected after settings load, since only then is the stored name known.
    connect(&host, &TExtensionHost::SettingsLoaded, this, &TPortListExtras::SelectLastPort);
    connect(&host, &TExtensionHost::PortsListed, this, &TPortListExtras::PortsListed);
    connect(&host, &TExtensionHost::SerialPortOpenFailed, this, &TPortListExtras::OpenFailed);
}

// The designed load selects a stored COM name from the list; a stored device path is put
// in the list and selected the same way, when its node is there.
void TPortListExtras::SelectLastPort(const TIniFile& ini) {
    QComboBox* list = FHost.PortList();
    // An index already chosen means the stored name matched a listed port, so there is nothing to
    // add.
    if (list->currentIndex() >= 0)
        return;
    const QString stored =
        ini.ReadString(QStringLiteral("Genel"), QStringLiteral("Telyolu"), QString());
    // Only absolute paths whose node exists are accepted. For example, "COM3" or a vanished
    // "/dev/ttyUSB0" leaves the list unselected.
    if (!stored.startsWith(u'/') || !QFileInfo::exists(stored))
        return;
    list->addItem(stored);
    list->setCurrentIndex(list->count() - 1);
}

void TPortListExtras::PortsListed(const QString& deviceDir) {
    DescribePorts();
    MentionDeniedPorts(deviceDir);
}

void TPortListExtras::DescribePorts() {
    QComboBox* list = FHost.PortList();
    for (int i = 0; i < list->count(); ++i) {
        const QString path = list->itemText(i);
        // A port whose description comes out empty gets no tooltip, and any earlier tip stays.
        const QString tip = DeviceDescription(UsbIdentity(path), ByIdNames(path, SerialByIdDir));
        if (!tip.isEmpty())
            list->setItemData(i, tip, Qt::ToolTipRole);
    }
}

void TPortListExtras::MentionDeniedPorts(const QString& deviceDir) {
    // The hint appears at most once for the life of this object, however often ports are listed.
    if (FDeniedHintShown)
        return;
    QStringList denied;
    ListDeniedComPorts(&denied, deviceDir, SysClassTty, AccessProbe);
    if (denied.isEmpty())
        return;
    FDeniedHintShown = true;
    // The first denied port's group stands for the whole list in the hint.
    FHost.AddLogLine(DeniedPortsLine(denied, DeviceGroup(denied.front())));
}

void TPortListExtras::OpenFailed() {
    const TComPort* port = FHost.SerialPort();
    const QString path = QString::fromLocal8Bit(PortDevicePath(port->Port()));
    const int error = port->LastOpenError();
    std::vector<TPortHolder> holders;
    // The holders of the port are searched only for busy or would-block errors. Any other error is
    // logged with an empty holder list.
    if (error == EBUSY || error == EWOULDBLOCK)
        holders = PortHolders(path);
    FHost.AddLogLine(OpenFailureLine(port->Port(), path, error, holders));
}
