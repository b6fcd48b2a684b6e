// SPDX-License-Identifier: GPL-3.0-or-later
// Send rows: adding them, the column toggles and the refit of the data fields, the per-row
// timers, sending with Enter, and naming a send button. A row's members are tied only by the
// index in their names; every handler finds its row's members by name.

#include "platform/Anchors.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "window/Controls.h"
#include "window/RowNames.h"
#include "window/Unit1.h"
#include "window/Wiring.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <array>
#include <functional>
#include <initializer_list>
#include <type_traits>

// One panel's designed row, its column toggles and its add button.
struct TRowSide {
    QChar Letter;
    QLineEdit *Data, *Interval;
    QCheckBox *TimerBox, *Hex;
    QPushButton *Crlf, *Csum, *Send, *Ekle;
    QCheckBox *TimerColumn, *HexColumn, *CrlfColumn, *CsumColumn;
};

namespace {

constexpr int RowStep = 25;

// Places a new row member from its template: same left, size and anchors, shifted up. The
// template's anchored place, not its current one: on a collapsed panel the template's data
// field is squeezed to nothing, and a copy of that would come back too wide.
template <class T>
T* NewRowMember(std::vector<QObject*>& order, QObject* watch, const QWidget* tpl,
                const QString& name, int lift) {
    T* w = new T(tpl->parentWidget());
    if constexpr (std::is_same_v<T, QLineEdit>)
        HoldAnyLength(w);
    w->setObjectName(name);
    w->installEventFilter(watch);
    SetAnchoredGeometry(w, AnchoredGeometry(tpl).translated(0, -lift), Anchors(tpl));
    order.push_back(w);
    return w;
}

// Whether a row member lies within its panel's height, where it can be seen. Rows climb past
// the panel's top edge and are out of sight until the panel grows.
bool InPanelView(const QWidget* w) {
    const QRect place = AnchoredGeometry(w); // during the panel's resize, already the new place
    return place.bottom() >= 0 && place.top() < w->parentWidget()->height();
}

// A row member is shown while its column is and while it is in sight. One out of sight stays
// hidden: it is neither polished nor painted, which on panels of thousands of rows is most of
// what they would cost. The column's state is kept for when it comes into sight.
const char* const ColumnShown = "rowColumnShown";

void ShowRowMember(QWidget* w, bool columnShown) {
    w->setProperty(ColumnShown, columnShown);
    w->setVisible(columnShown && InPanelView(w));
}

void ShowRowMembersInView(QWidget* panel) {
    for (QObject* child : panel->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w)
            continue;
        const QVariant column = w->property(ColumnShown);
        if (column.isValid())
            w->setVisible(column.toBool() && InPanelView(w));
    }
}

} // namespace

void TForm1::ConnectRowHandlers(QObject* c) {
    const QString name = c->objectName();
    if (auto* button = qobject_cast<QPushButton*>(c)) {
        if (name.contains(QStringLiteral("Gonder"))) {
            OnClick(this, button, &TForm1::ButtonXGonderClick);
            OnMouseDown(this, button, &TForm1::ButtonXGonderMouseDown);
            button->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(
                button, &QWidget::customContextMenuRequested, this,
                [this, button](const QPoint& at) { PopupMenu1->popup(button->mapToGlobal(at)); });
        } else if (name.contains(QStringLiteral("CSUM"))) {
            OnClick(this, button, &TForm1::ButtonXCSUMClick);
        } else if (name.contains(QStringLiteral("CRLF"))) {
            OnClick(this, button, &TForm1::ButtonXCRLFClick);
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
        if (name.contains(QStringLiteral("Timer")))
            OnChange(this, edit, &TForm1::EditXTimerChange);
        else if (name.contains(QStringLiteral("Data")))
            OnKeyDown(this, edit, &TForm1::EditXDataKeyDown);
    } else if (auto* box = qobject_cast<QCheckBox*>(c)) {
        OnToggle(this, box, &TForm1::CheckBoxXTimerClick);
    } else if (auto* timer = qobject_cast<QTimer*>(c)) {
        const bool x = name.startsWith(QStringLiteral("TimerX"));
        connect(timer, &QTimer::timeout, this, [this, timer, x] {
            Guarded([&] { x ? TimerXTimer(timer) : TimerYTimer(timer); });
        });
    }
}

namespace {

// Creates row k of a side in the order the window owns its members, each placed from its
// template a row step per row higher (the edit fields 2, the check boxes 4 pixels lower).
// wire connects a member to its handlers. The span of the row in its panel.
QRect CreateRowMembers(QObject* owner, std::vector<QObject*>& order, QObject* watch,
                       const TRowSide& side, int k, const TLazyRow& values,
                       const std::function<void(QObject*)>& wire) {
    const int lift = RowStep * (k + 1);
    const QString n = QString::number(k);
    auto name = [&](const char* base) { return RowMemberName(base, side.Letter, n); };

    auto* data = NewRowMember<QLineEdit>(order, watch, side.Data, name("Edit%1Data"), lift - 2);
    data->setAlignment(Qt::AlignRight);
    data->setText(values.Data); // values go in before the handlers: making a row is no change
    wire(data);

    auto* timerBox =
        NewRowMember<QCheckBox>(order, watch, side.TimerBox, name("CheckBox%1Timer"), lift - 4);
    timerBox->setText(QStringLiteral("Timer"));
    timerBox->setChecked(values.TimerChecked);
    ShowRowMember(timerBox, side.TimerColumn->isChecked());
    wire(timerBox);

    auto* interval =
        NewRowMember<QLineEdit>(order, watch, side.Interval, name("Edit%1Timer"), lift - 2);
    interval->setText(values.Interval);
    ShowRowMember(interval, side.TimerColumn->isChecked());
    wire(interval);

    auto* hexBox = NewRowMember<QCheckBox>(order, watch, side.Hex, name("CheckBox%1Hex"), lift - 4);
    hexBox->setText(QStringLiteral("Hex"));
    hexBox->setChecked(values.Hex);
    ShowRowMember(hexBox, side.HexColumn->isChecked());

    auto* crlf = NewRowMember<QPushButton>(order, watch, side.Crlf, name("Button%1CRLF"), lift);
    crlf->setText(side.Crlf->text());
    ShowRowMember(crlf, side.CrlfColumn->isChecked());
    wire(crlf);

    auto* csum = NewRowMember<QPushButton>(order, watch, side.Csum, name("Button%1CSUM"), lift);
    csum->setText(side.Csum->text());
    ShowRowMember(csum, side.CsumColumn->isChecked());
    wire(csum);

    auto* send = NewRowMember<QPushButton>(order, watch, side.Send, name("Button%1Gonder"), lift);
    send->setText(values.Caption);
    send->setToolTip(values.Hint);
    wire(send);

    auto* timer = new QTimer(owner);
    timer->setObjectName(name("Timer%1"));
    timer->setTimerType(Qt::PreciseTimer); // a 10 ms row sends 100 times a second
    timer->setInterval(values.TimerInterval);
    order.push_back(timer);
    wire(timer);

    // Children made after the panel is shown stay hidden until shown themselves.
    ShowRowMember(data, true);
    ShowRowMember(send, true);
    return data->geometry().united(send->geometry());
}

// Raising a header costs as much as its panel has children, too much to pay at every row
// once rows are counted in thousands. The order only shows where a row meets a header: a
// new row that lands in the header band, or rows that a change of the panel's height moves
// into it. Those are the moments the headers are raised; a change of height is also when
// rows come into sight or go out of it.
class TRowPanelWatch : public QObject {
public:
    TRowPanelWatch(QWidget* panel, std::function<void()> heightChanged)
        : QObject(panel), FPanel(panel), FHeightChanged(std::move(heightChanged)) {
        panel->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FPanel && event->type() == QEvent::Resize) {
            auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->size().height() != resize->oldSize().height()) {
                FHeightChanged();
                ShowRowMembersInView(FPanel);
            }
        } else if (event->type() == QEvent::PolishRequest && watched != FPanel &&
                   static_cast<QWidget*>(watched)->isHidden()) {
            return true; // a row member out of sight is polished when it is shown
        }
        return false;
    }

private:
    QWidget* FPanel;
    std::function<void()> FHeightChanged;
};

// heightChanged runs first when the panel's height changes, before the rows are shown anew.
QObject* WatchRowPanel(QWidget* panel, const std::function<void()>& heightChanged) {
    static const char* const watch = "rowPanelWatch";
    if (auto* existing = panel->property(watch).value<QObject*>())
        return existing;
    auto* created = new TRowPanelWatch(panel, heightChanged);
    panel->setProperty(watch, QVariant::fromValue(static_cast<QObject*>(created)));
    return created;
}

} // namespace

TRowSide TForm1::RowSideOf(bool x) const {
    if (x)
        return {
            u'X',
            EditXData,
            EditXTimer,
            CheckBoxXTimer,
            CheckBoxXHex,
            ButtonXCRLF,
            ButtonXCSUM,
            ButtonXGonder,
            ButtonEkle1,
            CheckBoxTimerGoster,
            CheckBoxHexGoster,
            CheckBoxCRLFGoster,
            CheckBoxCsumGoster,
        };
    return {
        u'Y',         EditYData,     EditYTimer,    CheckBoxYTimer, CheckBoxYHex,
        ButtonYCRLF,  ButtonYCSUM,   ButtonYGonder, ButtonEkle2,    CheckBoxTimerY,
        CheckBoxHexY, CheckBoxCrlfY, CheckBoxCsumY,
    };
}

std::array<QWidget*, 10> TForm1::RowHeaders() const {
    return {BitBtn2, CheckBoxTimerGoster, CheckBoxHexGoster, CheckBoxCRLFGoster, CheckBoxCsumGoster,
            BitBtn3, CheckBoxTimerY,      CheckBoxHexY,      CheckBoxCrlfY,      CheckBoxCsumY};
}

// The headers of both panels stay in front of rows that climb into them.
void TForm1::RaiseRowHeaders() const {
    for (QWidget* header : RowHeaders())
        header->raise();
}

// Whether a row's span meets the header band of its panel (the headers and "Ekle" stand at
// fixed places from the top).
bool TForm1::MeetsRowHeaders(const QWidget* panel, const QRect& span) const {
    int bandBottom = 0;
    for (QWidget* header : RowHeaders())
        if (header->parentWidget() == panel)
            bandBottom = qMax(bandBottom, header->y() + header->height());
    const QWidget* ekle = panel == Panel3 ? ButtonEkle1 : ButtonEkle2;
    bandBottom = qMax(bandBottom, ekle->y() + ekle->height());
    return span.top() < bandBottom && span.bottom() >= 0;
}

void TForm1::ButtonEkle1Click(QObject* Sender) {
    auto* senderWidget = qobject_cast<QWidget*>(Sender);
    const bool x = senderWidget && senderWidget->parentWidget() == Panel3;
    const TRowSide side = RowSideOf(x);
    int& k = x ? X : Y;

    // Room test: once rows reach the header, the receive panel gives up a row's height.
    if (side.Data->y() - RowStep * (k + 1) < side.Ekle->y() + side.Ekle->height() &&
        Panel1->height() > 50)
        SetPanel1Size(Panel1->width(), Panel1->height() - RowStep);

    // Rows after one that waits for its widgets wait too: widgets are made in index order.
    std::deque<TLazyRow>& lazy = LazyRowsOf(x);
    TLazyRow fresh;
    fresh.Index = k;
    if (lazy.empty() && RowInSight(x, k))
        MakeRow(x, k, fresh);
    else
        lazy.push_back(fresh);
    ++k;
}

void TForm1::MakeRow(bool x, int index, const TLazyRow& values) {
    QWidget* panel = x ? Panel3 : Panel4;
    QObject* watch = WatchRowPanel(panel, [this, panel] {
        MakeRowsInSight(panel);
        RaiseRowHeaders();
    });
    const QRect span = CreateRowMembers(this, FComponents, watch, RowSideOf(x), index, values,
                                        [this](QObject* c) { ConnectRowHandlers(c); });
    if (MeetsRowHeaders(panel, span))
        RaiseRowHeaders();
}

// Whether row index of a side would lie, at least in part, within its panel's height.
bool TForm1::RowInSight(bool x, int index) const {
    const QWidget* send = x ? ButtonXGonder : ButtonYGonder;
    return AnchoredGeometry(send).bottom() - RowStep * (index + 1) >= 0;
}

bool TForm1::MakeLazyRows(bool x, int upToIndex) {
    std::deque<TLazyRow>& lazy = LazyRowsOf(x);
    bool made = false;
    while (!lazy.empty() && lazy.front().Index <= upToIndex) {
        const TLazyRow values = lazy.front();
        lazy.pop_front();
        MakeRow(x, values.Index, values);
        made = true;
    }
    return made;
}

void TForm1::MakeRowsInSight(QWidget* panel) {
    const bool x = panel == Panel3;
    std::deque<TLazyRow>& lazy = LazyRowsOf(x);
    while (!lazy.empty() && RowInSight(x, lazy.front().Index))
        MakeLazyRows(x, lazy.front().Index);
}

void TForm1::MakeAllRows() {
    for (const bool x : {true, false})
        if (!LazyRowsOf(x).empty())
            MakeLazyRows(x, LazyRowsOf(x).back().Index);
}

namespace {

// The bases of a row's members, with the side's letter at %1.
constexpr const char* RowMemberBases[] = {"Edit%1Data",     "CheckBox%1Timer", "Edit%1Timer",
                                          "CheckBox%1Hex",  "Button%1CRLF",    "Button%1CSUM",
                                          "Button%1Gonder", "Timer%1"};

} // namespace

bool TForm1::MakeRowNamed(const QString& name) {
    for (const bool x : {true, false}) {
        if (LazyRowsOf(x).empty())
            continue;
        for (const char* base : RowMemberBases) {
            const QString prefix = QString::fromLatin1(base).arg(QChar(x ? u'X' : u'Y'));
            if (!name.startsWith(prefix, Qt::CaseInsensitive))
                continue;
            const QStringView digits = QStringView(name).mid(prefix.size());
            bool number = !digits.isEmpty();
            for (QChar c : digits)
                number = number && c.isDigit();
            const int index = number ? digits.toInt(&number) : -1;
            if (number && MakeLazyRows(x, index))
                return true;
        }
    }
    return false;
}

void TForm1::AddRows(QPushButton* ekle, int count) {
    for (int i = 0; i < count; ++i)
        ButtonEkle1Click(ekle);
}

// ---- columns ----

void TForm1::ApplyColumnToggle(QCheckBox* toggle, const QString& checkFragment,
                               const QString& editFragment, const QString& buttonFragment) {
    const bool show = toggle->isChecked();
    for (QObject* c : FComponents) {
        const QString name = c->objectName();
        bool match = false;
        if (qobject_cast<QCheckBox*>(c))
            match = !checkFragment.isEmpty() && name.contains(checkFragment);
        else if (qobject_cast<QLineEdit*>(c))
            match = !editFragment.isEmpty() && name.contains(editFragment);
        else if (qobject_cast<QPushButton*>(c))
            match = !buttonFragment.isEmpty() && name.contains(buttonFragment);
        if (match)
            ShowRowMember(static_cast<QWidget*>(c), show);
    }
    AdjustDataEditWidths(toggle);
}

namespace {
QChar ToggleSide(const QObject* toggle) {
    return toggle->objectName().contains(QStringLiteral("Goster")) ? u'X' : u'Y';
}
} // namespace

void TForm1::CheckBoxTimerGosterClick(QObject* Sender) {
    QChar s = ToggleSide(Sender);
    ApplyColumnToggle(qobject_cast<QCheckBox*>(Sender), QStringLiteral("CheckBox%1Timer").arg(s),
                      QStringLiteral("Edit%1Timer").arg(s), QString());
}

void TForm1::CheckBoxHexGosterClick(QObject* Sender) {
    QChar s = ToggleSide(Sender);
    ApplyColumnToggle(qobject_cast<QCheckBox*>(Sender), QStringLiteral("CheckBox%1Hex").arg(s),
                      QString(), QString());
}

void TForm1::CheckBoxCRLFGosterClick(QObject* Sender) {
    QChar s = ToggleSide(Sender);
    ApplyColumnToggle(qobject_cast<QCheckBox*>(Sender), QString(), QString(),
                      QStringLiteral("Button%1CRLF").arg(s));
}

void TForm1::CheckBoxCsumGosterClick(QObject* Sender) {
    QChar s = ToggleSide(Sender);
    ApplyColumnToggle(qobject_cast<QCheckBox*>(Sender), QString(), QString(),
                      QStringLiteral("Button%1CSUM").arg(s));
}

// The data fields end at the left of the leftmost visible column. Places are the anchored
// ones, so that a refit on a collapsed panel still holds once it is restored.
void TForm1::AdjustDataEditWidths(QObject* Sender) {
    auto* w = qobject_cast<QWidget*>(Sender);
    const bool x = w && w->parentWidget() == Panel3;
    const QWidget* leftmost = x ? ButtonXGonder : ButtonYGonder;
    if ((x ? CheckBoxCsumGoster : CheckBoxCsumY)->isChecked())
        leftmost = x ? ButtonXCSUM : ButtonYCSUM;
    if ((x ? CheckBoxCRLFGoster : CheckBoxCrlfY)->isChecked())
        leftmost = x ? ButtonXCRLF : ButtonYCRLF;
    if ((x ? CheckBoxHexGoster : CheckBoxHexY)->isChecked())
        leftmost = x ? CheckBoxXHex : CheckBoxYHex;
    if ((x ? CheckBoxTimerGoster : CheckBoxTimerY)->isChecked())
        leftmost = x ? CheckBoxXTimer : CheckBoxYTimer;
    const int edge = AnchoredGeometry(leftmost).x();
    const QString fragment = x ? QStringLiteral("EditXData") : QStringLiteral("EditYData");
    for (QObject* c : FComponents) {
        auto* edit = qobject_cast<QLineEdit*>(c);
        if (!edit || !edit->objectName().contains(fragment))
            continue;
        QRect place = AnchoredGeometry(edit);
        place.setWidth(edge - place.x());
        SetAnchoredGeometry(edit, place, Anchors(edit)); // the panel's resizes keep the width
    }
}

// ---- timers ----

void TForm1::CheckBoxXTimerClick(QObject* Sender) {
    const QChar s = RowSide(Sender, QStringLiteral("CheckBoxX"));
    const QString index = RowIndex(Sender, TimerBoxPrefix);
    auto* timer = Find<QTimer>(RowMemberName("Timer%1", s, index));
    auto* box = qobject_cast<QCheckBox*>(Sender);
    if (!timer || !box)
        return;
    const bool transportOpen = CheckBoxTcpClient->isChecked() || USBDeviceOpen || SerialPortOpen ||
                               CheckBoxIdTcp->isChecked();
    // A zero interval would fire without pause; such a row never sends by its timer.
    if (box->isChecked() && transportOpen && timer->interval() > 0)
        timer->start();
    else
        timer->stop();
}

void TForm1::EditXTimerChange(QObject* Sender) {
    const QChar s = RowSide(Sender, QStringLiteral("EditX"));
    const QString index = RowIndex(Sender, IntervalFieldPrefix);
    auto* field = qobject_cast<QLineEdit*>(Sender);
    auto* timer = Find<QTimer>(RowMemberName("Timer%1", s, index));
    auto* box = Find<QCheckBox>(RowMemberName("CheckBox%1Timer", s, index));
    if (!field || field->text().isEmpty() || !timer)
        return;
    timer->stop();
    const int interval = StrToInt(field->text());
    if (interval < 0)
        throw EConvertError(
            QStringLiteral("'%1' geçerli bir süre değil: aralık 0 ya da pozitif bir tam sayı "
                           "(milisaniye) olmalı")
                .arg(field->text()));
    timer->setInterval(interval);
    if (box)
        box->setChecked(false);
}

namespace {

// The send button a timer tick presses: its row's, while the row's Timer box is checked.
QPushButton* TickedSendButton(const TForm1& form, QObject* timer, QChar side) {
    const QString index = RowIndex(timer, TimerPrefix);
    auto* box = form.Find<QCheckBox>(RowMemberName("CheckBox%1Timer", side, index));
    auto* send = form.Find<QPushButton>(RowMemberName("Button%1Gonder", side, index));
    return box && box->isChecked() ? send : nullptr;
}

} // namespace

void TForm1::TimerXTimer(QObject* Sender) {
    if (QPushButton* send = TickedSendButton(*this, Sender, u'X'))
        RowTimerSend(send);
}

void TForm1::TimerYTimer(QObject* Sender) {
    if (QPushButton* send = TickedSendButton(*this, Sender, u'Y'))
        RowTimerSend(send);
}

// ---- Enter and naming ----

void TForm1::EditXDataKeyDown(QObject* Sender, int Key) {
    if (Key != 13)
        return;
    auto* field = qobject_cast<QWidget*>(Sender);
    const QChar s = field && field->parentWidget() == Panel3 ? u'X' : u'Y';
    if (auto* send = Find<QPushButton>(
            RowMemberName("Button%1Gonder", s, RowIndex(Sender, DataFieldPrefix))))
        ButtonXGonderClick(send);
}

void TForm1::EditYDataKeyDown(QObject* Sender, int Key) {
    EditXDataKeyDown(Sender, Key);
}

void TForm1::ButtonXGonderMouseDown(QObject* Sender) {
    PopupMenu1HelpContext = Sender->objectName();
}

void TForm1::simAta1Click(QObject*) {
    auto* button = Find<QPushButton>(PopupMenu1HelpContext);
    if (PopupMenu1HelpContext.isEmpty() || !button)
        return;
    QString caption = button->text();
    Dialogs().InputQuery(QStringLiteral("isim ata"), QStringLiteral("yeni buton ismi ver"),
                         caption);
    button->setText(caption);
    button->setToolTip(caption);
}
