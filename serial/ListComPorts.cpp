// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/ComPort.h"
#include "serial/PortDiscovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Serial device names: a driver's prefix and the port's number.
const QRegularExpression& SerialNamePattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^(ttyS|ttyUSB|ttyACM|ttyAMA|rfcomm|ttyXRUSB|ttyTHS|ttySAC|ttyO|ttymxc|"
                       "ttyPS|ttyHS|ttyMSM|ttyLP|ttySC|ttyMFD|ttyGS|ttyTCU|ttyAML|ttyRPMSG)"
                       "([0-9]+)$"));
    return pattern;
}

struct TCandidate {
    QString Prefix;
    qulonglong Number = 0;
    QString Name;
};

QString ReadSysText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.read(4096)).trimmed();
}

class TTtyClass {
public:
    explicit TTtyClass(QString dir) : FDir(std::move(dir)) {
        const auto names =
            ReadSysText(FDir + QStringLiteral("/console/active")).split(u' ', Qt::SkipEmptyParts);
        FConsoles = QSet<QString>(names.begin(), names.end());
    }

    // The console, and a ttyS port without a UART behind it (type 0, or unknown), are
    // never opened: opening them disturbs the machine or hangs.
    bool MayOpen(const QString& kernelName) const {
        if (FConsoles.contains(kernelName))
            return false;
        static const QRegularExpression uartPort(QStringLiteral("^ttyS[0-9]+$"));
        if (!uartPort.match(kernelName).hasMatch())
            return true;
        bool ok = false;
        int type = ReadSysText(FDir + u'/' + kernelName + QStringLiteral("/type")).toInt(&ok);
        return ok && type > 0;
    }

private:
    QString FDir;
    QSet<QString> FConsoles;
};

// The names a node goes by: its own, and that of the node a symlink leads to.
QStringList KernelNames(const QFileInfo& entry) {
    QStringList names{entry.fileName()};
    if (entry.isSymLink()) {
        QString target = QFileInfo(entry.canonicalFilePath()).fileName();
        if (!target.isEmpty() && target != names.front())
            names.append(target);
    }
    return names;
}

// Open as the port component does and take the lock; a port someone holds fails.
bool OpensExclusively(const QString& path) {
    int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool free = flock(fd, LOCK_EX | LOCK_NB) == 0 && isatty(fd);
    ::close(fd);
    return free;
}

std::vector<TCandidate> Candidates(const QDir& dir) {
    std::vector<TCandidate> found;
    const auto names = dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        auto match = SerialNamePattern().match(name);
        if (match.hasMatch())
            found.push_back({match.captured(1), match.captured(2).toULongLong(), name});
    }
    // Natural order: grouped by driver name, then by number (ttyUSB2 before ttyUSB10).
    std::sort(found.begin(), found.end(), [](const TCandidate& a, const TCandidate& b) {
        return a.Prefix != b.Prefix ? a.Prefix < b.Prefix : a.Number < b.Number;
    });
    return found;
}

// The candidate nodes, in list order, whose tty (the node's own and, for a link, its target's)
// is one a program may open: never the console, only serial ports with a real UART.
QStringList PortNodes(const QString& devDir, const QString& sysClassTty) {
    const QDir dir(devDir);
    const TTtyClass ttyClass(sysClassTty);
    QStringList nodes;
    for (const TCandidate& candidate : Candidates(dir)) {
        const QFileInfo entry(dir.absoluteFilePath(candidate.Name));
        const QStringList kernelNames = KernelNames(entry);
        if (std::all_of(kernelNames.begin(), kernelNames.end(),
                        [&](const QString& n) { return ttyClass.MayOpen(n); }))
            nodes.append(entry.absoluteFilePath());
    }
    return nodes;
}

} // namespace

void ListComPorts(QStringList* list, const QString& devDir, const QString& sysClassTty) {
    if (!list)
        return;
    for (const QString& node : PortNodes(devDir, sysClassTty))
        if (OpensExclusively(node))
            list->append(node);
}

void ListDeniedComPorts(QStringList* list, const QString& devDir, const QString& sysClassTty,
                        const TAccessProbe& accessError) {
    if (!list)
        return;
    for (const QString& node : PortNodes(devDir, sysClassTty)) {
        const int error = accessError(node);
        if (error == EACCES || error == EPERM)
            list->append(node);
    }
}

int AccessError(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0 ? 0 : errno;
}

void ListComPorts(QStringList* list, const QString& devDir) {
    ListComPorts(list, devDir, QStringLiteral("/sys/class/tty"));
}
