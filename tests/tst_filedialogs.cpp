// SPDX-License-Identifier: GPL-3.0-or-later
// Where save dialogs open: the folder chosen last in this run, else the home folder, never
// the folder the program was started in.

#include "platform/FileDialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestFileDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstTheHomeFolderThenTheLastChoice() {
        QTemporaryDir started;
        QVERIFY(QDir::setCurrent(started.path()));
        QCOMPARE(FileDialogFolder(), QDir::homePath());

        QTemporaryDir chosen;
        RememberFileDialogChoice(QDir(chosen.path()).filePath(QStringLiteral("log.txt")));
        QCOMPARE(FileDialogFolder(), chosen.path());

        RememberFileDialogChoice(QString()); // a cancelled dialog changes nothing
        QCOMPARE(FileDialogFolder(), chosen.path());
    }

    void aFolderThatWentAwayGivesHome() {
        QString gone;
        {
            QTemporaryDir dir;
            gone = dir.path();
            RememberFileDialogChoice(QDir(gone).filePath(QStringLiteral("sureler.csv")));
        }
        QCOMPARE(FileDialogFolder(), QDir::homePath());
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
