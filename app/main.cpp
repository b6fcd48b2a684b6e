// The terminal's entry: working folder, style, title, main window, event loop.

#include "app/Style.h"
#include "platform/Application.h"
#include "window/Unit1.h"

#include <QDir>
#include <cstdio>

int main(int argc, char* argv[]) {
    TApplication app(argc, argv);
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (!QDir::setCurrent(exeDir)) {
        std::fprintf(stderr, "I/O error: cannot change to %s\n", qPrintable(exeDir));
        return 1;
    }
    QApplication::setFont(TForm1::DesignedFont());
    ApplyStyle(app);
    QApplication::setApplicationName(QStringLiteral("Telyolu Test"));
    QApplication::setApplicationDisplayName(QStringLiteral("Telyolu Test"));
    TForm1 form(exeDir);
    form.show();
    return app.exec();
}
