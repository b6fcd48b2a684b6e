// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts in Turkish once the start-up has installed its catalogue: the standard
// buttons of every message box and dialog, and the file dialog's.

#include "app/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

class TestQtTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void standardButtonsSpeakTurkish_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ok") << int(QDialogButtonBox::Ok) << QStringLiteral("Tamam");
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("İptal");
        QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << QStringLiteral("Evet");
        QTest::newRow("No") << int(QDialogButtonBox::No) << QStringLiteral("Hayır");
    }
    void standardButtonsSpeakTurkish() {
        QFETCH(int, button);
        QFETCH(QString, text);
        static const QString missing = InstallQtTranslations(*qApp);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        const auto standard = QDialogButtonBox::StandardButton(button);
        const QDialogButtonBox box{standard};
        QCOMPARE(box.button(standard)->text().remove(u'&'), text);
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
