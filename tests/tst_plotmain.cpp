// SPDX-License-Identifier: GPL-3.0-or-later
// "Grafik" in the real main window: opened by Ctrl+G and the log's menu, fed by what the
// serial line receives, its choices and place kept in [Ekler].

#include "plot/PlotWindow.h"
#include "tests/support/FakePort.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

// Brings up the log's context menu and picks the entry of that text.
void PickLogMenuEntry(const TWindowFixture& w, const QString& text) {
    QAction* entry = w.ContextMenuEntry(QStringLiteral("Memo1"), text);
    QVERIFY2(entry, "no such entry in the log's menu");
    entry->trigger();
}

QByteArray SettingsIni(const TWindowFixture& w) {
    QFile file(QDir(w.Dir.path()).filePath(QStringLiteral("Settings.ini")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TPlotWindow* Plot(const TWindowFixture& w) {
    return w.Child<TPlotWindow>(QStringLiteral("GrafikPencere"));
}

QList<double> Values(const TPlotWindow* plot, int series) {
    QList<double> values;
    const TSeriesRing& ring = plot->Data().Series(series).points;
    for (qsizetype i = 0; i < ring.Size(); ++i)
        values << ring.Value(i);
    return values;
}

} // namespace

class TestPlotMain : public QObject {
    Q_OBJECT

private slots:
    void receivedLinesArePlottedWhileOpen();
    void placeAndChoicesKeptInEkler();
};

// Lines split across chunks, in either display form of the log; nothing is taken while the
// plot is closed.
void TestPlotMain::receivedLinesArePlottedWhileOpen() {
    TFakePort port;
    TWindowFixture w;
    QVERIFY(port.Open(w));
    TPlotWindow* plot = Plot(w);
    QVERIFY(!plot->isVisible());
    QVERIFY(port.Receive(w, "t=0.00,x=1.5,y=-2\r\n"));
    QCOMPARE(plot->Data().SeriesCount(), 0);

    QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
    QTest::keyClick(w.Form.get(), Qt::Key_G, Qt::ControlModifier);
    QTRY_VERIFY(plot->isVisible());
    QVERIFY(port.Receive(w, "t=0.01,x=1."));
    QVERIFY(port.Receive(w, "6,y=-1\r\nt=0.02,x=1.7,y=0\r\n"));
    const QString form = QStringLiteral("CheckBoxAlmaHexString");
    w.SetChecked(form, !w.Checked(form));
    QVERIFY(port.Receive(w, "t=0.03,x=1.8,y=1e1\r\n"));
    QTRY_VERIFY(plot->findChild<QToolButton*>(QStringLiteral("GrafikSeri_y")));
    QCOMPARE(plot->Data().SeriesCount(), 3);
    QCOMPARE(plot->Data().Series(1).name, QStringLiteral("x"));
    QCOMPARE(Values(plot, 1), (QList<double>{1.6, 1.7, 1.8}));
    QCOMPARE(Values(plot, 2), (QList<double>{-1, 0, 10}));

    // The log's menu closes it; bytes that come meanwhile are not plotted, and a line begun
    // before closing is not joined to them.
    QVERIFY(port.Receive(w, "t=0.04,x="));
    PickLogMenuEntry(w, QStringLiteral("Grafik"));
    QTRY_VERIFY(!plot->isVisible());
    QVERIFY(port.Receive(w, "2\r\nt=0.05,x=2.1\r\n"));
    PickLogMenuEntry(w, QStringLiteral("Grafik"));
    QTRY_VERIFY(plot->isVisible());
    QVERIFY(port.Receive(w, "x=2.2\r\n"));
    QCOMPARE(Values(plot, 1), (QList<double>{1.6, 1.7, 1.8, 2.2}));

    // Ctrl+G in the plot closes it again.
    QVERIFY(QTest::qWaitForWindowActive(plot));
    QTest::keyClick(plot, Qt::Key_G, Qt::ControlModifier);
    QTRY_VERIFY(!plot->isVisible());
}

// Closed at the first start and no [Ekler] until it has been opened; then whether it was
// open, its place and the choices come back at the next start.
void TestPlotMain::placeAndChoicesKeptInEkler() {
    QByteArray settings;
    {
        TWindowFixture w;
        QVERIFY(!Plot(w)->isVisible());
        w.CloseAndDestroy();
        QVERIFY(!SettingsIni(w).contains("[Ekler]"));
    }
    const QRect place(150, 110, 700, 420);
    {
        TWindowFixture w;
        PickLogMenuEntry(w, QStringLiteral("Grafik"));
        TPlotWindow* plot = Plot(w);
        QTRY_VERIFY(plot->isVisible());
        plot->findChild<QSpinBox*>(QStringLiteral("GrafikNokta"))->setValue(50'000);
        plot->findChild<QComboBox*>(QStringLiteral("GrafikX"))->setCurrentIndex(1);
        QTest::mouseClick(plot->findChild<QCheckBox*>(QStringLiteral("GrafikOtomatik")),
                          Qt::LeftButton, {}, QPoint(5, 5));
        plot->findChild<QDoubleSpinBox*>(QStringLiteral("GrafikEnAz"))->setValue(-2.5);
        plot->findChild<QDoubleSpinBox*>(QStringLiteral("GrafikEnCok"))->setValue(40);
        plot->setGeometry(place);
        w.CloseAndDestroy();
        settings = SettingsIni(w);
    }
    for (const char* entry : {"GrafikAcik=1", "GrafikGeometri=", "GrafikNokta=50000",
                              "GrafikX=ornek", "GrafikOlcek=-2.5;40"})
        QVERIFY2(settings.contains(entry), entry);
    TWindowFixture w([&](const QString& dir) {
        TWindowFixture::WriteFile(dir, QStringLiteral("Settings.ini"), settings);
    });
    TPlotWindow* plot = Plot(w);
    QTRY_VERIFY(plot->isVisible());
    QCOMPARE(plot->geometry(), place);
    const TPlotChoices choices = plot->Choices();
    QCOMPARE(choices.points, 50'000);
    QCOMPARE(choices.axis, TXAxis::Samples);
    QVERIFY(!choices.autoScale);
    QCOMPARE(choices.low, -2.5);
    QCOMPARE(choices.high, 40.0);
}

QTEST_MAIN(TestPlotMain)
#include "tst_plotmain.moc"
