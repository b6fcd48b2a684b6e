// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/PortAccess.h"

#include "serial/PortNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <sys/stat.h>

// The device path is resolved through links first, so an open descriptor matches whichever name
// was used to open it. A node that does not exist yields no holders. Non-numeric entries under
// procDir are skipped. A process whose fd folder cannot be read lists no entries and so is not
// counted.
std::vector<TPortHolder> PortHolders(const QString& devicePath, const QString& procDir) {
    std::vector<TPortHolder> holders;
    const QString target = QFileInfo(devicePath).canonicalFilePath();
    if (target.isEmpty())
        return holders;
    const QDir proc(procDir);
    const auto pids = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pidText : pids) {
        bool isPid = false;
        const qint64 pid = pidText.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QDir fds(proc.filePath(pidText + QStringLiteral("/fd")));
        // The fd entries are links to device nodes, sockets and pipes, which Qt lists under
        // System.
        const auto entries = fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot);
        const bool holds = std::any_of(entries.begin(), entries.end(), [&](const QFileInfo& fd) {
            return fd.symLinkTarget() == target;
        });
        if (!holds)
            continue;
        QFile comm(proc.filePath(pidText + QStringLiteral("/comm")));
        // The program name is left empty when comm cannot be read; the pid is still reported.
        QString program = comm.open(QIODevice::ReadOnly)
                              ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                              : QString();
        holders.push_back({program, pid});
    }
    return holders;
}

QString DeviceGroup(const QString& devicePath) {
    struct stat info {};
    // Owner group 0 is not reported, just as a failed stat or an unknown gid is not, and dialout
    // is returned instead. An empty devicePath also ends here.
    if (::stat(QFile::encodeName(devicePath).constData(), &info) == 0 && info.st_gid != 0) {
        if (const group* g = getgrgid(info.st_gid))
            return QString::fromLocal8Bit(g->gr_name);
    }
    return QStringLiteral("dialout");
}

namespace {

// What to do about missing rights: joining the group, with the command.
QString AccessRemedy(const QString& group) {
    // %1 appears twice, and the one arg call fills both: the group name and the group in the
    // usermod command.
    return QStringLiteral("%1 grubuna katılın: sudo usermod -aG %1 $USER, sonra oturumu "
                          "kapatıp yeniden açın")
        .arg(group);
}

// Example: one holder, cat with pid 1234, gives " (cat, süreç 1234)". With no holders the result
// is empty, so the busy message ends without parentheses.
QString HolderText(const std::vector<TPortHolder>& holders) {
    QStringList named;
    for (const TPortHolder& h : holders)
        named << QStringLiteral("%1, süreç %2").arg(h.Program).arg(h.Pid);
    return named.isEmpty() ? QString()
                           : QStringLiteral(" (%1)").arg(named.join(QStringLiteral("; ")));
}

} // namespace

QString OpenFailureLine(const QString& portName, const QString& devicePath, int error,
                        const std::vector<TPortHolder>& holders) {
    const QString head = QStringLiteral("Port açılamadı (%1): ").arg(portName);
    // EWOULDBLOCK is what a flock held by another program gives. Errors not listed fall back to
    // the system's own text.
    switch (error) {
    case EACCES:
    case EPERM:
        return head + QStringLiteral("erişim izni yok. ") + AccessRemedy(DeviceGroup(devicePath));
    case EBUSY:
    case EWOULDBLOCK:
        return head + QStringLiteral("başka bir program kullanıyor") + HolderText(holders);
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return head + QStringLiteral("aygıt yok");
    default:
        return head + SystemErrorText(error);
    }
}

QString DeniedPortsLine(const QStringList& devicePaths, const QString& group) {
    // The paths are joined with ", " in the order given.
    return QStringLiteral("listele: açma izniniz olmayan seri portlar var (%1): erişim izni yok. ")
               .arg(devicePaths.join(QStringLiteral(", "))) +
           AccessRemedy(group);
}
