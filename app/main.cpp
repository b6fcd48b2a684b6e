// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's entry: command line, settings folder, descriptor limit, working folder, Qt's
// Turkish texts, style, title, main window, event loop.

#include "app/CommandLine.h"
#include "app/ConfigFolder.h"
#include "app/QtTranslations.h"
#include "app/StartOptions.h"
#include "app/Style.h"
#include "net/Descriptors.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Version.h"
#include "window/Unit1.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMetaObject>
#include <cstdio>

namespace {

QStringList Arguments(int argc, char* argv[]) {
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

// The application object is not made yet (it needs a display), so the executable's folder
// comes from the kernel's link.
QString ExecutableDir() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

TConfigFolder ConfigFolderFor(const TCommandLine& line, const QString& exeDir) {
    return ChooseConfigFolder(GatherConfigFacts(line.configDir, exeDir), CanCreateFileIn);
}

// The name in paths has no blank; the title the user reads is set apart from the display
// name, which the window system would append to every window title.
void SetIdentity() {
    QApplication::setApplicationName(QString::fromLatin1(ProgramPathName));
    QApplication::setApplicationVersion(QStringLiteral(TELYOLU_VERSION));
    QApplication::setDesktopFileName(QString::fromLatin1(ProgramPathName));
    SetApplicationTitle(QStringLiteral("Telyolu Test"));
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/telyolu-test.png").arg(size),
                     QSize(size, size));
    return icon;
}

} // namespace

int main(int argc, char* argv[]) {
    const TCommandLine line = ParseCommandLine(Arguments(argc, argv));
    if (!line.error.isEmpty()) {
        Print(stderr, UsageErrorText(line.error));
        return 2;
    }
    if (line.version) {
        Print(stdout, VersionText());
        return 0;
    }
    const QString exeDir = ExecutableDir();
    const TConfigFolder folder = ConfigFolderFor(line, exeDir);
    if (line.help) {
        Print(stdout, HelpText(folder));
        return 0;
    }
    if (QString problem = PrepareConfigFolder(folder); !problem.isEmpty()) {
        Print(stderr,
              QStringLiteral("%1: %2\n").arg(QString::fromLatin1(ProgramPathName), problem));
        // A folder the user named must be there; elsewhere a failed save will say so.
        if (folder.source == TConfigSource::CommandLine ||
            folder.source == TConfigSource::Environment)
            return 1;
    }

    // Before any thread or socket exists: every peer of the TCP server costs a descriptor.
    if (!RaiseDescriptorLimit())
        std::perror("telyolu-test: setrlimit(RLIMIT_NOFILE)");
    SetIdentity();
    TApplication app(argc, argv);
    if (QString missing = InstallQtTranslations(app); !missing.isEmpty())
        Print(stderr,
              QStringLiteral("%1: %2\n").arg(QString::fromLatin1(ProgramPathName), missing));
    if (!QDir::setCurrent(exeDir)) {
        std::fprintf(stderr, "I/O error: cannot change to %s\n", qPrintable(exeDir));
        return 1;
    }
    QApplication::setFont(TForm1::DesignedFont());
    QApplication::setWindowIcon(ProgramIcon());
    ApplyStyle(app);
    TForm1 form(folder.dir);
    SelectStartPort(form, line);
    form.show();
    QMetaObject::invokeMethod(
        &form, [&form, &line] { OpenStartPort(form, line); }, Qt::QueuedConnection);
    return app.exec();
}
