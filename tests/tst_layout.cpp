// SPDX-License-Identifier: GPL-3.0-or-later
// The designed window: every control with its name, kind, parent, caption and place, in the
// window's component order; anchors on resize; the start-up state. Then what the window
// keeps whole whatever the user does: captions, long texts, panels behind splitters, a
// window at its minimum size, stored geometry out of range, and the way Tab goes. The
// window wears the program's style here, as the user sees it.

#include "tests/support/PtyPair.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowPort.h"
#include "window/Controls.h"
#include "window/LayoutFocus.h"
#include "window/LayoutGeometry.h"
#include "window/Style.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <set>

namespace {

// One row of the designed layout: the control's object name, its parent's object name, its Qt
// class name, its caption and its place in parent coordinates. A null caption means the caption is
// not checked. An empty caption means the text must be empty.
struct TDesigned {
    const char* name;
    const char* parent;
    const char* kind;
    const char* caption;
    QRect place;
};

// The layout as designed, in component order.
const TDesigned Designed[] = {
    {"Splitter1", "Form1", "TSplitterBar", "", {0, 337, 824, 5}},
    {"Splitter3", "Form1", "TSplitterBar", "", {0, 443, 824, 5}},
    {"Splitter2", "Form1", "TSplitterBar", "", {419, 342, 5, 101}},
    {"Button11", "Form1", "QPushButton", "Gönder", {686, 620, 68, 25}},
    {"Edit5", "Form1", "QLineEdit", "", {8, 621, 549, 21}},
    {"Button12", "Form1", "QPushButton", "Csum", {608, 621, 75, 25}},
    {"Button7", "Form1", "QPushButton", "Gönder", {686, 648, 68, 25}},
    {"Edit6", "Form1", "QLineEdit", "", {8, 649, 549, 21}},
    {"Button13", "Form1", "QPushButton", "Csum", {608, 649, 75, 25}},
    {"Button18", "Form1", "QPushButton", "CR+LF", {563, 621, 39, 25}},
    {"Button19", "Form1", "QPushButton", "CR+LF", {563, 647, 39, 25}},
    {"Panel1", "Form1", "TPanel", "", {0, 0, 824, 337}},
    {"Label1", "Panel1", "QLabel", "Alınan Data", {8, 8, 55, 13}},
    {"Memo1", "Panel1", "TLogView", "", {6, 24, 810, 307}},
    {"CheckBoxSureGoster", "Panel1", "QCheckBox", "Süre Göster", {637, 5, 80, 17}},
    {"CheckBoxYeniSatiraEkle", "Panel1", "QCheckBox", "Yeni Satıra Ekle", {723, 5, 97, 17}},
    {"Panel2", "Form1", "TPanel", "", {0, 448, 824, 152}},
    {"Label3", "Panel2", "QLabel", "Baud Rate", {76, 32, 51, 13}},
    {"Label4", "Panel2", "QLabel", "Data Bit", {174, 54, 38, 13}},
    {"Label5", "Panel2", "QLabel", "Parity", {186, 76, 26, 13}},
    {"Label6", "Panel2", "QLabel", "Stop Bit", {175, 101, 37, 13}},
    {"Label7", "Panel2", "QLabel", "Comport", {88, 6, 39, 13}},
    {"Label9", "Panel2", "QLabel", "Çevirilecek Data", {281, 52, 78, 13}},
    {"Label10", "Panel2", "QLabel", "İp", {410, 6, 9, 13}},
    {"OpenIndicator", "Panel2", "TShape", "", {171, 73, 9, 19}},
    {"Label2", "Panel2", "QLabel", "usb Send Report Id:", {448, 52, 95, 13}},
    {"ComboBox1", "Panel2", "QComboBox", "", {130, 27, 145, 21}},
    {"ComboBox2", "Panel2", "QComboBox", "", {218, 50, 57, 21}},
    {"ComboBox3", "Panel2", "QComboBox", "", {218, 73, 57, 21}},
    {"ComboBox4", "Panel2", "QComboBox", "", {218, 100, 57, 21}},
    {"ComboBox5", "Panel2", "QComboBox", "", {131, 2, 102, 21}},
    {"Button2", "Panel2", "QPushButton", "Kaydet", {-1, 50, 75, 21}},
    {"Button4", "Panel2", "QPushButton", "Port Kapat", {0, 97, 74, 21}},
    {"GroupBox1", "Panel2", "QGroupBox", "CSum", {591, 25, 229, 92}},
    {"Label8", "GroupBox1", "QLabel", "Offset", {8, 16, 28, 13}},
    {"Label12", "GroupBox1", "QLabel", "CR LF", {126, 13, 30, 13}},
    {"Edit2", "GroupBox1", "QLineEdit", nullptr, {40, 11, 65, 21}},
    {"RadioGroup1", "GroupBox1", "TRadioGroup", "Sıra", {4, 34, 105, 53}},
    {"RadioGroup2", "GroupBox1", "TRadioGroup", "Csum Durumu", {132, 37, 89, 51}},
    {"EditCRLF", "GroupBox1", "QLineEdit", "0D 0A", {160, 10, 66, 21}},
    {"Button6", "Panel2", "QPushButton", "Temizle", {-1, 27, 75, 22}},
    {"CheckBoxGonderSonrasiSatirEkle",
     "Panel2",
     "QCheckBox",
     "Gönderden sonra Satır Ekle",
     {674, 3, 152, 17}},
    {"CheckBoxAlmaHexString", "Panel2", "QCheckBox", "hex / string", {598, 2, 73, 17}},
    {"EditCevirilecekData", "Panel2", "QLineEdit", "", {281, 71, 261, 21}},
    {"ButtonCevir", "Panel2", "QPushButton", "Çevir", {548, 70, 37, 24}},
    {"EditCevrilenData", "Panel2", "QLineEdit", "", {281, 95, 304, 21}},
    {"EditIP", "Panel2", "QLineEdit", nullptr, {352, 4, 175, 21}},
    {"Editport", "Panel2", "QLineEdit", nullptr, {533, 5, 47, 21}},
    {"Button3", "Panel2", "QPushButton", "Port Ac", {-1, 73, 75, 21}},
    {"CheckBoxTcpClient", "Panel2", "QCheckBox", "Tcp Client", {284, 6, 68, 17}},
    {"CheckBoxHexStr2", "Panel2", "QCheckBox", "hex /str", {367, 48, 58, 17}},
    {"CheckBoxTcpServer", "Panel2", "QCheckBox", "Tcp Server ", {504, 29, 81, 17}},
    {"Button33", "Panel2", "QPushButton", "listele", {239, 3, 39, 22}},
    {"Button9", "Panel2", "QPushButton", "Gönder", {746, 118, 68, 25}},
    {"Button10", "Panel2", "QPushButton", "Csum", {683, 118, 58, 25}},
    {"Button17", "Panel2", "QPushButton", "CR+LF", {638, 118, 39, 25}},
    {"CheckBox13", "Panel2", "QCheckBox", "Hex", {598, 122, 37, 17}},
    {"Edit4", "Panel2", "QLineEdit", "", {1, 120, 584, 21}},
    {"BitBtn1", "Panel2", "QPushButton", "-", {3, 7, 28, 20}},
    {"ScanBut", "Panel2", "QPushButton", "Usb Tara", {80, 51, 55, 21}},
    {"CloseButton", "Panel2", "QPushButton", "Usb Kapat", {80, 97, 69, 21}},
    {"NumberBox", "Panel2", "QLineEdit", "", {146, 72, 18, 21}},
    {"OpenBut", "Panel2", "QPushButton", "usb ac", {80, 73, 60, 21}},
    {"ReportIdEdit", "Panel2", "QLineEdit", "0", {549, 51, 33, 21}},
    {"CheckBoxIdTcp", "Panel2", "QCheckBox", "idtcp", {284, 25, 62, 17}},
    {"CheckBoxHttpRequest", "Panel2", "QCheckBox", "HttpRequest", {352, 25, 89, 17}},
    {"Panel3", "Form1", "TPanel", "", {0, 342, 419, 101}},
    {"ButtonXGonder", "Panel3", "QPushButton", "Gönder", {367, 72, 44, 25}},
    {"ButtonXCSUM", "Panel3", "QPushButton", "Csum", {331, 72, 34, 25}},
    {"EditXTimer", "Panel3", "QLineEdit", "1000", {218, 74, 33, 21}},
    {"CheckBoxXTimer", "Panel3", "QCheckBox", "Timer", {172, 76, 46, 17}},
    {"CheckBoxXHex", "Panel3", "QCheckBox", "Hex", {253, 76, 38, 17}},
    {"ButtonXCRLF", "Panel3", "QPushButton", "CR+LF", {292, 72, 38, 25}},
    {"EditXData", "Panel3", "QLineEdit", "", {4, 73, 162, 21}},
    {"BitBtn2", "Panel3", "QPushButton", "-", {3, 0, 28, 20}},
    {"CheckBoxTimerGoster", "Panel3", "QCheckBox", "timer", {48, 1, 49, 17}},
    {"CheckBoxHexGoster", "Panel3", "QCheckBox", "hex", {96, 1, 39, 17}},
    {"CheckBoxCRLFGoster", "Panel3", "QCheckBox", "crlf", {138, 1, 35, 17}},
    {"CheckBoxCsumGoster", "Panel3", "QCheckBox", "csum", {180, 1, 49, 17}},
    {"ButtonEkle1", "Panel3", "QPushButton", "Ekle", {322, 0, 97, 16}},
    {"Panel4", "Form1", "TPanel", "", {424, 342, 400, 101}},
    {"ButtonYGonder", "Panel4", "QPushButton", "Gönder", {348, 72, 44, 25}},
    {"ButtonYCSUM", "Panel4", "QPushButton", "Csum", {312, 72, 34, 25}},
    {"EditYTimer", "Panel4", "QLineEdit", "1000", {199, 74, 33, 21}},
    {"CheckBoxYTimer", "Panel4", "QCheckBox", "Timer", {153, 76, 46, 17}},
    {"CheckBoxYHex", "Panel4", "QCheckBox", "Hex", {234, 76, 38, 17}},
    {"ButtonYCRLF", "Panel4", "QPushButton", "CR+LF", {273, 72, 38, 25}},
    {"EditYData", "Panel4", "QLineEdit", "", {4, 73, 143, 21}},
    {"BitBtn3", "Panel4", "QPushButton", "-", {1, 0, 28, 20}},
    {"CheckBoxTimerY", "Panel4", "QCheckBox", "timer", {40, 3, 49, 17}},
    {"CheckBoxHexY", "Panel4", "QCheckBox", "hex", {88, 3, 39, 17}},
    {"CheckBoxCrlfY", "Panel4", "QCheckBox", "crlf", {130, 3, 35, 17}},
    {"CheckBoxCsumY", "Panel4", "QCheckBox", "csum", {172, 3, 49, 17}},
    {"ButtonEkle2", "Panel4", "QPushButton", "Ekle", {302, 0, 97, 16}},
};

// Buttons are tried first, so a QPushButton or a QCheckBox answers with its text. A control of any
// other type yields an empty string, which matches the empty designed captions of splitters and
// panels.
QString CaptionOf(const QObject* c) {
    if (auto* b = qobject_cast<const QAbstractButton*>(c))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(c))
        return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(c))
        return e->text();
    if (auto* g = qobject_cast<const QGroupBox*>(c))
        return g->title();
    return QString();
}

// Sibling controls of the designed window whose rectangles meet, as "A/B" in component order.
std::set<QString> Overlaps(const TForm1& form) {
    // Only the first std::size(Designed) components are looked at. These are the designed
    // controls, so the six non-visual components and any rows added later never count. Hidden
    // controls are skipped.
    std::vector<QWidget*> controls;
    for (size_t i = 0; i < std::size(Designed); ++i)
        if (auto* w = qobject_cast<QWidget*>(form.Components()[i]); w && w->isVisible())
            controls.push_back(w);
    std::set<QString> found;
    // Each pair is taken once, i before j, so a pair is named in component order. Only children of
    // the same parent are compared. QRect::intersects needs a shared pixel: ComboBox4 (rows 100 to
    // 120) and Edit4 (rows 120 to 140) meet on row 120 where their x ranges cross. Panel1 (rows 0
    // to 336) and Splitter1 (from row 337) only touch, so they do not meet.
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (controls[i]->parentWidget() == controls[j]->parentWidget() &&
                controls[i]->geometry().intersects(controls[j]->geometry()))
                found.insert(controls[i]->objectName() + u'/' + controls[j]->objectName());
    return found;
}

// Where the designed places themselves meet (a pixel or two, and "İp" inside its field).
const std::set<QString> DesignedOverlaps = {
    "ComboBox4/Edit4",
    "Label10/EditIP",
    "ButtonCevir/ReportIdEdit",
    "CheckBoxTimerGoster/CheckBoxHexGoster",
    "CheckBoxTimerY/CheckBoxHexY",
};

// Drags a splitter by the mouse from its middle to delta pixels along its axis, and lets go.
void Drag(TSplitterBar* bar, int delta) {
    // The press starts at the bar's own centre in bar coordinates. A bar aligned alLeft is dragged
    // along x, and every other bar along y.
    const QPoint from = bar->rect().center();
    const QPoint to =
        from + (bar->Align() == TSplitterBar::alLeft ? QPoint(delta, 0) : QPoint(0, delta));
    // sendEvent delivers each event at once, so the bar has handled press, move and release before
    // Drag returns. Callers read the new geometry right away.
    auto send = [bar](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, bar->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    // The release carries LeftButton as the button that changed, but no buttons are still held, as
    // a real release would report.
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The panels keep their minimum and every splitter lies inside the client area.
void VerifyPanelsInReach(const TWindowFixture& w) {
    // The bars are children of the form, so their geometry is in the same coordinates as the
    // form's rect. Each bar must lie wholly inside it.
    for (const char* splitter : {"Splitter1", "Splitter2", "Splitter3"}) {
        const auto* bar = w.Get<TSplitterBar>(splitter);
        QVERIFY2(w->rect().contains(bar->geometry()), splitter);
    }
    auto panel = [&](const char* name) { return w.Get<TPanel>(name); };
    QVERIFY(panel("Panel1")->height() >= MinPanel1Height);
    QVERIFY(panel("Panel3")->height() >= MinRowAreaHeight);
    QVERIFY(panel("Panel2")->height() >= MinPanel2Height);
    QVERIFY(panel("Panel3")->width() >= MinPanel3Width);
    QVERIFY(panel("Panel4")->width() >= MinPanel4Width);
    // QRect::bottom() is y + height - 1. Equality with height - 1 means the control panel ends on
    // the last client row, with no gap and no overflow. The right edge of Panel4 is checked the
    // same way.
    QCOMPARE(panel("Panel2")->geometry().bottom(), w->height() - 1);
    QCOMPARE(panel("Panel4")->geometry().right(), w->width() - 1);
}

// The result is a [Durum] section header followed by the given key lines, encoded as UTF-8. Each
// caller's line must already end in CRLF.
QByteArray DataIni(const QString& durum) {
    return ("[Durum]\r\n" + durum).toUtf8();
}

// An unnamed widget is named by its button text. This is how the two radio buttons in the tab
// order appear. Every unnamed widget passed in must therefore be a QAbstractButton.
QStringList Names(const QList<QWidget*>& widgets) {
    QStringList names;
    for (const QWidget* w : widgets)
        names << (w->objectName().isEmpty() ? static_cast<const QAbstractButton*>(w)->text()
                                            : w->objectName());
    return names;
}

} // namespace

// Each slot builds its own TWindowFixture, so no window state carries from one test to the next.
// Only the application font and style, set once, are shared.
class TestLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before every other slot. Each window created afterwards measures its captions with
    // this font and style, and the caption-width and overlap checks depend on that.
    void initTestCase() {
        QApplication::setFont(TForm1::DesignedFont());
        ApplyDarkGoldStyle(*qApp);
    }

    void everyDesignedControlInOrder() {
        TWindowFixture w;
        const auto& order = w->Components();
        // The designed controls come first, in table order, followed by the non-visual components.
        // The count therefore checks that nothing extra sits between them.
        QCOMPARE(order.size(), std::size(Designed) + 6); // and the six non-visual components
        for (size_t i = 0; i < std::size(Designed); ++i) {
            const TDesigned& d = Designed[i];
            QObject* c = order[i];
            QCOMPARE(c->objectName(), QString::fromLatin1(d.name));
            // inherits() matches by meta-object class name, so a kind must be the name of a
            // Q_OBJECT class or one of its bases.
            QVERIFY2(c->inherits(d.kind), d.name);
            auto* widget = qobject_cast<QWidget*>(c);
            QVERIFY(widget);
            // The parent is compared by object name, so the form itself must carry the object name
            // Form1.
            QCOMPARE(widget->parentWidget()->objectName(), QString::fromLatin1(d.parent));
            // A null caption skips the check; this applies to Edit2, EditIP and Editport. An empty
            // string instead demands empty text.
            if (d.caption)
                QCOMPARE(CaptionOf(c), QString::fromUtf8(d.caption));
            if (qobject_cast<QLabel*>(c)) {
                QCOMPARE(widget->pos(), d.place.topLeft()); // labels size to their text
            } else if (qobject_cast<QCheckBox*>(c)) {
                // Boxes widen to their caption and stay inside their parent.
                QCOMPARE(widget->y(), d.place.y());
                // A box may widen to fit its caption but keeps its designed row and height. For
                // example, CheckBoxGonderSonrasiSatirEkle is designed from x 674 with width 152,
                // ending past the 824-wide Panel2. Only the part of its designed rectangle inside
                // the parent's contents rect must stay covered.
                QCOMPARE(widget->height(), d.place.height());
                QVERIFY2(widget->geometry().contains(
                             d.place.intersected(widget->parentWidget()->contentsRect())),
                         d.name);
            } else {
                // Every other control must match exactly, including Button2's designed x of -1.
                QCOMPARE(widget->geometry(), d.place);
            }
            // The lower-cased name must find the same object, so FindComponent's lookup ignores
            // case.
            QCOMPARE(w->FindComponent(QString::fromLatin1(d.name).toLower()), c);
        }
        QStringList rest;
        for (size_t i = std::size(Designed); i < order.size(); ++i)
            rest << order[i]->objectName();
        // The six non-visual components in their exact order.
        QCOMPARE(rest, QStringList({"IdUDPServer1", "TimerX", "TimerY", "PopupMenu1", "simAta1",
                                    "IdTCPClient1"}));
        QCOMPARE(w.Get<QAction>("simAta1")->text(), QStringLiteral("İsim Ata"));
    }

    void startUpState() {
        TWindowFixture w;
        QCOMPARE(w->windowTitle(), QStringLiteral("Telyolu Test v3.4"));
        QVERIFY(w.Enabled("Button3"));
        QVERIFY(!w.Enabled("Button4"));
        QVERIFY(!w->IsSerialPortOpen());
        QVERIFY(!w->IsUdpChosen());
        // A non-zero marker shows that the load step ran.
        QVERIFY(w->StartupMarker() != 0); // the data load ran at the first showing
        QCOMPARE(w.Get<QComboBox>("ComboBox1")->currentText(), QStringLiteral("9600"));
        // ComboBox5 starts with nothing chosen, although it holds 20 items with "Udp" last at
        // index 19.
        QCOMPARE(w.Get<QComboBox>("ComboBox5")->currentIndex(), -1);
        QCOMPARE(w.Get<QComboBox>("ComboBox5")->count(), 20);
        QCOMPARE(w.Get<QComboBox>("ComboBox5")->itemText(19), QStringLiteral("Udp"));
        // pixelSize() is -1 for a font set in points, so these checks also require the fonts to be
        // set in pixels: 11 for the form and 9 for Button17.
        QCOMPARE(w->font().pixelSize(), 11);
        QCOMPARE(w.Get("Button17")->font().pixelSize(), 9);
        QVERIFY(w.Get<QTimer>("TimerX")->isActive());
        QVERIFY(w.Get<QTimer>("TimerY")->isActive());
        // The spare send lines lie below the client area, out of sight.
        QVERIFY(w.Get("Edit5")->y() >= w->height());
        QVERIFY(w.Get("Edit6")->y() >= w->height());
    }

    void anchorsFollowTheWindow() {
        TWindowFixture w;
        w->resize(1000, 700);
        // The resize may reach the window asynchronously, so the width is polled until it arrives.
        QTRY_COMPARE(w->width(), 1000);
        // The bottom panel keeps its height; right-anchored controls move, stretched ones widen.
        QCOMPARE(w.Get<TPanel>("Panel2")->geometry(), QRect(0, 548, 1000, 152));
        QCOMPARE(w.Get("Button9")->geometry(), QRect(922, 118, 68, 25));
        QCOMPARE(w.Get("Edit4")->geometry(), QRect(1, 120, 760, 21));
        QCOMPARE(w.Get("Memo1")->geometry(), QRect(6, 24, 986, 307));
        // The row area takes the extra height: Panel4 grows from 400 by 101 to 576 by 201.
        // ButtonYGonder follows its right and bottom edges, from (348, 72) to (524, 172).
        QCOMPARE(w.Get<TPanel>("Panel4")->geometry(), QRect(424, 342, 576, 201));
        QCOMPARE(w.Get("ButtonYGonder")->geometry(), QRect(524, 172, 44, 25));
        // The spare lines stay the same distance below the bottom edge.
        QCOMPARE(w.Get("Edit5")->geometry(), QRect(8, 721, 725, 21));
    }

    // ---- captions, minimum size, splitters ----

    // The font is wider than the original's: every caption shows whole at the designed size,
    // and no box that widened to fit covers another control.
    void captionsShowWholeAtTheDesignedSize() {
        // Checkboxes are measured with CaptionExtent and labels with the label font's horizontal
        // advance of the text. Every other control has an extent of -1 and is skipped.
        TWindowFixture w;
        for (size_t i = 0; i < std::size(Designed); ++i) {
            auto* c = qobject_cast<QWidget*>(w->Components()[i]);
            const QRect inside = c->parentWidget()->contentsRect();
            int extent = -1;
            if (auto* box = qobject_cast<QCheckBox*>(c))
                extent = CaptionExtent(box);
            else if (auto* label = qobject_cast<QLabel*>(c))
                extent = label->fontMetrics().horizontalAdvance(label->text());
            if (extent < 0)
                continue;
            // The control must be at least as wide as its caption, and the caption's pixels, from
            // x to x + extent - 1, must fall inside the parent's contents rect.
            QVERIFY2(c->width() >= extent, Designed[i].name);
            QVERIFY2(c->x() >= inside.left() && c->x() + extent - 1 <= inside.right(),
                     Designed[i].name);
        }
        // Exact equality means no new overlap appeared and every designed one is still there.
        QCOMPARE(Overlaps(*w), DesignedOverlaps);
    }

    void minimumSizeBringsNoNewOverlap() {
        TWindowFixture w;
        // The minimum is set on the window itself, so asking for 1 by 1 is clamped to
        // MinClientSize.
        QCOMPARE(w->minimumSize(), MinClientSize);
        w->resize(1, 1);
        QCOMPARE(w->size(), MinClientSize);
        const std::set<QString> found = Overlaps(*w);
        // At the minimum size, any pair that meets must be one the designed places already had.
        for (const QString& pair : found)
            QVERIFY2(DesignedOverlaps.count(pair), qPrintable(pair));
        VerifyPanelsInReach(w);
        QVERIFY(w.Get<TPanel>("Panel3")->height() >=
                MinRowAreaHeight); // the receive panel gave way
        // The width is the least at which the control panel's anchors keep the CSum group
        // off the "Tcp Server " box.
        w->setMinimumSize(0, 0);
        // With the minimum lifted, one pixel less in width must make the CSum group meet the "Tcp
        // Server " box. This shows the minimum width is the least one that keeps them apart.
        w->resize(MinClientSize.width() - 1, MinClientSize.height());
        QVERIFY(Overlaps(*w).count(QStringLiteral("GroupBox1/CheckBoxTcpServer")));
    }

    void splittersStayInsideTheWindow_data() {
        QTest::addColumn<QString>("splitter");
        QTest::addColumn<int>("delta");
        // Six rows, each bar dragged 5000 pixels each way, named for example "Splitter2 by -5000".
        for (const char* name : {"Splitter1", "Splitter2", "Splitter3"})
            for (int delta : {-5000, 5000})
                QTest::addRow("%s by %d", name, delta) << QString::fromLatin1(name) << delta;
    }

    void splittersStayInsideTheWindow() {
        QFETCH(QString, splitter);
        QFETCH(int, delta);
        TWindowFixture w;
        auto* bar = w.Get<TSplitterBar>(splitter);
        const QRect start = bar->geometry();
        // 5000 pixels is beyond any client size here, so the bar must stop at a limit that still
        // leaves the panels in reach. It must also have moved at all.
        Drag(bar, delta);
        VerifyPanelsInReach(w);
        QVERIFY(bar->geometry() != start);
        // The bar follows the pointer back from where it stopped, and can be grabbed again.
        Drag(bar, 0);
        // Dragging 5000 back runs into the opposite limit, so the bar is still off its start.
        Drag(bar, -delta);
        QVERIFY(bar->geometry() != start);
        const QRect stopped = bar->geometry();
        // Each drag starts from the bar's centre, so the offset from where the bar stopped back to
        // its start must bring it back pixel for pixel. This holds only while the bar follows the
        // pointer one to one within its range.
        Drag(bar, (bar->Align() == TSplitterBar::alLeft ? start.x() - stopped.x()
                                                        : start.y() - stopped.y()));
        QCOMPARE(bar->geometry(), start);
    }

    // A stored receive panel taller than the window would hide the rows and the control panel.
    void storedPanelHeightIsKeptInsideTheWindow() {
        // The setup callback writes Data.ini into the fixture's directory before the window reads
        // it.
        TWindowFixture w([](const QString& dir) {
            TWindowFixture::WriteFile(dir, "Data.ini",
                                      DataIni("panel1Width=100000\r\npanel1Height=100000\r\n"));
        });
        VerifyPanelsInReach(w);
        QCOMPARE(w.Get<TPanel>("Panel1")->width(), w->width());
        // A receive panel stored far too large is cut down until the row area sits exactly at its
        // minimum height.
        QCOMPARE(w.Get<TPanel>("Panel3")->height(), MinRowAreaHeight);
        // The panels are checked again after the double-click, so whatever it changes must also
        // keep them in reach.
        w.DoubleClick("Panel1");
        VerifyPanelsInReach(w);
    }

    // Sizes and places from Data.ini that no screen can show: the window comes up between its
    // minimum and the screen, reachable, its panels inside; in range, exactly as stored.
    void storedGeometryIsBroughtIntoRange_data() {
        QTest::addColumn<QString>("durum");
        // An empty expected rectangle turns off the exact comparison, so only the range checks
        // apply.
        QTest::addColumn<QRect>("expected"); // the outer rectangle; empty: only in range
        QTest::newRow("in range") << "formWidth=900\r\nformHeight=700\r\nformLeft=20\r\n"
                                     "formTop=30\r\n"
                                  << QRect(20, 30, 900, 700);
        QTest::newRow("huge") << "formWidth=100000\r\nformHeight=100000\r\n" << QRect();
        QTest::newRow("zero") << "formWidth=0\r\nformHeight=0\r\n" << QRect();
        QTest::newRow("negative") << "formWidth=-20\r\nformHeight=-1\r\n" << QRect();
        // The values at the int limits make any sum of place and size overflow, for example
        // formLeft plus formWidth.
        QTest::newRow("largest") << "formWidth=2147483647\r\nformHeight=2147483647\r\n"
                                    "formLeft=2147483647\r\nformTop=2147483647\r\n"
                                    "panel1Width=2147483647\r\npanel1Height=2147483647\r\n"
                                 << QRect();
        // The smallest int has no positive counterpart, so negating it or subtracting from it
        // overflows as well.
        QTest::newRow("smallest") << "formWidth=-2147483648\r\nformHeight=-2147483648\r\n"
                                     "formLeft=-2147483648\r\nformTop=-2147483648\r\n"
                                     "panel1Width=-2147483648\r\npanel1Height=-2147483648\r\n"
                                  << QRect();
    }

    void storedGeometryIsBroughtIntoRange() {
        QFETCH(QString, durum);
        QFETCH(QRect, expected);
        TWindowFixture w([&](const QString& dir) {
            TWindowFixture::WriteFile(dir, "Data.ini", DataIni(durum));
        });
        const QRect screen = w->screen()->availableGeometry();
        // The checks use the outer frame, title bar included, against the screen's available
        // geometry.
        const QRect outer = w->frameGeometry();
        if (!expected.isEmpty())
            QCOMPARE(outer, expected);
        QVERIFY(w->width() >= MinClientSize.width() && w->height() >= MinClientSize.height());
        QVERIFY(outer.width() <= screen.width() && outer.height() <= screen.height());
        // The window's top-left corner lies on the screen, or at least part of the window does.
        QVERIFY(screen.contains(outer.topLeft()) || screen.intersects(outer));
        VerifyPanelsInReach(w);
    }

    // The rule itself, with more than one screen: what is in reach stays as stored.
    void reachableOuterRect_data() {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("expected");
        // Two screens side by side, the second taller; a task bar at the top of the first.
        QTest::newRow("on the first") << QRect(100, 100, 900, 700) << QRect(100, 100, 900, 700);
        // The first screen spans rows 30 to 1023. The second spans x 1280 to 3199 and rows 0 to
        // 1199.
        QTest::newRow("on the second") << QRect(1500, 900, 900, 700) << QRect(1500, 900, 900, 700);
        QTest::newRow("across both") << QRect(1000, 50, 900, 700) << QRect(1000, 50, 900, 700);
        // The window is moved down to y 30, the first screen's top, out from under the task bar.
        QTest::newRow("under the task bar") << QRect(100, 10, 900, 700) << QRect(100, 30, 900, 700);
        // Moved from y 1100 to 1000, which leaves exactly 24 rows, 1000 to 1023, on the first
        // screen.
        QTest::newRow("below the first, beside the second")
            << QRect(100, 1100, 900, 700) << QRect(100, 1000, 900, 700);
        // Moved from x -5000 to -800, which leaves the rightmost 100 pixels of the 900 on the
        // first screen.
        QTest::newRow("far left") << QRect(-5000, 200, 900, 700) << QRect(-800, 200, 900, 700);
        // Cut to the whole first screen.
        QTest::newRow("too big for the first")
            << QRect(0, 30, 3000, 3000) << QRect(0, 30, 1280, 994);
        // Grown to the 830 by 320 least size passed to the rule.
        QTest::newRow("too small") << QRect(10, 40, 5, 5) << QRect(10, 40, 830, 320);
    }

    void reachableOuterRect() {
        QFETCH(QRect, stored);
        QFETCH(QRect, expected);
        const QList<QRect> screens = {QRect(0, 30, 1280, 994), QRect(1280, 0, 1920, 1200)};
        // The screens, the least outer size and the value 24 are passed in, so the result does not
        // depend on the displays the test runs on.
        QCOMPARE(ReachableOuterRect(stored.x(), stored.y(), stored.width(), stored.height(),
                                    QSize(830, 320), screens, 24),
                 expected);
    }

    // ---- long texts ----

    // The toolkit's edit fields cut at 32,767 characters unless told otherwise.
    void editFieldsHoldAnyLength() {
        TWindowFixture w;
        // One row is added on each panel first, so their fields are counted and filled too.
        w.Click("ButtonEkle1");
        w.Click("ButtonEkle2");
        // 1 << 20 is 1,048,576 characters of a non-ASCII letter, far beyond the toolkit's default
        // limit.
        const QString megabyte(1 << 20, u'ş');
        int fields = 0;
        for (QObject* c : w->Components())
            if (auto* edit = qobject_cast<QLineEdit*>(c)) {
                const QSignalBlocker quiet(edit); // an interval field would refuse the text
                edit->setText(megabyte);
                QVERIFY2(edit->text() == megabyte, qPrintable(edit->objectName()));
                edit->clear();
                ++fields;
            }
        // The 15 designed QLineEdit controls, from Edit5 to EditYData, plus two fields for each
        // added row.
        QCOMPARE(fields, 15 + 2 * 2); // the designed fields and two rows
    }

    void longRowSurvivesDataIni() {
        // Beyond its length, the row carries a non-ASCII letter and a CRLF inside the value, so it
        // tests that Data.ini keeps line breaks and UTF-8 text.
        const QString row = QString(1 << 20, u'A') + QStringLiteral(" ü\r\nson ");
        QTemporaryDir dir;
        {
            // The first form lives in its own scope, so it is closed and destroyed before the
            // second is built on the same directory. The second sees only what the first left
            // there.
            TForm1 form(dir.path());
            form.show();
            TWindowFixture::ClickOn(form.Find<QPushButton>("ButtonEkle1"));
            // EditXData0 is the field of the row that ButtonEkle1 just added.
            TWindowFixture::TypeInto(form.Find<QLineEdit>("EditXData0"), row);
            TWindowFixture::TypeInto(form.Find<QLineEdit>("EditYData"), row);
            form.close();
        }
        TForm1 form(dir.path());
        form.show();
        QCOMPARE(form.Find<QLineEdit>("EditXData0")->text(), row);
        QCOMPARE(form.Find<QLineEdit>("EditYData")->text(), row);
    }

    void cevirConvertsLongTextsWhole() {
        TWindowFixture w;
        QString text;
        // 11,000 characters cycling a to z, so a cut or repeated piece would show in the
        // comparison.
        for (int i = 0; i < 11000; ++i)
            text += QChar(u'a' + i % 26);
        w.Type("EditCevirilecekData", text);
        w.Click("ButtonCevir");
        // The result goes both to EditCevrilenData and to Edit4. Decoding Edit4 must give back the
        // original text.
        QCOMPARE(w.Text("EditCevrilenData"), TextToHexText(text));
        QCOMPARE(w.Text("Edit4"), TextToHexText(text));
        QCOMPARE(HexTextToText(w.Text("Edit4")), text);
    }

    // ---- keyboard ----

    void tabFollowsTheLayout() {
        TWindowFixture w;
        // Keys only reach the window once it is active, so the test waits for that before reading
        // the focus.
        QApplication::setActiveWindow(w.Form.get());
        QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
        QCOMPARE(QApplication::focusWidget(), w.Get("CheckBoxSureGoster"));
        const QStringList expected = {
            // Panel1
            "CheckBoxSureGoster", "CheckBoxYeniSatiraEkle", "Memo1",
            // Panel3, then Panel4: the header, then the row
            "BitBtn2", "CheckBoxTimerGoster", "CheckBoxHexGoster", "CheckBoxCRLFGoster",
            "CheckBoxCsumGoster", "ButtonEkle1", "EditXData", "CheckBoxXTimer", "EditXTimer",
            "CheckBoxXHex", "ButtonXCRLF", "ButtonXCSUM", "ButtonXGonder", "BitBtn3",
            "CheckBoxTimerY", "CheckBoxHexY", "CheckBoxCrlfY", "CheckBoxCsumY", "ButtonEkle2",
            "EditYData", "CheckBoxYTimer", "EditYTimer", "CheckBoxYHex", "ButtonYCRLF",
            "ButtonYCSUM", "ButtonYGonder",
            // Panel2, line by line; the CSum group where it stands, its radio groups one stop
            "BitBtn1", "ComboBox5", "Button33", "CheckBoxTcpClient", "EditIP", "Editport",
            "CheckBoxAlmaHexString", "CheckBoxGonderSonrasiSatirEkle", "Button6", "ComboBox1",
            "CheckBoxIdTcp", "CheckBoxHttpRequest", "CheckBoxTcpServer", "Edit2", "EditCRLF",
            "1. den itibaren", "Birleşik", "Button2", "ScanBut", "ComboBox2", "CheckBoxHexStr2",
            "ReportIdEdit", "Button3", "OpenBut", "NumberBox", "ComboBox3", "EditCevirilecekData",
            "ButtonCevir", "CloseButton", "ComboBox4", "EditCevrilenData", "Edit4", "CheckBox13",
            "Button17", "Button10", "Button9"};
        QList<QWidget*> visited;
        // The focus is recorded before each Tab, once per expected name. After the last Tab the
        // focus must have wrapped round to the first control.
        for (qsizetype i = 0; i < expected.size(); ++i) {
            visited << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(Names(visited), expected);
        QCOMPARE(QApplication::focusWidget(), visited.front()); // round again
        // Backtab from the first control goes to the last one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), visited.back());
        // A row added on a panel joins where it stands; a hidden column drops out.
        w.Click("ButtonEkle1");
        w.SetChecked("CheckBoxTimerGoster", false);
        // TabOrder is read directly here. The added row, EditXData0, must sit after ButtonEkle1
        // and before the designed row. With the timer column unchecked, its fields leave the
        // order.
        const QStringList now = Names(TabOrder(w.Form.get()));
        const qsizetype row = now.indexOf("EditXData0");
        QVERIFY(row > now.indexOf("ButtonEkle1") && row < now.indexOf("EditXData"));
        QVERIFY(!now.contains("EditXTimer") && !now.contains("CheckBoxXTimer0"));
    }

    // An unplugged adapter disables "Port Kapat": its focus goes to "Port Ac", any other
    // stays where the user left it.
    void unplugLeavesTheFocusInPlace() {
        TWindowFixture w;
        QApplication::setActiveWindow(w.Form.get());
        QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
        QWidget* portOpen = w.Get("Button3");
        QWidget* portClose = w.Get("Button4");
        // The first round checks a focus elsewhere, which must stay put. The second checks a focus
        // on Button4, which must move to Button3 once Button4 is disabled.
        for (QWidget* userFocus : {w.Get("EditXData"), portClose}) {
            // Each round gets its own pty, destroyed at the end of the round. The second round
            // therefore opens the port on a fresh device.
            TPtyPair pty;
            QVERIFY(OpenPortOnPty(w, pty));
            userFocus->setFocus();
            // Closing the master end makes the device vanish under the open port. The test then
            // waits until the window notices it and closes the port.
            pty.CloseMaster();
            QTRY_VERIFY(!w->IsSerialPortOpen());
            QCOMPARE(QApplication::focusWidget(), userFocus == portClose ? portOpen : userFocus);
        }
    }
};

// QTEST_MAIN supplies a main() that creates the QApplication and runs every private slot in order.
// The moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
