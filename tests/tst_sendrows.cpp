// Send rows: their names and places on both panels, the room they take from the receive
// panel, the column toggles and the refit of the data fields, the row timers, Enter in a data
// field and naming a send button.

#include "tests/support/WindowFixture.h"
#include "tests/support/WindowPort.h"
#include "window/Controls.h"

#include <QCheckBox>
#include <QLineEdit>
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

TRow RowOf(const TForm1& form, const QString& side, const QString& index) {
    auto name = [&](const char* base) { return QString::fromLatin1(base).arg(side) + index; };
    return {form.Find<QLineEdit>(name("Edit%1Data")),
            form.Find<QCheckBox>(name("CheckBox%1Timer")),
            form.Find<QLineEdit>(name("Edit%1Timer")),
            form.Find<QCheckBox>(name("CheckBox%1Hex")),
            form.Find<QPushButton>(name("Button%1CRLF")),
            form.Find<QPushButton>(name("Button%1CSUM")),
            form.Find<QPushButton>(name("Button%1Gonder")),
            form.Find<QTimer>(name("Timer%1"))};
}

void AddRows(TForm1& form, QPushButton* ekle, int count) {
    for (int i = 0; i < count; ++i)
        form.ButtonEkle1Click(ekle);
}

} // namespace

class TestSendRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsGetNamesPlacesAndStates() {
        TWindowFixture w;
        AddRows(*w, w->ButtonEkle1, 2);
        AddRows(*w, w->ButtonEkle2, 1);
        QCOMPARE(w->X, 2);
        QCOMPARE(w->Y, 1);
        QVERIFY(!w->FindComponent(QStringLiteral("EditYData1")));
        for (auto [side, index] : {std::pair{"X", "0"}, {"X", "1"}, {"Y", "0"}}) {
            const TRow r = RowOf(*w, QString::fromLatin1(side), QString::fromLatin1(index));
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
        const TRow x0 = RowOf(*w, "X", "0");
        QCOMPARE(x0.Data->parentWidget(), w->Panel3);
        QCOMPARE(x0.Data->geometry(), QRect(4, 50, 162, 21));
        QCOMPARE(x0.Interval->geometry(), QRect(218, 51, 33, 21));
        QCOMPARE(x0.TimerBox->geometry(), QRect(172, 55, 46, 17));
        QCOMPARE(x0.Hex->geometry(), QRect(253, 55, 38, 17));
        QCOMPARE(x0.Crlf->geometry(), QRect(292, 47, 38, 25));
        QCOMPARE(x0.Csum->geometry(), QRect(331, 47, 34, 25));
        QCOMPARE(x0.Send->geometry(), QRect(367, 47, 44, 25));
        // The second lies a row higher; Panel4 counts on its own.
        QCOMPARE(RowOf(*w, "X", "1").Data->y(), 25);
        const TRow y0 = RowOf(*w, "Y", "0");
        QCOMPARE(y0.Data->parentWidget(), w->Panel4);
        QCOMPARE(y0.Data->geometry(), QRect(4, 50, 143, 21));
        QCOMPARE(y0.Send->geometry(), QRect(348, 47, 44, 25));
    }

    void rowsTakeRoomFromTheReceivePanel() {
        TWindowFixture w;
        const int panel1 = w->Panel1->height();
        AddRows(*w, w->ButtonEkle1, 2);
        QCOMPARE(w->Panel1->height(), panel1); // two rows fit below the header
        AddRows(*w, w->ButtonEkle1, 1);
        QCOMPARE(w->Panel1->height(), panel1 - 25);
        // The template row moved down with its panel; the new row sits three rows above it.
        QCOMPARE(w->EditXData->y(), 73 + 25);
        QCOMPARE(RowOf(*w, "X", "2").Data->y(), 73 + 25 - 75 + 2);
        // Rows keep taking room until the receive panel is 50 pixels high or lower.
        AddRows(*w, w->ButtonEkle2, 20);
        QVERIFY(w->Panel1->height() <= 50);
        QVERIFY(w->Panel1->height() > 25);
        const int floor = w->Panel1->height();
        AddRows(*w, w->ButtonEkle2, 1);
        QCOMPARE(w->Panel1->height(), floor);
        // The headers of both panels lie in front of rows that climbed into them, also of
        // rows that a taller or lower panel moves into them later.
        auto headersInFront = [&] {
            for (auto [panel, headers] :
                 {std::pair{w->Panel3, QList<QWidget*>{w->BitBtn2, w->CheckBoxTimerGoster,
                                                       w->CheckBoxHexGoster, w->CheckBoxCRLFGoster,
                                                       w->CheckBoxCsumGoster}},
                  std::pair{w->Panel4,
                            QList<QWidget*>{w->BitBtn3, w->CheckBoxTimerY, w->CheckBoxHexY,
                                            w->CheckBoxCrlfY, w->CheckBoxCsumY}}}) {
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
        w->Panel2DblClick(w->Panel2); // the receive panel to 100: rows move up
        QVERIFY(headersInFront());
    }

    void columnTogglesHideAndRefit() {
        TWindowFixture w;
        AddRows(*w, w->ButtonEkle1, 1);
        const TRow tpl = RowOf(*w, "X", "");
        const TRow x0 = RowOf(*w, "X", "0");
        auto widths = [&] { return std::pair{tpl.Data->width(), x0.Data->width()}; };

        w->CheckBoxTimerGoster->setChecked(false);
        QVERIFY(!tpl.TimerBox->isVisible() && !tpl.Interval->isVisible());
        QVERIFY(!x0.TimerBox->isVisible() && !x0.Interval->isVisible());
        QVERIFY(RowOf(*w, "Y", "").TimerBox->isVisible()); // the other panel keeps its column
        QCOMPARE(widths(), std::pair(253 - 4, 253 - 4));   // to the Hex box's left

        w->CheckBoxHexGoster->setChecked(false);
        QVERIFY(!x0.Hex->isVisible());
        QCOMPARE(widths(), std::pair(292 - 4, 292 - 4));
        w->CheckBoxCRLFGoster->setChecked(false);
        QVERIFY(!x0.Crlf->isVisible());
        w->CheckBoxCsumGoster->setChecked(false);
        QVERIFY(!x0.Csum->isVisible());
        QVERIFY(x0.Send->isVisible() && x0.Data->isVisible());
        QCOMPARE(widths(), std::pair(367 - 4, 367 - 4)); // to the send button's left

        // A row made while a column is off has it hidden; turning it on shows it everywhere.
        AddRows(*w, w->ButtonEkle1, 1);
        const TRow x1 = RowOf(*w, "X", "1");
        QVERIFY(!x1.Hex->isVisible());
        QCOMPARE(x1.Data->width(), 367 - 4);
        w->CheckBoxHexGoster->setChecked(true);
        QVERIFY(tpl.Hex->isVisible() && x0.Hex->isVisible() && x1.Hex->isVisible());
        QCOMPARE(x1.Data->width(), 253 - 4);
        w->CheckBoxTimerGoster->setChecked(true);
        QCOMPARE(widths(), std::pair(172 - 4, 172 - 4)); // the designed 6-pixel gap is gone

        // The refitted fields keep ending at the column when the panel widens.
        w->Panel3->resize(519, w->Panel3->height());
        w->BitBtn2Click(w->BitBtn2); // collapse and restore: the panel comes back 519 wide
        w->BitBtn2Click(w->BitBtn2);
        QCOMPARE(w->Panel3->width(), 519);
        QCOMPARE(x0.Data->x() + x0.Data->width(), x0.TimerBox->x());
        QCOMPARE(x0.TimerBox->x(), 172 + 100);
    }

    // Rows that climbed past the panel's top edge are out of sight: hidden, so that thousands
    // of them cost neither polish nor paint. They come into sight as the panel grows, with
    // the columns as their toggles say by then.
    void rowsOutOfSightComeIntoSightWhenThePanelGrows() {
        TWindowFixture w;
        AddRows(*w, w->ButtonEkle1, 30);
        // The rows far out of sight have no widgets yet; a lower one has.
        QVERIFY(!w->Panel3->findChild<QLineEdit*>(QStringLiteral("EditXData29")));
        QVERIFY(w->Panel3->findChild<QLineEdit*>(QStringLiteral("EditXData0")));
        w->resize(w->width(), w->height() + 5 * 25);
        QVERIFY(w->Panel3->findChild<QLineEdit*>(QStringLiteral("EditXData12")));
        QVERIFY(w->Panel3->findChild<QLineEdit*>(QStringLiteral("EditXData12"))->isVisible());
        w->resize(w->width(), w->height() - 5 * 25);
        const TRow high = RowOf(*w, "X", "29"); // asked for by name: it gets its widgets
        QVERIFY(high.Data->y() + high.Data->height() < 0);
        QVERIFY(!high.Data->isVisible() && !high.Send->isVisible());
        QVERIFY(RowOf(*w, "X", "0").Data->isVisible());
        w->CheckBoxHexGoster->setChecked(false);
        QVERIFY(!high.Hex->isVisible());

        w->resize(w->width(), w->height() + 30 * 25);
        QVERIFY(high.Data->y() >= 0);
        QVERIFY(high.Data->isVisible() && high.Send->isVisible() && high.TimerBox->isVisible());
        QVERIFY(!high.Hex->isVisible()); // its column is still off
        w->CheckBoxHexGoster->setChecked(true);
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
        QPushButton* collapse = x ? w->BitBtn2 : w->BitBtn3;
        QCheckBox* hexColumn = x ? w->CheckBoxHexGoster : w->CheckBoxHexY;
        AddRows(*w, x ? w->ButtonEkle1 : w->ButtonEkle2, 1);
        const TRow tpl = RowOf(*w, side, "");
        const QRect designed = tpl.Data->geometry();

        collapse->click();
        QCOMPARE(tpl.Data->width(), 0);
        AddRows(*w, x ? w->ButtonEkle1 : w->ButtonEkle2, 1);
        if (toggleColumnWhileCollapsed) {
            hexColumn->setChecked(false);
            hexColumn->setChecked(true);
        }
        collapse->click();

        // A refit closes the designed gap before the Timer box.
        const int fieldEnd =
            toggleColumnWhileCollapsed ? tpl.TimerBox->x() : designed.x() + designed.width();
        for (const char* index : {"", "0", "1"}) {
            const TRow r = RowOf(*w, side, QString::fromLatin1(index));
            QCOMPARE(r.Data->x(), designed.x());
            QCOMPARE(r.Data->x() + r.Data->width(), fieldEnd);
            QCOMPARE(r.TimerBox->x(), tpl.TimerBox->x());
            QCOMPARE(r.Interval->x(), tpl.Interval->x());
        }
        // And they keep in step with the template when the panel is resized afterwards.
        QWidget* panel = x ? w->Panel3 : w->Panel4;
        panel->resize(panel->width() + 60, panel->height());
        const TRow newest = RowOf(*w, side, "1");
        QCOMPARE(newest.Data->width(), tpl.Data->width());
        QCOMPARE(newest.TimerBox->x(), tpl.TimerBox->x());
    }

    void timerRowSendsWhileThePortIsOpen() {
        TWindowFixture w;
        TPtyPair pty;
        AddRows(*w, w->ButtonEkle2, 1);
        const TRow y0 = RowOf(*w, "Y", "0");
        y0.Data->setText(QStringLiteral("T"));
        y0.Interval->setText(QStringLiteral("20"));
        y0.TimerBox->setChecked(true); // no transport yet: stays stopped
        QVERIFY(!y0.Timer->isActive());
        QVERIFY(OpenPortOnPty(*w, pty));
        QVERIFY(!y0.Timer->isActive()); // opening a port later starts nothing
        y0.TimerBox->setChecked(false);
        y0.TimerBox->setChecked(true);
        QVERIFY(y0.Timer->isActive());
        QCOMPARE(y0.Timer->interval(), 20);
        QCOMPARE(ReadServingEvents(pty, 9).left(9), QByteArray("T\r\nT\r\nT\r\n"));
        y0.TimerBox->setChecked(false);
        QVERIFY(!y0.Timer->isActive());
    }

    void intervalZeroNeverSends() {
        TWindowFixture w;
        TPtyPair pty;
        QVERIFY(OpenPortOnPty(*w, pty));
        w->EditXData->setText(QStringLiteral("Z"));
        w->EditXTimer->setText(QStringLiteral("0"));
        w->CheckBoxXTimer->setChecked(true);
        QVERIFY(w->CheckBoxXTimer->isChecked());
        QVERIFY(!w->TimerX->isActive());
        QCOMPARE(ReadServingEvents(pty, 1, 100), QByteArray());
    }

    void editingTheIntervalStopsTheRow() {
        TWindowFixture w;
        TPtyPair pty;
        QVERIFY(OpenPortOnPty(*w, pty));
        AddRows(*w, w->ButtonEkle1, 1);
        const TRow x0 = RowOf(*w, "X", "0");
        x0.TimerBox->setChecked(true);
        QVERIFY(x0.Timer->isActive());
        x0.Interval->setText(QStringLiteral("250"));
        QVERIFY(!x0.Timer->isActive());
        QVERIFY(!x0.TimerBox->isChecked());
        QCOMPARE(x0.Timer->interval(), 250);
        x0.Interval->clear(); // an empty field changes nothing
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
        QVERIFY(OpenPortOnPty(*w, pty));
        AddRows(*w, w->ButtonEkle1, 1);
        const TRow x0 = RowOf(*w, "X", "0");
        x0.TimerBox->setChecked(true);
        x0.Interval->setText(text);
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
        TWindowFixture w;
        TPtyPair pty;
        QVERIFY(OpenPortOnPty(*w, pty));
        AddRows(*w, w->ButtonEkle1, 2);
        AddRows(*w, w->ButtonEkle2, 4);
        w->X = 100;
        AddRows(*w, w->ButtonEkle1, 1);
        w->X = 1000;
        AddRows(*w, w->ButtonEkle1, 1);
        for (QObject* c : w->Components())
            if (auto* edit = qobject_cast<QLineEdit*>(c); edit && c->objectName().contains(u"Data"))
                edit->setText(c->objectName());
        const TRow row = RowOf(*w, side, index);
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
        AddRows(*w, w->ButtonEkle2, 2);
        w->simAta1Click(w->simAta1); // nothing remembered yet: no question
        QVERIFY(w.Dialogs.Queries.isEmpty());

        QPushButton* send = RowOf(*w, "Y", "1").Send;
        QTest::mousePress(send, Qt::RightButton);
        QTest::mouseRelease(send, Qt::RightButton);
        QCOMPARE(w->PopupMenu1HelpContext, QStringLiteral("ButtonYGonder1"));
        w.Dialogs.Answers.push_back(accepts ? std::optional(answer) : std::nullopt);
        w->simAta1->trigger();
        QCOMPARE(w.Dialogs.Queries,
                 QStringList{QStringLiteral("isim ata|yeni buton ismi ver|Gönder")});
        QCOMPARE(send->text(), caption);
        QCOMPARE(send->toolTip(), caption);
        QCOMPARE(send->objectName(), QStringLiteral("ButtonYGonder1"));
        QCOMPARE(RowOf(*w, "Y", "0").Send->text(), QStringLiteral("Gönder"));
    }
};

QTEST_MAIN(TestSendRows)
#include "tst_sendrows.moc"
