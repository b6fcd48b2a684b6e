// SPDX-License-Identifier: GPL-3.0-or-later
// Send rows: their names and places on both panels, the room they take from the receive
// panel, the column toggles and the refit of the data fields, the row timers, Enter in a data
// field and naming a send button.

#include "tests/support/WindowFixture.h"
#include "tests/support/WindowPort.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

// The members of row k of a side ("X" or "Y"), by the naming scheme.
struct TRow {
    QLineEdit* Data;
    QCheckBox* TimerBox;
    QLineEdit* Interval;
    QCheckBox* Hex;
    QPushButton* Crlf;
    QPushButton* Csum;
    QPushButton* Send;
    QTimer* Timer;
};

TRow RowOf(const TWindowFixture& w, const QString& side, const QString& index) {
    auto name = [&](const char* base) { return QString::fromLatin1(base).arg(side) + index; };
    return {
        w->Find<QLineEdit>(name("Edit%1Data")),       w->Find<QCheckBox>(name("CheckBox%1Timer")),
        w->Find<QLineEdit>(name("Edit%1Timer")),      w->Find<QCheckBox>(name("CheckBox%1Hex")),
        w->Find<QPushButton>(name("Button%1CRLF")),   w->Find<QPushButton>(name("Button%1CSUM")),
        w->Find<QPushButton>(name("Button%1Gonder")), w->Find<QTimer>(name("Timer%1"))};
}

void AddRows(const TWindowFixture& w, const QString& ekle, int count) {
    for (int i = 0; i < count; ++i)
        w.Click(ekle);
}

// Ticks or unticks a box by clicking it when its state differs.
void Tick(QCheckBox* box, bool on) {
    if (box->isChecked() != on)
        TWindowFixture::ClickOn(box);
}

// Drags a splitter bar with the mouse, by that many pixels along its axis.
void Drag(QWidget* bar, QPoint by) {
    const QPoint from = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(bar, from + by);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, from + by);
}

// Picks an entry of a context menu that is up, with the mouse.
bool ChooseFromMenu(QMenu* menu, const QString& entry) {
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return false;
    for (QAction* action : menu->actions())
        if (action->text() == entry) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                              menu->actionGeometry(action).center());
            return true;
        }
    return false;
}

// Data.ini with rows 0..lastX on Panel3 and 0..lastY on Panel4, each row's text its data
// field's name, text mode, timers off.
QByteArray DataIniWithRows(int lastX, int lastY) {
    QByteArray ini = "[Component]\r\n";
    auto row = [&](char side, const QByteArray& n) {
        ini += "Edit" + QByteArray(1, side) + "Data" + n + "=Edit" + side + "Data" + n + "\r\n";
        ini += "CheckBox" + QByteArray(1, side) + "Hex" + n + "=0\r\n";
        ini += "CheckBox" + QByteArray(1, side) + "Timer" + n + "=0\r\n";
    };
    for (auto [side, last] : {std::pair{'X', lastX}, std::pair{'Y', lastY}}) {
        row(side, QByteArray());
        for (int i = 0; i <= last; ++i)
            row(side, QByteArray::number(i));
    }
    return ini;
}

} // namespace

class TestSendRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsGetNamesPlacesAndStates() {
        TWindowFixture w;
        AddRows(w, QStringLiteral("ButtonEkle1"), 2);
        AddRows(w, QStringLiteral("ButtonEkle2"), 1);
        // Two rows on Panel3, one on Panel4.
        QVERIFY(w->FindComponent(QStringLiteral("EditXData1")));
        QVERIFY(!w->FindComponent(QStringLiteral("EditXData2")));
        QVERIFY(!w->FindComponent(QStringLiteral("EditYData1")));
        for (auto [side, index] : {std::pair{"X", "0"}, {"X", "1"}, {"Y", "0"}}) {
            const TRow r = RowOf(w, QString::fromLatin1(side), QString::fromLatin1(index));
            QVERIFY(r.Data && r.TimerBox && r.Interval && r.Hex && r.Crlf && r.Csum && r.Send &&
                    r.Timer);
            QVERIFY(r.Data->text().isEmpty());
            QVERIFY(r.Data->alignment() & Qt::AlignRight);
            QCOMPARE(r.TimerBox->text(), QStringLiteral("Timer"));
            QVERIFY(!r.TimerBox->isChecked());
            QCOMPARE(r.Interval->text(), QStringLiteral("1000"));
            QCOMPARE(r.Hex->text(), QStringLiteral("Hex"));
            QCOMPARE(r.Crlf->text(), QStringLiteral("CR+LF"));
            QCOMPARE(r.Csum->text(), QStringLiteral("Csum"));
            QCOMPARE(r.Send->text(), QStringLiteral("Gönder"));
            QCOMPARE(r.Timer->interval(), 1000);
            QVERIFY(!r.Timer->isActive());
            QCOMPARE(r.Timer->timerType(), Qt::PreciseTimer);
            for (QWidget* m : {static_cast<QWidget*>(r.Data), static_cast<QWidget*>(r.TimerBox),
                               static_cast<QWidget*>(r.Send)})
                QVERIFY(m->isVisible());
        }

        // The first row on Panel3, from the designed template row.
        const TRow x0 = RowOf(w, "X", "0");
        QCOMPARE(x0.Data->parentWidget(), w.Get(QStringLiteral("Panel3")));
        QCOMPARE(x0.Data->geometry(), QRect(4, 50, 162, 21));
        QCOMPARE(x0.Interval->geometry(), QRect(218, 51, 33, 21));
        QCOMPARE(x0.TimerBox->geometry(), QRect(172, 55, 46, 17));
        QCOMPARE(x0.Hex->geometry(), QRect(253, 55, 38, 17));
        QCOMPARE(x0.Crlf->geometry(), QRect(292, 47, 38, 25));
        QCOMPARE(x0.Csum->geometry(), QRect(331, 47, 34, 25));
        QCOMPARE(x0.Send->geometry(), QRect(367, 47, 44, 25));
        // The second lies a row higher; Panel4 counts on its own.
        QCOMPARE(RowOf(w, "X", "1").Data->y(), 25);
        const TRow y0 = RowOf(w, "Y", "0");
        QCOMPARE(y0.Data->parentWidget(), w.Get(QStringLiteral("Panel4")));
        QCOMPARE(y0.Data->geometry(), QRect(4, 50, 143, 21));
        QCOMPARE(y0.Send->geometry(), QRect(348, 47, 44, 25));
    }

    void rowsTakeRoomFromTheReceivePanel() {
        TWindowFixture w;
        QWidget* receivePanel = w.Get(QStringLiteral("Panel1"));
        const int panel1 = receivePanel->height();
        AddRows(w, QStringLiteral("ButtonEkle1"), 2);
        QCOMPARE(receivePanel->height(), panel1); // two rows fit below the header
        AddRows(w, QStringLiteral("ButtonEkle1"), 1);
        QCOMPARE(receivePanel->height(), panel1 - 25);
        // The template row moved down with its panel; the new row sits three rows above it.
        QCOMPARE(w.Get(QStringLiteral("EditXData"))->y(), 73 + 25);
        QCOMPARE(RowOf(w, "X", "2").Data->y(), 73 + 25 - 75 + 2);
        // Rows keep taking room until the receive panel is 50 pixels high or lower.
        AddRows(w, QStringLiteral("ButtonEkle2"), 20);
        QVERIFY(receivePanel->height() <= 50);
        QVERIFY(receivePanel->height() > 25);
        const int floor = receivePanel->height();
        AddRows(w, QStringLiteral("ButtonEkle2"), 1);
        QCOMPARE(receivePanel->height(), floor);
        // The headers of both panels lie in front of rows that climbed into them, also of
        // rows that a taller or lower panel moves into them later.
        auto headersOf = [&](const QStringList& names) {
            QList<QWidget*> headers;
            for (const QString& name : names)
                headers << w.Get(name);
            return headers;
        };
        const QList<std::pair<QWidget*, QList<QWidget*>>> panels = {
            {w.Get(QStringLiteral("Panel3")),
             headersOf({"BitBtn2", "CheckBoxTimerGoster", "CheckBoxHexGoster", "CheckBoxCRLFGoster",
                        "CheckBoxCsumGoster"})},
            {w.Get(QStringLiteral("Panel4")),
             headersOf(
                 {"BitBtn3", "CheckBoxTimerY", "CheckBoxHexY", "CheckBoxCrlfY", "CheckBoxCsumY"})}};
        auto headersInFront = [&] {
            for (const auto& [panel, headers] : panels) {
                const QObjectList& kids = panel->children();
                for (QWidget* header : headers)
                    for (QObject* kid : kids) {
                        auto* row = qobject_cast<QWidget*>(kid);
                        if (row && row->isVisible() && !headers.contains(row) &&
                            row->geometry().intersects(header->geometry()) &&
                            kids.indexOf(row) > kids.indexOf(header))
                            return false;
                    }
            }
            return true;
        };
        QVERIFY(headersInFront());
        w->resize(w->width(), w->height() + 200);
        QVERIFY(headersInFront());
        w->resize(w->width(), w->height() - 120);
        QVERIFY(headersInFront());
        w.DoubleClick(QStringLiteral("Panel2")); // the receive panel to 100: rows move up
        QVERIFY(headersInFront());
    }

    void columnTogglesHideAndRefit() {
        TWindowFixture w;
        AddRows(w, QStringLiteral("ButtonEkle1"), 1);
        const TRow tpl = RowOf(w, "X", "");
        const TRow x0 = RowOf(w, "X", "0");
        auto widths = [&] { return std::pair{tpl.Data->width(), x0.Data->width()}; };

        w.SetChecked(QStringLiteral("CheckBoxTimerGoster"), false);
        QVERIFY(!tpl.TimerBox->isVisible() && !tpl.Interval->isVisible());
        QVERIFY(!x0.TimerBox->isVisible() && !x0.Interval->isVisible());
        QVERIFY(RowOf(w, "Y", "").TimerBox->isVisible()); // the other panel keeps its column
        QCOMPARE(widths(), std::pair(253 - 4, 253 - 4));  // to the Hex box's left

        w.SetChecked(QStringLiteral("CheckBoxHexGoster"), false);
        QVERIFY(!x0.Hex->isVisible());
        QCOMPARE(widths(), std::pair(292 - 4, 292 - 4));
        w.SetChecked(QStringLiteral("CheckBoxCRLFGoster"), false);
        QVERIFY(!x0.Crlf->isVisible());
        w.SetChecked(QStringLiteral("CheckBoxCsumGoster"), false);
        QVERIFY(!x0.Csum->isVisible());
        QVERIFY(x0.Send->isVisible() && x0.Data->isVisible());
        QCOMPARE(widths(), std::pair(367 - 4, 367 - 4)); // to the send button's left

        // A row made while a column is off has it hidden; turning it on shows it everywhere.
        AddRows(w, QStringLiteral("ButtonEkle1"), 1);
        const TRow x1 = RowOf(w, "X", "1");
        QVERIFY(!x1.Hex->isVisible());
        QCOMPARE(x1.Data->width(), 367 - 4);
        w.SetChecked(QStringLiteral("CheckBoxHexGoster"), true);
        QVERIFY(tpl.Hex->isVisible() && x0.Hex->isVisible() && x1.Hex->isVisible());
        QCOMPARE(x1.Data->width(), 253 - 4);
        w.SetChecked(QStringLiteral("CheckBoxTimerGoster"), true);
        QCOMPARE(widths(), std::pair(172 - 4, 172 - 4)); // the designed 6-pixel gap is gone

        // The refitted fields keep ending at the column when the panel widens.
        QWidget* panel3 = w.Get(QStringLiteral("Panel3"));
        Drag(w.Get(QStringLiteral("Splitter2")), QPoint(519 - panel3->width(), 0));
        QCOMPARE(panel3->width(), 519);
        w.Click(QStringLiteral("BitBtn2")); // collapse and restore: the panel comes back 519 wide
        w.Click(QStringLiteral("BitBtn2"));
        QCOMPARE(panel3->width(), 519);
        QCOMPARE(x0.Data->x() + x0.Data->width(), x0.TimerBox->x());
        QCOMPARE(x0.TimerBox->x(), 172 + 100);
    }

    // Rows that climbed past the panel's top edge are out of sight: hidden, so that thousands
    // of them cost neither polish nor paint. They come into sight as the panel grows, with
    // the columns as their toggles say by then.
    void rowsOutOfSightComeIntoSightWhenThePanelGrows() {
        TWindowFixture w;
        AddRows(w, QStringLiteral("ButtonEkle1"), 30);
        QWidget* panel3 = w.Get(QStringLiteral("Panel3"));
        // The rows far out of sight have no widgets yet; a lower one has.
        QVERIFY(!panel3->findChild<QLineEdit*>(QStringLiteral("EditXData29")));
        QVERIFY(panel3->findChild<QLineEdit*>(QStringLiteral("EditXData0")));
        w->resize(w->width(), w->height() + 5 * 25);
        QVERIFY(panel3->findChild<QLineEdit*>(QStringLiteral("EditXData12")));
        QVERIFY(panel3->findChild<QLineEdit*>(QStringLiteral("EditXData12"))->isVisible());
        w->resize(w->width(), w->height() - 5 * 25);
        const TRow high = RowOf(w, "X", "29"); // asked for by name: it gets its widgets
        QVERIFY(high.Data->y() + high.Data->height() < 0);
        QVERIFY(!high.Data->isVisible() && !high.Send->isVisible());
        QVERIFY(RowOf(w, "X", "0").Data->isVisible());
        w.SetChecked(QStringLiteral("CheckBoxHexGoster"), false);
        QVERIFY(!high.Hex->isVisible());

        w->resize(w->width(), w->height() + 30 * 25);
        QVERIFY(high.Data->y() >= 0);
        QVERIFY(high.Data->isVisible() && high.Send->isVisible() && high.TimerBox->isVisible());
        QVERIFY(!high.Hex->isVisible()); // its column is still off
        w.SetChecked(QStringLiteral("CheckBoxHexGoster"), true);
        QVERIFY(high.Hex->isVisible());
        // And out of sight again when the panel shrinks back.
        w->resize(w->width(), w->height() - 30 * 25);
        QVERIFY(high.Data->y() + high.Data->height() < 0);
        QVERIFY(!high.Data->isVisible() && !high.Hex->isVisible());
    }

    // Collapsing a panel squeezes its data fields to nothing; what is added or refitted
    // meanwhile must come back like its neighbours. Panel4 is collapsed by widening Panel3.
    void rowsMadeWhilePanelIsCollapsed_data() {
        QTest::addColumn<QString>("side");
        QTest::addColumn<bool>("toggleColumnWhileCollapsed");
        QTest::newRow("Panel3, row added") << "X" << false;
        QTest::newRow("Panel4, row added") << "Y" << false;
        QTest::newRow("Panel3, row added and a column toggled") << "X" << true;
        QTest::newRow("Panel4, row added and a column toggled") << "Y" << true;
    }
    void rowsMadeWhilePanelIsCollapsed() {
        QFETCH(QString, side);
        QFETCH(bool, toggleColumnWhileCollapsed);
        TWindowFixture w;
        const bool x = side == u"X";
        const QString collapse = x ? QStringLiteral("BitBtn2") : QStringLiteral("BitBtn3");
        const QString hexColumn =
            x ? QStringLiteral("CheckBoxHexGoster") : QStringLiteral("CheckBoxHexY");
        const QString ekle = x ? QStringLiteral("ButtonEkle1") : QStringLiteral("ButtonEkle2");
        AddRows(w, ekle, 1);
        const TRow tpl = RowOf(w, side, "");
        const QRect designed = tpl.Data->geometry();

        w.Click(collapse);
        QCOMPARE(tpl.Data->width(), 0);
        AddRows(w, ekle, 1);
        if (toggleColumnWhileCollapsed) {
            w.SetChecked(hexColumn, false);
            w.SetChecked(hexColumn, true);
        }
        w.Click(collapse);

        // A refit closes the designed gap before the Timer box.
        const int fieldEnd =
            toggleColumnWhileCollapsed ? tpl.TimerBox->x() : designed.x() + designed.width();
        for (const char* index : {"", "0", "1"}) {
            const TRow r = RowOf(w, side, QString::fromLatin1(index));
            QCOMPARE(r.Data->x(), designed.x());
            QCOMPARE(r.Data->x() + r.Data->width(), fieldEnd);
            QCOMPARE(r.TimerBox->x(), tpl.TimerBox->x());
            QCOMPARE(r.Interval->x(), tpl.Interval->x());
        }
        // And they keep in step with the template when the panel is widened afterwards.
        QWidget* panel = w.Get(x ? QStringLiteral("Panel3") : QStringLiteral("Panel4"));
        const int before = panel->width();
        Drag(w.Get(QStringLiteral("Splitter2")), QPoint(x ? 60 : -60, 0));
        QCOMPARE(panel->width(), before + 60);
        const TRow newest = RowOf(w, side, "1");
        QCOMPARE(newest.Data->width(), tpl.Data->width());
        QCOMPARE(newest.TimerBox->x(), tpl.TimerBox->x());
    }

    void timerRowSendsWhileThePortIsOpen() {
        TWindowFixture w;
        TPtyPair pty;
        AddRows(w, QStringLiteral("ButtonEkle2"), 1);
        const TRow y0 = RowOf(w, "Y", "0");
        TWindowFixture::TypeInto(y0.Data, QStringLiteral("T"));
        TWindowFixture::TypeInto(y0.Interval, QStringLiteral("20"));
        Tick(y0.TimerBox, true); // no transport yet: stays stopped
        QVERIFY(!y0.Timer->isActive());
        QVERIFY(OpenPortOnPty(w, pty));
        QVERIFY(!y0.Timer->isActive()); // opening a port later starts nothing
        Tick(y0.TimerBox, false);
        Tick(y0.TimerBox, true);
        QVERIFY(y0.Timer->isActive());
        QCOMPARE(y0.Timer->interval(), 20);
        QCOMPARE(ReadServingEvents(pty, 9).left(9), QByteArray("T\r\nT\r\nT\r\n"));
        Tick(y0.TimerBox, false);
        QVERIFY(!y0.Timer->isActive());
    }

    void intervalZeroNeverSends() {
        TWindowFixture w;
        TPtyPair pty;
        QVERIFY(OpenPortOnPty(w, pty));
        w.Type(QStringLiteral("EditXData"), QStringLiteral("Z"));
        w.Type(QStringLiteral("EditXTimer"), QStringLiteral("0"));
        w.SetChecked(QStringLiteral("CheckBoxXTimer"), true);
        QVERIFY(w.Checked(QStringLiteral("CheckBoxXTimer")));
        QVERIFY(!w.Get<QTimer>(QStringLiteral("TimerX"))->isActive());
        QCOMPARE(ReadServingEvents(pty, 1, 100), QByteArray());
    }

    void editingTheIntervalStopsTheRow() {
        TWindowFixture w;
        TPtyPair pty;
        QVERIFY(OpenPortOnPty(w, pty));
        AddRows(w, QStringLiteral("ButtonEkle1"), 1);
        const TRow x0 = RowOf(w, "X", "0");
        Tick(x0.TimerBox, true);
        QVERIFY(x0.Timer->isActive());
        TWindowFixture::TypeInto(x0.Interval, QStringLiteral("250"));
        QVERIFY(!x0.Timer->isActive());
        QVERIFY(!x0.TimerBox->isChecked());
        QCOMPARE(x0.Timer->interval(), 250);
        TWindowFixture::TypeInto(x0.Interval, QString()); // an empty field changes nothing
        QCOMPARE(x0.Timer->interval(), 250);
        QVERIFY(w.Dialogs.Errors.isEmpty());
    }

    void intervalThatIsNoWholeNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << "1s";
        QTest::newRow("minus sign") << "-5";
        QTest::newRow("decimal") << "1,5";
    }
    void intervalThatIsNoWholeNumber() {
        QFETCH(QString, text);
        TWindowFixture w;
        TPtyPair pty;
        QVERIFY(OpenPortOnPty(w, pty));
        AddRows(w, QStringLiteral("ButtonEkle1"), 1);
        const TRow x0 = RowOf(w, "X", "0");
        Tick(x0.TimerBox, true);
        TWindowFixture::TypeInto(x0.Interval, text);
        QCOMPARE(w.Dialogs.Errors.size(), 1);
        QVERIFY2(w.Dialogs.Errors[0].contains(text), qPrintable(w.Dialogs.Errors[0]));
        QVERIFY(!x0.Timer->isActive());
        QVERIFY(x0.TimerBox->isChecked());
        QCOMPARE(x0.Timer->interval(), 1000);
    }

    void enterSendsItsRow_data() {
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("index");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Panel4 row 3") << "Y"
                                      << "3" << Qt::KeyboardModifiers();
        QTest::newRow("Panel3 row 1, Shift") << "X"
                                             << "1" << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Panel4 template, Ctrl") << "Y"
                                               << "" << Qt::KeyboardModifiers(Qt::ControlModifier);
        // Rows past 999 find their own members, not those of the row of the first three digits.
        QTest::newRow("Panel3 row 1000") << "X"
                                         << "1000" << Qt::KeyboardModifiers();
    }
    void enterSendsItsRow() {
        QFETCH(QString, side);
        QFETCH(QString, index);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        TWindowFixture w([](const QString& dir) {
            TWindowFixture::WriteFile(dir, QStringLiteral("Data.ini"), DataIniWithRows(1000, 3));
        });
        TPtyPair pty;
        QVERIFY(OpenPortOnPty(w, pty));
        const TRow row = RowOf(w, side, index);
        QTest::keyClick(row.Data, Qt::Key_A, modifiers); // other keys only type
        QTest::keyClick(row.Data, Qt::Key_Return, modifiers);
        const QByteArray expected = row.Data->text().toLatin1() + "\r\n";
        QCOMPARE(pty.Read(expected.size()), expected);
        QVERIFY(expected.startsWith(QStringLiteral("Edit%1Data%2").arg(side, index).toLatin1()));
    }

    void namingASendButton_data() {
        QTest::addColumn<bool>("accepts");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("caption");
        QTest::newRow("new name") << true << QStringLiteral("Ölçüm Al")
                                  << QStringLiteral("Ölçüm Al");
        QTest::newRow("cancel keeps the caption") << false << QString() << QStringLiteral("Gönder");
        QTest::newRow("empty name") << true << QString() << QString();
    }
    void namingASendButton() {
        QFETCH(bool, accepts);
        QFETCH(QString, answer);
        QFETCH(QString, caption);
        TWindowFixture w;
        AddRows(w, QStringLiteral("ButtonEkle2"), 2);
        auto* menu = w.Get<QMenu>(QStringLiteral("PopupMenu1"));
        const QString naming = QStringLiteral("İsim Ata");
        // The menu brought up from the keyboard: no button pressed yet, so no question.
        w.ContextMenu(QStringLiteral("ButtonYGonder0"));
        QVERIFY(ChooseFromMenu(menu, naming));
        QVERIFY(w.Dialogs.Queries.isEmpty());

        QPushButton* send = RowOf(w, "Y", "1").Send;
        QTest::mousePress(send, Qt::RightButton);
        QTest::mouseRelease(send, Qt::RightButton);
        w.ContextMenu(QStringLiteral("ButtonYGonder1"));
        w.Dialogs.Answers.push_back(accepts ? std::optional(answer) : std::nullopt);
        QVERIFY(ChooseFromMenu(menu, naming));
        QCOMPARE(w.Dialogs.Queries,
                 QStringList{QStringLiteral("isim ata|yeni buton ismi ver|Gönder")});
        QCOMPARE(send->text(), caption);
        QCOMPARE(send->toolTip(), caption);
        QCOMPARE(send->objectName(), QStringLiteral("ButtonYGonder1"));
        QCOMPARE(RowOf(w, "Y", "0").Send->text(), QStringLiteral("Gönder"));
    }
};

QTEST_MAIN(TestSendRows)
#include "tst_sendrows.moc"
