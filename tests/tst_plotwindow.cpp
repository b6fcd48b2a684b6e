// SPDX-License-Identifier: GPL-3.0-or-later
// The plot window driven by the names of its controls, as a user would: the legend, pause
// and resume, saving the data and the picture.

#include "plot/PlotWindow.h"
#include "tests/support/DialogsRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Lines of two series: "a" near 0, "b" near 100, so each has its own part of the picture.
QByteArray Lines(int from, int count, double scale = 1) {
    // Builds count lines from index from, each "a=…,b=…" ending in CRLF; for example i=3 and scale
    // 1 give "a=3,b=103\r\n". A scale of 50 moves the values to 0–450 and 5000–5300, which draws a
    // different picture.
    QByteArray bytes;
    for (int i = from; i < from + count; ++i)
        bytes += "a=" + QByteArray::number((i % 10) * scale) +
                 ",b=" + QByteArray::number((100 + i % 7) * scale) + "\r\n";
    return bytes;
}

// Counts the pixels whose opaque RGB equals the colour exactly. Blended, antialiased pixels of a
// line do not count, so the tests check against a threshold rather than an exact count.
int PixelsOf(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == color.rgb();
    return count;
}

} // namespace

// init and cleanup give each test a fresh, shown plot window. FAnswer stands in for whatever the
// save dialog would return.
class TestPlotWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void seriesAppearInTheLegend();
    void legendClickHidesAndShowsASeries();
    void pauseHoldsThePictureWhileLinesCome();
    void savesDataAndPictureWhereAsked();
    void failedSavesSaySo();
    void choicesGoOutAndComeBack();

private:
    template <class T> T* Child(const char* name) const {
        // Looks the child up by object name and yields nullptr when there is none. Legend entries
        // are found this way.
        return FWindow->findChild<T*>(QLatin1String(name));
    }
    // Grabs what the canvas currently draws, so the comparisons are made on the rendered picture.
    QImage Picture() const { return FWindow->Canvas()->grab().toImage(); }
    bool FeedAndWaitForLegend(const QByteArray& bytes, const char* entry);

    std::unique_ptr<TPlotWindow> FWindow;
    // Records message boxes. It is reset after the window in cleanup, so it outlives the window.
    std::unique_ptr<TDialogsRecorder> FDialogs;
    QTemporaryDir FDir;
    // The path the save dialog answers with; empty stands for a cancelled dialog.
    QString FAnswer;
};

void TestPlotWindow::init() {
    FDialogs = std::make_unique<TDialogsRecorder>();
    FWindow = std::make_unique<TPlotWindow>();
    // The save prompt is replaced: it ignores its three arguments and returns FAnswer.
    FWindow->AskSaveFile = [this](const QString&, const QString&, const QString&) {
        return FAnswer;
    };
    FWindow->show();
    // The window must be exposed before the canvas is grabbed or clicked.
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
}

void TestPlotWindow::cleanup() {
    FWindow.reset();
    FDialogs.reset();
}

bool TestPlotWindow::FeedAndWaitForLegend(const QByteArray& bytes, const char* entry) {
    FWindow->Feed(bytes);
    // The legend entry is added asynchronously. qWaitFor processes events until the button exists
    // or 5 seconds pass.
    return QTest::qWaitFor([&] { return Child<QToolButton>(entry) != nullptr; }, 5000);
}

void TestPlotWindow::seriesAppearInTheLegend() {
    // A line split over chunks, and a text line between, as a device sends them.
    FWindow->Feed("temp: 21");
    FWindow->Feed(".5; 40\r\nstarting...\r\n");
    // The "starting..." line between the chunks adds no series, so two remain after the third
    // line.
    QVERIFY(FeedAndWaitForLegend("temp: 22 41\n", "GrafikSeri_3"));
    QVERIFY(Child<QToolButton>("GrafikSeri_temp"));
    QCOMPARE(FWindow->Data().SeriesCount(), 2);
    QCOMPARE(FWindow->Data().Series(0).points.Value(0), 21.5);
    // The status line begins with the sample count and the series count.
    QVERIFY(Child<QLabel>("GrafikDurum")->text().startsWith(QStringLiteral("2 örnek, 2 seri")));
}

void TestPlotWindow::legendClickHidesAndShowsASeries() {
    Child<QComboBox>("GrafikX")->setCurrentIndex(1); // lines fed at once share their time
    QVERIFY(FeedAndWaitForLegend(Lines(0, 200), "GrafikSeri_b"));
    const QColor b = TPlotCanvas::SeriesColor(1);
    // More than 50 exact pixels is enough to show that the series is drawn.
    QVERIFY(PixelsOf(Picture(), b) > 50);
    auto* entry = Child<QToolButton>("GrafikSeri_b");
    QTest::mouseClick(entry, Qt::LeftButton);
    QVERIFY(!entry->isChecked());
    const QImage hidden = Picture();
    // The hidden series leaves none of its colour, while series 0 is still drawn.
    QCOMPARE(PixelsOf(hidden, b), 0);
    QVERIFY(PixelsOf(hidden, TPlotCanvas::SeriesColor(0)) > 50);
    QTest::mouseClick(entry, Qt::LeftButton);
    QVERIFY(PixelsOf(Picture(), b) > 50);
}

void TestPlotWindow::pauseHoldsThePictureWhileLinesCome() {
    Child<QComboBox>("GrafikX")->setCurrentIndex(1); // by sample, so the x range is exact
    QVERIFY(FeedAndWaitForLegend(Lines(0, 100), "GrafikSeri_b"));
    auto* pause = Child<QPushButton>("GrafikDuraklat");
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), QStringLiteral("Devam"));
    const QImage held = Picture();
    // Scaled values would change the picture. They are still stored while paused, giving 200
    // samples, yet the grab stays identical.
    FWindow->Feed(Lines(100, 100, 50));
    QCOMPARE(FWindow->Data().Samples(), 200);
    QCOMPARE(Picture(), held);
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), QStringLiteral("Duraklat"));
    // Resuming redraws with the lines that came during the pause.
    QVERIFY(Picture() != held);
}

void TestPlotWindow::savesDataAndPictureWhereAsked() {
    QVERIFY(FeedAndWaitForLegend(Lines(0, 3), "GrafikSeri_b"));
    FAnswer = FDir.filePath(QStringLiteral("veri.csv"));
    QTest::mouseClick(Child<QPushButton>("GrafikCsv"), Qt::LeftButton);
    QFile csv(FAnswer);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The file ends in a newline, so the split yields header, three rows and an empty piece: 5.
    QCOMPARE(csv.readAll().split('\n').size(), 5); // header, three rows, the end
    FAnswer = FDir.filePath(QStringLiteral("resim.png"));
    QTest::mouseClick(Child<QPushButton>("GrafikPng"), Qt::LeftButton);
    const QImage picture(FAnswer);
    // The saved image, in logical pixels, has the size of the plot area widget.
    QCOMPARE(picture.size() / picture.devicePixelRatio(), Child<QWidget>("GrafikAlan")->size());
    FAnswer.clear(); // cancelled: nothing happens
    QTest::mouseClick(Child<QPushButton>("GrafikCsv"), Qt::LeftButton);
    // A cancelled save shows no message.
    QVERIFY(FDialogs->Messages.isEmpty());
}

void TestPlotWindow::failedSavesSaySo() {
    FWindow->Feed(Lines(0, 3));
    // The "yok" folder does not exist in the temporary directory, so each save fails and adds one
    // message.
    FAnswer = FDir.filePath(QStringLiteral("yok/veri.csv"));
    QTest::mouseClick(Child<QPushButton>("GrafikCsv"), Qt::LeftButton);
    FAnswer = FDir.filePath(QStringLiteral("yok/resim.png"));
    QTest::mouseClick(Child<QPushButton>("GrafikPng"), Qt::LeftButton);
    QCOMPARE(FDialogs->Messages.size(), 2);
    QVERIFY(FDialogs->Messages[0].startsWith(QStringLiteral("CSV kaydedilemedi: ") +
                                             FDir.filePath(QStringLiteral("yok/veri.csv"))));
    QVERIFY(FDialogs->Messages[1].startsWith(QStringLiteral("PNG kaydedilemedi: ")));
}

void TestPlotWindow::choicesGoOutAndComeBack() {
    QSignalSpy changed(FWindow.get(), &TPlotWindow::ChoicesChanged);
    FWindow->Feed(Lines(0, 20));
    auto* points = Child<QSpinBox>("GrafikNokta");
    QCOMPARE(points->value(), 10'000);
    // A value of 5 is clamped to the box's minimum of 10. The series then keeps only 10 of the 20
    // samples.
    points->setValue(5);
    QCOMPARE(points->value(), 10); // the least the box takes
    QCOMPARE(FWindow->Data().Series(0).points.Size(), 10);
    // Grabbing forces a paint, so the automatic range is worked out before automatic scaling is
    // turned off.
    Picture(); // the user sees the plot before fixing its range
    Child<QCheckBox>("GrafikOtomatik")->setChecked(false);
    // At least one ChoicesChanged comes from the point count and one from the checkbox.
    QVERIFY(changed.count() >= 2);
    const TPlotChoices chosen = FWindow->Choices();
    QVERIFY(!chosen.autoScale);
    // Series b reaches 100+6=106 and a starts at 0, so with a margin the range lies outside both.
    QVERIFY(chosen.low < 0 && chosen.high > 106); // what was shown, with its margin

    // A second window takes the choices through SetChoices and must give them back unchanged.
    TPlotWindow other;
    other.SetChoices(chosen);
    const TPlotChoices restored = other.Choices();
    QCOMPARE(restored.points, 10);
    QCOMPARE(restored.autoScale, false);
    QCOMPARE(restored.low, chosen.low);
    QCOMPARE(restored.high, chosen.high);
}

QTEST_MAIN(TestPlotWindow)
#include "tst_plotwindow.moc"
