// SPDX-License-Identifier: GPL-3.0-or-later
// The window's outer geometry under a real window manager, where the frame is drawn by
// another process and told to the program only after the window is shown. Run through
// support/with-wm.sh, which gives it an Xvfb display of its own with openbox.

#include "platform/IniFile.h"
#include "tests/support/DialogsRecorder.h"
#include "window/LayoutGeometry.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int FrameWaitMs = 5000;

// One start of the program in dir: shown, and given the time to learn its frame.
std::unique_ptr<TForm1> Start(const QString& dir) {
    auto form = std::make_unique<TForm1>(dir);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

bool FrameKnown(const TForm1& form) {
    return form.frameGeometry() != form.geometry();
}

QRect StoredOuter(const QString& dir) {
    const TIniFile ini(QDir(dir).filePath(QStringLiteral("Data.ini")));
    const QString durum = QStringLiteral("Durum");
    return QRect(ini.ReadInteger(durum, QStringLiteral("formLeft"), -1),
                 ini.ReadInteger(durum, QStringLiteral("formTop"), -1),
                 ini.ReadInteger(durum, QStringLiteral("formWidth"), -1),
                 ini.ReadInteger(durum, QStringLiteral("formHeight"), -1));
}

void WriteOuter(const QString& dir, qint64 left, qint64 top, qint64 width, qint64 height) {
    QFile f(QDir(dir).filePath(QStringLiteral("Data.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        QStringLiteral("[Durum]\r\nformWidth=%1\r\nformHeight=%2\r\nformLeft=%3\r\nformTop=%4\r\n")
            .arg(width)
            .arg(height)
            .arg(left)
            .arg(top)
            .toLatin1());
}

} // namespace

class TestLayoutFrame : public QObject {
    Q_OBJECT
    TDialogsRecorder Dialogs;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QGuiApplication::platformName() == u"xcb", "runs on X11 with a window manager");
    }

    // The fault: the stored outer rectangle came back as the client's, and the window grew
    // by its frame and climbed by its title bar at every start.
    void restartsKeepTheOuterRectangle() {
        QTemporaryDir dir;
        QRect first;
        for (int run = 0; run < 4; ++run) {
            auto form = Start(dir.path());
            QVERIFY(form);
            QTRY_VERIFY_WITH_TIMEOUT(FrameKnown(*form), FrameWaitMs);
            if (run == 0) {
                first = form->frameGeometry();
                QCOMPARE(form->size(), QSize(824, 600)); // the designed client area
                QCOMPARE(first.topLeft(), QPoint(308, 137));
            } else {
                QTRY_COMPARE_WITH_TIMEOUT(form->frameGeometry(), first, FrameWaitMs);
            }
            form->close();
            QCOMPARE(StoredOuter(dir.path()), first);
        }
    }

    void storedRectangleIsTheOuterOne() {
        QTemporaryDir dir;
        WriteOuter(dir.path(), 100, 50, 900, 700);
        auto form = Start(dir.path());
        QVERIFY(form);
        // Until the frame is known the client stands at the outer rectangle.
        QTRY_VERIFY_WITH_TIMEOUT(FrameKnown(*form), FrameWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(form->frameGeometry(), QRect(100, 50, 900, 700), FrameWaitMs);
        QVERIFY(form->width() < 900 && form->height() < 700); // the frame took its part
    }

    // What no screen can show is brought in: the title bar in reach, the size between the
    // window's minimum and the screen.
    void outOfRangeIsBroughtIn_data() {
        QTest::addColumn<qint64>("left");
        QTest::addColumn<qint64>("top");
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::newRow("title above the screen")
            << qint64(200) << qint64(-400) << qint64(900) << qint64(700);
        QTest::newRow("far right") << qint64(5000) << qint64(100) << qint64(900) << qint64(700);
        QTest::newRow("largest integers")
            << qint64(2147483647) << qint64(2147483647) << qint64(2147483647) << qint64(2147483647);
        QTest::newRow("zero and negative")
            << qint64(-2147483648LL) << qint64(0) << qint64(0) << qint64(-5);
    }

    void outOfRangeIsBroughtIn() {
        QFETCH(qint64, left);
        QFETCH(qint64, top);
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QTemporaryDir dir;
        WriteOuter(dir.path(), left, top, width, height);
        auto form = Start(dir.path());
        QVERIFY(form);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        auto inRange = [&] {
            const QRect outer = form->frameGeometry();
            const int title = form->geometry().top() - outer.top();
            return FrameKnown(*form) && outer.top() >= area.top() &&
                   outer.top() + title <= area.bottom() + 1 &&
                   outer.intersected(area).width() >= qMin(TitleGrip, outer.width()) &&
                   outer.width() <= area.width() && outer.height() <= area.height() &&
                   form->width() >= MinClientSize.width() &&
                   form->height() >= MinClientSize.height();
        };
        QTRY_VERIFY_WITH_TIMEOUT(inRange(), FrameWaitMs);
    }
};

int main(int argc, char* argv[]) {
    if (!std::getenv("DISPLAY")) {
        std::puts("needs an X display with a window manager (run through with-wm.sh): skipped");
        return 77;
    }
    QApplication app(argc, argv);
    TestLayoutFrame test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_layoutframe.moc"
