#pragma once
// The real main window in a temporary folder (standing in for the executable's folder), with
// the dialogs replaced by a recorder. Files can be laid into the folder before the window is
// made. Shown by default, as a user would see it (offscreen platform in tests).

#include "tests/support/DialogsRecorder.h"
#include "log/LogView.h"
#include "window/Unit1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

class TWindowFixture {
public:
    explicit TWindowFixture(const std::function<void(const QString& dir)>& prepare = {},
                            bool show = true) {
        if (prepare)
            prepare(Dir.path());
        Form = std::make_unique<TForm1>(Dir.path());
        if (show) {
            Form->show();
            Shown = QTest::qWaitForWindowExposed(Form.get());
        }
    }

    TForm1* operator->() const { return Form.get(); }
    TForm1& operator*() const { return *Form; }

    // The log's lines, for comparing.
    QStringList LogLines() const {
        QStringList lines;
        for (qsizetype i = 0; i < Form->Memo1->LineCount(); ++i)
            lines << Form->Memo1->Line(i);
        return lines;
    }
    QString LastLogLine() const {
        qsizetype n = Form->Memo1->LineCount();
        return n ? Form->Memo1->Line(n - 1) : QString();
    }

    // Writes bytes as a file of the folder (e.g. a Settings.ini).
    static void WriteFile(const QString& dir, const QString& name, const QByteArray& bytes) {
        QFile f(QDir(dir).filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    // Closes the window as the user does (saves the files), then destroys it.
    void CloseAndDestroy() {
        Form->close();
        Form.reset();
    }

    QTemporaryDir Dir;
    TDialogsRecorder Dialogs;
    std::unique_ptr<TForm1> Form;
    bool Shown = false;
};
