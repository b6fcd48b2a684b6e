// SPDX-License-Identifier: GPL-3.0-or-later
// The window's controls as designed: names, kinds, captions, places, anchors, fonts and
// states, created in the window's component order.

#include "log/LogView.h"
#include "net/NetComponents.h"
#include "platform/Anchors.h"
#include "window/Controls.h"
#include "window/LayoutFocus.h"
#include "window/LayoutGeometry.h"
#include "window/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

// The window starts at this size. The designed control places below are given in this client
// area's coordinates.
constexpr int DesignedClientWidth = 824;
constexpr int DesignedClientHeight = 600;

// At 9 pixels the letters of this face run together; half a pixel between them keeps the
// small captions readable in the same width.
QFont SmallFont(const QWidget* w) {
    // The caller's own font is copied, so only the size and spacing differ.
    QFont f = w->font();
    f.setPixelSize(9);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return f;
}

} // namespace

// Components are kept in call order. FindComponent indexes this list from the end it last reached,
// so entries must only ever be appended.
void TForm1::Own(QObject* component) {
    FComponents.push_back(component);
}

const std::vector<QObject*>& TForm1::Components() const {
    // Lazy rows are created first so the list is complete. The const_cast is needed because
    // creating them appends to FComponents.
    const_cast<TForm1*>(this)->MakeAllRows();
    return FComponents;
}

// Through an index of the names, kept up with the list as it grows (components are only
// ever added): handlers look rows up by name, and a walk of the list made every lookup cost
// as much as the rows there are.
QObject* TForm1::FindComponent(const QString& name) const {
    // A count above the list's size means the list shrank, so the index is rebuilt from scratch
    // rather than trusted.
    if (FNameIndexed > FComponents.size()) {
        FNameIndex.clear();
        FNameIndexed = 0;
    }
    // Only the entries added since the last call are indexed. A duplicate name keeps its first
    // component, the one a walk from the front would find.
    for (; FNameIndexed < FComponents.size(); ++FNameIndexed) {
        QObject* c = FComponents[FNameIndexed];
        const QString key = c->objectName().toCaseFolded();
        if (!FNameIndex.contains(key))
            FNameIndex.insert(key, c);
    }
    // Names are compared case-folded, so "edit2" finds Edit2.
    if (QObject* found = FNameIndex.value(name.toCaseFolded(), nullptr))
        return found;
    // A row that exists but waits for its widgets gets them now (see LazyRows.h).
    if (const_cast<TForm1*>(this)->MakeRowNamed(name))
        return FindComponent(name);
    // Null is returned when neither a component nor a lazy row has the name.
    return nullptr;
}

namespace {

// Creates one control at its designed place with its anchors and registers it.
template <class T, class... Args>
T* Make(TForm1* form, std::vector<QObject*>& order, QWidget* parent, const char* name, QRect place,
        TAnchors anchors, Args&&... args) {
    // The parent is passed last, after the forwarded arguments, so T needs a constructor of the
    // form (args..., parent), as QPushButton(caption, parent) is.
    T* w = new T(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(place);
    SetAnchors(w, anchors);
    // The order vector receives controls in creation order, which is the window's component order.
    order.push_back(w);
    Q_UNUSED(form);
    return w;
}

QPushButton* MakeButton(TForm1* f, std::vector<QObject*>& o, QWidget* p, const char* name,
                        const QString& caption, QRect place, TAnchors anchors) {
    return Make<QPushButton>(f, o, p, name, place, anchors, caption);
}

// The font is wider than the original's: a caption that needs more than its designed box
// widens the box away from its anchored edge, and a caption that would run past its parent's
// edge moves the box in. No other control moves.
void FitCaption(QCheckBox* box, TAnchors anchors) {
    // Take a box at left 637, width 80, anchored top-right, whose caption needs 90 pixels. Its
    // right edge is 716, so the new left is 716 + 1 − 90 = 627 and the right edge stays put.
    const int needed = CaptionExtent(box);
    QRect g = box->geometry();
    if (g.width() < needed) {
        if ((anchors & akRight) && !(anchors & akLeft))
            g.setLeft(g.right() + 1 - needed);
        else
            g.setWidth(needed);
    }
    // Take a parent whose contents end at 823, and a box at left 760 needing 70 pixels. The
    // overhang is 760 + 70 − 1 − 823 = 6, so the box moves to 754 at full width.
    const int overhang = g.left() + needed - 1 - box->parentWidget()->contentsRect().right();
    if (overhang > 0)
        g = QRect(g.left() - overhang, g.top(), needed, g.height());
    // Anchors are set again only when the box moved or grew, so they apply to the new geometry.
    if (g != box->geometry()) {
        box->setGeometry(g);
        SetAnchors(box, anchors);
    }
}

QCheckBox* MakeCheck(TForm1* f, std::vector<QObject*>& o, QWidget* p, const char* name,
                     const QString& caption, QRect place, TAnchors anchors, bool checked = false) {
    auto* c = Make<QCheckBox>(f, o, p, name, place, anchors, caption);
    c->setChecked(checked);
    FitCaption(c, anchors);
    return c;
}

QLineEdit* MakeEdit(TForm1* f, std::vector<QObject*>& o, QWidget* p, const char* name,
                    const QString& text, QRect place, TAnchors anchors) {
    auto* edit = Make<QLineEdit>(f, o, p, name, place, anchors, text);
    HoldAnyLength(edit);
    return edit;
}

// Labels size themselves to their text, as the original's do, so no caption is clipped.
QLabel* MakeLabel(TForm1* f, std::vector<QObject*>& o, QWidget* p, const char* name,
                  const QString& caption, QRect place, TAnchors anchors) {
    // The designed size only seeds the label. adjustSize sizes it to its text, move restores the
    // designed top-left, and the anchors are set again for the new size.
    auto* label = Make<QLabel>(f, o, p, name, place, anchors, caption);
    label->adjustSize();
    label->move(place.topLeft());
    SetAnchors(label, anchors);
    return label;
}

QComboBox* MakeList(TForm1* f, std::vector<QObject*>& o, QWidget* p, const char* name,
                    const QStringList& items, QRect place, TAnchors anchors) {
    auto* c = Make<QComboBox>(f, o, p, name, place, anchors);
    // Each list is non-editable and starts with no item selected. It shows empty until something
    // sets an index.
    c->setEditable(false);
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

const TAnchors LB = akLeft | akBottom;
const TAnchors RB = akRight | akBottom;
const TAnchors LRB = akLeft | akRight | akBottom;
const TAnchors TR = akTop | akRight;
const TAnchors ALL = akLeft | akTop | akRight | akBottom;
// Shorthands for the anchor sets used in the tables below.
const TAnchors NONE = akDefault;

} // namespace

// AlignPanels runs last because it needs every panel and splitter to exist, and it starts from the
// panels' designed heights.
void TForm1::CreateControls() {
    resize(DesignedClientWidth, DesignedClientHeight);
    setMinimumSize(MinClientSize);
    CreateWindowControls();
    CreatePanel1Controls();
    CreatePanel2Controls();
    CreatePanel3Controls();
    CreatePanel4Controls();
    CreateNonVisualComponents();
    AlignPanels();
}

void TForm1::CreateWindowControls() {
    auto& o = FComponents;
    // The splitters come first, so they lead the component list before any panel.
    Splitter1 = new TSplitterBar(this, TSplitterBar::alTop);
    Splitter3 = new TSplitterBar(this, TSplitterBar::alBottom);
    Splitter2 = new TSplitterBar(this, TSplitterBar::alLeft);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    o.push_back(Splitter1);
    o.push_back(Splitter3);
    o.push_back(Splitter2);

    // Two spare send lines sit below the client area, anchored to the bottom: never in view.
    Button11 = MakeButton(this, o, this, "Button11", "Gönder", {686, 620, 68, 25}, RB);
    Edit5 = MakeEdit(this, o, this, "Edit5", "", {8, 621, 549, 21}, LRB);
    Button12 = MakeButton(this, o, this, "Button12", "Csum", {608, 621, 75, 25}, RB);
    Button7 = MakeButton(this, o, this, "Button7", "Gönder", {686, 648, 68, 25}, RB);
    Edit6 = MakeEdit(this, o, this, "Edit6", "", {8, 649, 549, 21}, LRB);
    Button13 = MakeButton(this, o, this, "Button13", "Csum", {608, 649, 75, 25}, RB);
    Button18 = MakeButton(this, o, this, "Button18", "CR+LF", {563, 621, 39, 25}, RB);
    Button19 = MakeButton(this, o, this, "Button19", "CR+LF", {563, 647, 39, 25}, RB);
    // The CR+LF buttons are only 39 pixels wide, which is why they use the small font.
    Button18->setFont(SmallFont(this));
    Button19->setFont(SmallFont(this));
}

void TForm1::CreatePanel1Controls() {
    auto& o = FComponents;
    // Panel1's designed height of 337 is the starting height AlignPanels gives to FitVertical.
    Panel1 = Make<TPanel>(this, o, this, "Panel1", {0, 0, 824, 337}, NONE);
    MakeLabel(this, o, Panel1, "Label1", "Alınan Data", {8, 8, 55, 13}, NONE);
    Memo1 = Make<TLogView>(this, o, Panel1, "Memo1", {6, 24, 810, 307}, ALL);
    CheckBoxSureGoster =
        MakeCheck(this, o, Panel1, "CheckBoxSureGoster", "Süre Göster", {637, 5, 80, 17}, TR);
    CheckBoxYeniSatiraEkle = MakeCheck(this, o, Panel1, "CheckBoxYeniSatiraEkle",
                                       "Yeni Satıra Ekle", {723, 5, 97, 17}, TR);
}

void TForm1::CreatePanel2Controls() {
    auto& o = FComponents;
    Panel2 = Make<TPanel>(this, o, this, "Panel2", {0, 448, 824, 152}, NONE);
    QWidget* p = Panel2;
    MakeLabel(this, o, p, "Label3", "Baud Rate", {76, 32, 51, 13}, LB);
    MakeLabel(this, o, p, "Label4", "Data Bit", {174, 54, 38, 13}, LB);
    MakeLabel(this, o, p, "Label5", "Parity", {186, 76, 26, 13}, LB);
    MakeLabel(this, o, p, "Label6", "Stop Bit", {175, 101, 37, 13}, LB);
    MakeLabel(this, o, p, "Label7", "Comport", {88, 6, 39, 13}, LB);
    MakeLabel(this, o, p, "Label9", "Çevirilecek Data", {281, 52, 78, 13}, LB);
    MakeLabel(this, o, p, "Label10", "İp", {410, 6, 9, 13}, RB);
    OpenIndicator = Make<TShape>(this, o, p, "OpenIndicator", {171, 73, 9, 19}, NONE);
    MakeLabel(this, o, p, "Label2", "usb Send Report Id:", {448, 52, 95, 13}, RB);
    ComboBox1 = MakeList(this, o, p, "ComboBox1",
                         {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"},
                         {130, 27, 145, 21}, LB);
    ComboBox2 = MakeList(this, o, p, "ComboBox2", {"5", "6", "7", "8"}, {218, 50, 57, 21}, LB);
    ComboBox3 = MakeList(this, o, p, "ComboBox3", {"Even", "Mark", "Odd", "None", "Space"},
                         {218, 73, 57, 21}, LB);
    ComboBox4 = MakeList(this, o, p, "ComboBox4", {"1", "1,5", "2"}, {218, 100, 57, 21}, LB);
    // The list holds COM1 to COM19, with "Udp" as the twentieth entry at index 19.
    QStringList ports;
    for (int i = 1; i <= 19; ++i)
        ports << QStringLiteral("COM%1").arg(i);
    ports << QStringLiteral("Udp");
    ComboBox5 = MakeList(this, o, p, "ComboBox5", ports, {131, 2, 102, 21}, LB);
    Button2 = MakeButton(this, o, p, "Button2", "Kaydet", {-1, 50, 75, 21}, LB);
    Button4 = MakeButton(this, o, p, "Button4", "Port Kapat", {0, 97, 74, 21}, LB);
    // Button4 starts disabled, while Button3 starts enabled.
    Button4->setEnabled(false);

    // The caption "CSum" is forwarded to the QGroupBox constructor ahead of its parent.
    auto* group = Make<QGroupBox>(this, o, p, "GroupBox1", {591, 25, 229, 92}, RB, "CSum");
    MakeLabel(this, o, group, "Label8", "Offset", {8, 16, 28, 13}, NONE);
    MakeLabel(this, o, group, "Label12", "CR LF", {126, 13, 30, 13}, NONE);
    Edit2 = MakeEdit(this, o, group, "Edit2", "Edit2", {40, 11, 65, 21}, NONE);
    // The caption and item list are forwarded to TRadioGroup, and the first item is selected just
    // after.
    RadioGroup1 = Make<TRadioGroup>(this, o, group, "RadioGroup1", {4, 34, 105, 53}, NONE,
                                    QStringLiteral("Sıra"),
                                    QStringList{"1. den itibaren", "2. den itibaren"});
    RadioGroup1->SetItemIndex(0);
    RadioGroup2 =
        Make<TRadioGroup>(this, o, group, "RadioGroup2", {132, 37, 89, 51}, NONE,
                          QStringLiteral("Csum Durumu"), QStringList{"Birleşik", "Ayrık"});
    RadioGroup2->SetItemIndex(0);
    // The default text is hex text of two bytes, in the form HexText.h describes.
    EditCRLF = MakeEdit(this, o, group, "EditCRLF", "0D 0A", {160, 10, 66, 21}, NONE);

    Button6 = MakeButton(this, o, p, "Button6", "Temizle", {-1, 27, 75, 22}, LB);
    CheckBoxGonderSonrasiSatirEkle = MakeCheck(this, o, p, "CheckBoxGonderSonrasiSatirEkle",
                                               "Gönderden sonra Satır Ekle", {674, 3, 152, 17}, RB);
    CheckBoxAlmaHexString =
        MakeCheck(this, o, p, "CheckBoxAlmaHexString", "hex / string", {598, 2, 73, 17}, RB);
    EditCevirilecekData = MakeEdit(this, o, p, "EditCevirilecekData", "", {281, 71, 261, 21}, LRB);
    ButtonCevir = MakeButton(this, o, p, "ButtonCevir", "Çevir", {548, 70, 37, 24}, RB);
    EditCevrilenData = MakeEdit(this, o, p, "EditCevrilenData", "", {281, 95, 304, 21}, LRB);
    EditIP = MakeEdit(this, o, p, "EditIP", "192.168.127.254", {352, 4, 175, 21}, LRB);
    Editport = MakeEdit(this, o, p, "Editport", "4001", {533, 5, 47, 21}, RB);
    Button3 = MakeButton(this, o, p, "Button3", "Port Ac", {-1, 73, 75, 21}, LB);
    CheckBoxTcpClient =
        MakeCheck(this, o, p, "CheckBoxTcpClient", "Tcp Client", {284, 6, 68, 17}, LB);
    CheckBoxHexStr2 = MakeCheck(this, o, p, "CheckBoxHexStr2", "hex /str", {367, 48, 58, 17}, NONE);
    CheckBoxTcpServer =
        MakeCheck(this, o, p, "CheckBoxTcpServer", "Tcp Server ", {504, 29, 81, 17}, NONE);
    Button33 = MakeButton(this, o, p, "Button33", "listele", {239, 3, 39, 22}, LB);
    // Button33 is only 39 pixels wide, like the CR+LF buttons.
    Button33->setFont(SmallFont(this));
    Button9 = MakeButton(this, o, p, "Button9", "Gönder", {746, 118, 68, 25}, RB);
    Button10 = MakeButton(this, o, p, "Button10", "Csum", {683, 118, 58, 25}, RB);
    Button17 = MakeButton(this, o, p, "Button17", "CR+LF", {638, 118, 39, 25}, RB);
    Button17->setFont(SmallFont(this));
    CheckBox13 = MakeCheck(this, o, p, "CheckBox13", "Hex", {598, 122, 37, 17}, RB);
    Edit4 = MakeEdit(this, o, p, "Edit4", "", {1, 120, 584, 21}, LRB);
    BitBtn1 = MakeButton(this, o, p, "BitBtn1", "-", {3, 7, 28, 20}, NONE);
    ScanBut = MakeButton(this, o, p, "ScanBut", "Usb Tara", {80, 51, 55, 21}, NONE);
    CloseButton = MakeButton(this, o, p, "CloseButton", "Usb Kapat", {80, 97, 69, 21}, NONE);
    NumberBox = MakeEdit(this, o, p, "NumberBox", "", {146, 72, 18, 21}, NONE);
    OpenBut = MakeButton(this, o, p, "OpenBut", "usb ac", {80, 73, 60, 21}, NONE);
    ReportIdEdit = MakeEdit(this, o, p, "ReportIdEdit", "0", {549, 51, 33, 21}, RB);
    CheckBoxIdTcp = MakeCheck(this, o, p, "CheckBoxIdTcp", "idtcp", {284, 25, 62, 17}, NONE);
    CheckBoxHttpRequest =
        MakeCheck(this, o, p, "CheckBoxHttpRequest", "HttpRequest", {352, 25, 89, 17}, NONE);
}

void TForm1::CreatePanel3Controls() {
    auto& o = FComponents;
    Panel3 = Make<TPanel>(this, o, this, "Panel3", {0, 342, 419, 101}, NONE);
    QWidget* p = Panel3;
    ButtonXGonder = MakeButton(this, o, p, "ButtonXGonder", "Gönder", {367, 72, 44, 25}, RB);
    ButtonXCSUM = MakeButton(this, o, p, "ButtonXCSUM", "Csum", {331, 72, 34, 25}, RB);
    // The text "1000" matches the TimerX interval set in CreateNonVisualComponents.
    EditXTimer = MakeEdit(this, o, p, "EditXTimer", "1000", {218, 74, 33, 21}, RB);
    CheckBoxXTimer = MakeCheck(this, o, p, "CheckBoxXTimer", "Timer", {172, 76, 46, 17}, RB);
    CheckBoxXHex = MakeCheck(this, o, p, "CheckBoxXHex", "Hex", {253, 76, 38, 17}, RB);
    ButtonXCRLF = MakeButton(this, o, p, "ButtonXCRLF", "CR+LF", {292, 72, 38, 25}, RB);
    ButtonXCRLF->setFont(SmallFont(this));
    EditXData = MakeEdit(this, o, p, "EditXData", "", {4, 73, 162, 21}, LRB);
    EditXData->setAlignment(Qt::AlignRight);
    BitBtn2 = MakeButton(this, o, p, "BitBtn2", "-", {3, 0, 28, 20}, NONE);
    CheckBoxTimerGoster =
        MakeCheck(this, o, p, "CheckBoxTimerGoster", "timer", {48, 1, 49, 17}, NONE, true);
    CheckBoxHexGoster =
        MakeCheck(this, o, p, "CheckBoxHexGoster", "hex", {96, 1, 39, 17}, NONE, true);
    CheckBoxCRLFGoster =
        MakeCheck(this, o, p, "CheckBoxCRLFGoster", "crlf", {138, 1, 35, 17}, NONE, true);
    CheckBoxCsumGoster =
        MakeCheck(this, o, p, "CheckBoxCsumGoster", "csum", {180, 1, 49, 17}, NONE, true);
    ButtonEkle1 = MakeButton(this, o, p, "ButtonEkle1", "Ekle", {322, 0, 97, 16}, TR);
}

void TForm1::CreatePanel4Controls() {
    auto& o = FComponents;
    Panel4 = Make<TPanel>(this, o, this, "Panel4", {424, 342, 400, 101}, NONE);
    QWidget* p = Panel4;
    ButtonYGonder = MakeButton(this, o, p, "ButtonYGonder", "Gönder", {348, 72, 44, 25}, RB);
    ButtonYCSUM = MakeButton(this, o, p, "ButtonYCSUM", "Csum", {312, 72, 34, 25}, RB);
    EditYTimer = MakeEdit(this, o, p, "EditYTimer", "1000", {199, 74, 33, 21}, RB);
    CheckBoxYTimer = MakeCheck(this, o, p, "CheckBoxYTimer", "Timer", {153, 76, 46, 17}, RB);
    CheckBoxYHex = MakeCheck(this, o, p, "CheckBoxYHex", "Hex", {234, 76, 38, 17}, RB);
    ButtonYCRLF = MakeButton(this, o, p, "ButtonYCRLF", "CR+LF", {273, 72, 38, 25}, RB);
    ButtonYCRLF->setFont(SmallFont(this));
    EditYData = MakeEdit(this, o, p, "EditYData", "", {4, 73, 143, 21}, LRB);
    EditYData->setAlignment(Qt::AlignRight);
    BitBtn3 = MakeButton(this, o, p, "BitBtn3", "-", {1, 0, 28, 20}, NONE);
    CheckBoxTimerY = MakeCheck(this, o, p, "CheckBoxTimerY", "timer", {40, 3, 49, 17}, NONE, true);
    CheckBoxHexY = MakeCheck(this, o, p, "CheckBoxHexY", "hex", {88, 3, 39, 17}, NONE, true);
    CheckBoxCrlfY = MakeCheck(this, o, p, "CheckBoxCrlfY", "crlf", {130, 3, 35, 17}, NONE, true);
    CheckBoxCsumY = MakeCheck(this, o, p, "CheckBoxCsumY", "csum", {172, 3, 49, 17}, NONE, true);
    ButtonEkle2 = MakeButton(this, o, p, "ButtonEkle2", "Ekle", {302, 0, 97, 16}, TR);
}

void TForm1::CreateNonVisualComponents() {
    // IdUDPServer1 and IdTCPClient1 are registered only after this call.
    CreateNetworkComponents();
    Own(IdUDPServer1);
    TimerX = new QTimer(this);
    TimerX->setObjectName(QStringLiteral("TimerX"));
    TimerX->setInterval(1000);
    // The timers default to 1000 ms, the same as the designed timer edit texts. Precise timers
    // keep their period close to the interval.
    TimerX->setTimerType(Qt::PreciseTimer);
    Own(TimerX);
    TimerY = new QTimer(this);
    TimerY->setObjectName(QStringLiteral("TimerY"));
    TimerY->setInterval(1000);
    TimerY->setTimerType(Qt::PreciseTimer);
    Own(TimerY);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Own(PopupMenu1);
    // The action is registered too, so FindComponent finds it by name.
    simAta1 = PopupMenu1->addAction(QStringLiteral("İsim Ata"));
    simAta1->setObjectName(QStringLiteral("simAta1"));
    Own(simAta1);
    Own(IdTCPClient1);
}

// Lays out the aligned panels and splitters as the original's alignment does: Panel1 at the
// top, Panel2 at the bottom, Panel3 at the left of what is between, Panel4 filling the rest.
// Each panel keeps its minimum, so no splitter leaves the window and none is lost from reach.
void TForm1::AlignPanels() {
    const int w = width();
    const int h = height();
    // Take the designed heights of 337 and 152 kept in a 600-pixel window, with a thickness of 5.
    // Then rowTop is 342, Panel2 sits at 448, Splitter3 at 443, and rowHeight is 600 − 152 − 5 −
    // 342 = 101.
    const TVerticalFit fit = FitVertical(h, Panel1->height(), Panel2->height());
    const int top = fit.panel1;
    const int bottom = fit.panel2;
    Panel1->setGeometry(0, 0, w, top);
    Splitter1->setGeometry(0, top, w, SplitterThickness);
    Panel2->setGeometry(0, h - bottom, w, bottom);
    Splitter3->setGeometry(0, h - bottom - SplitterThickness, w, SplitterThickness);
    const int rowTop = top + SplitterThickness;
    // The row height and Panel4's width are clamped at zero, so a window smaller than its parts
    // never gets a negative size.
    const int rowHeight = qMax(0, h - bottom - SplitterThickness - rowTop);
    const int left = FitPanel3Width(w, Panel3->width());
    Panel3->setGeometry(0, rowTop, left, rowHeight);
    Splitter2->setGeometry(left, rowTop, SplitterThickness, rowHeight);
    Panel4->setGeometry(left + SplitterThickness, rowTop, qMax(0, w - left - SplitterThickness),
                        rowHeight);
    // Anchors are applied once the panels have their final sizes. The window comes first, then
    // each panel, so a panel's children follow their parent's new geometry.
    for (QWidget* parent :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Panel2),
          static_cast<QWidget*>(Panel3), static_cast<QWidget*>(Panel4)})
        ApplyAnchors(parent);
}

bool TForm1::focusNextPrevChild(bool next) {
    // NextInTabOrder picks the target. When it finds none, Qt's own focus chain decides.
    QWidget* target = NextInTabOrder(this, focusWidget(), next);
    if (!target)
        return QWidget::focusNextPrevChild(next);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TForm1::FocusFirstInSight() {
    // Focus moves only when the current focus widget is not in the tab order. An empty order
    // leaves focus alone.
    const QList<QWidget*> order = TabOrder(this);
    if (!order.isEmpty() && !order.contains(focusWidget()))
        order.front()->setFocus(Qt::OtherFocusReason);
}
