// Send rows: adding them, the column toggles and the refit of the data fields, the per-row
// timers, sending with Enter, and naming a send button. A row's members are tied only by the
// index in their names; every handler finds its row's members by name.

#include "platform/Anchors.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "window/Controls.h"
#include "window/Unit1.h"
#include "window/Wiring.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int RowStep = 25;

// The row index text: what follows the base name's prefix. The original read at most three
// characters, which made rows 1000 and above address other rows; the whole index is read here.
QString IndexText(const QObject* member, int prefixLength) {
    return member->objectName().mid(prefixLength);
}

// Places a new row member from its template: same left, size and anchors, shifted up.
template <class T>
T* NewRowMember(std::vector<QObject*>& order, const QWidget* tpl, const QString& name, int lift) {
    T* w = new T(tpl->parentWidget());
    w->setObjectName(name);
    w->setGeometry(tpl->x(), tpl->y() - lift, tpl->width(), tpl->height());
    SetAnchors(w, Anchors(tpl));
    order.push_back(w);
    return w;
}

} // namespace

void TForm1::ConnectRowHandlers(QObject* c) {
    const QString name = c->objectName();
    if (auto* button = qobject_cast<QPushButton*>(c)) {
        if (name.contains(QStringLiteral("Gonder"))) {
            OnClick(this, button, &TForm1::ButtonXGonderClick);
            OnMouseDown(this, button, &TForm1::ButtonXGonderMouseDown);
            button->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(button, &QWidget::customContextMenuRequested, this,
                    [this, button](const QPoint& at) {
                        PopupMenu1->popup(button->mapToGlobal(at));
                    });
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

void TForm1::ButtonEkle1Click(QObject* Sender) {
    auto* senderWidget = qobject_cast<QWidget*>(Sender);
    const bool x = senderWidget && senderWidget->parentWidget() == Panel3;
    const QChar s = x ? u'X' : u'Y';
    int& k = x ? X : Y;
    QLineEdit* tplData = x ? EditXData : EditYData;
    QPushButton* ekle = x ? ButtonEkle1 : ButtonEkle2;

    // Room test: once rows reach the header, the receive panel gives up a row's height.
    if (tplData->y() - RowStep * (k + 1) < ekle->y() + ekle->height() && Panel1->height() > 50)
        SetPanel1Size(Panel1->width(), Panel1->height() - RowStep);

    const int lift = RowStep * (k + 1);
    const QString n = QString::number(k);
    auto name = [&](const char* base) { return QString::fromLatin1(base).arg(s) + n; };
    auto& o = FComponents;

    auto* data = NewRowMember<QLineEdit>(o, tplData, name("Edit%1Data"), lift - 2);
    data->setAlignment(Qt::AlignRight);
    ConnectRowHandlers(data);

    QCheckBox* timerToggle = x ? CheckBoxTimerGoster : CheckBoxTimerY;
    auto* timerBox =
        NewRowMember<QCheckBox>(o, x ? CheckBoxXTimer : CheckBoxYTimer, name("CheckBox%1Timer"), lift - 4);
    timerBox->setText(QStringLiteral("Timer"));
    timerBox->setVisible(timerToggle->isChecked());
    ConnectRowHandlers(timerBox);

    auto* interval = NewRowMember<QLineEdit>(o, x ? EditXTimer : EditYTimer, name("Edit%1Timer"), lift - 2);
    interval->setText(QStringLiteral("1000")); // before the handler: creating is no change
    interval->setVisible(timerToggle->isChecked());
    ConnectRowHandlers(interval);

    auto* hexBox = NewRowMember<QCheckBox>(o, x ? CheckBoxXHex : CheckBoxYHex, name("CheckBox%1Hex"), lift - 4);
    hexBox->setText(QStringLiteral("Hex"));
    hexBox->setVisible((x ? CheckBoxHexGoster : CheckBoxHexY)->isChecked());

    QPushButton* tplCrlf = x ? ButtonXCRLF : ButtonYCRLF;
    auto* crlf = NewRowMember<QPushButton>(o, tplCrlf, name("Button%1CRLF"), lift);
    crlf->setText(tplCrlf->text());
    crlf->setVisible((x ? CheckBoxCRLFGoster : CheckBoxCrlfY)->isChecked());
    ConnectRowHandlers(crlf);

    QPushButton* tplCsum = x ? ButtonXCSUM : ButtonYCSUM;
    auto* csum = NewRowMember<QPushButton>(o, tplCsum, name("Button%1CSUM"), lift);
    csum->setText(tplCsum->text());
    csum->setVisible((x ? CheckBoxCsumGoster : CheckBoxCsumY)->isChecked());
    ConnectRowHandlers(csum);

    auto* send = NewRowMember<QPushButton>(o, x ? ButtonXGonder : ButtonYGonder, name("Button%1Gonder"), lift);
    send->setText(QStringLiteral("Gönder"));
    send->setToolTip(QString());
    ConnectRowHandlers(send);

    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer%1").arg(s) + n);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(1000);
    o.push_back(timer);
    ConnectRowHandlers(timer);

    // Children made after the panel is shown stay hidden until shown themselves.
    data->setVisible(true);
    send->setVisible(true);

    ++k;

    // The headers of both panels stay on top of rows that climb into them.
    for (QWidget* header : {static_cast<QWidget*>(BitBtn2), static_cast<QWidget*>(CheckBoxTimerGoster),
                            static_cast<QWidget*>(CheckBoxHexGoster), static_cast<QWidget*>(CheckBoxCRLFGoster),
                            static_cast<QWidget*>(CheckBoxCsumGoster), static_cast<QWidget*>(BitBtn3),
                            static_cast<QWidget*>(CheckBoxTimerY), static_cast<QWidget*>(CheckBoxHexY),
                            static_cast<QWidget*>(CheckBoxCrlfY), static_cast<QWidget*>(CheckBoxCsumY)})
        header->raise();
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
            static_cast<QWidget*>(c)->setVisible(show);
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

// The data fields end at the left of the leftmost visible column.
void TForm1::AdjustDataEditWidths(QObject* Sender) {
    auto* w = qobject_cast<QWidget*>(Sender);
    const bool x = w && w->parentWidget() == Panel3;
    int edge = (x ? ButtonXGonder : ButtonYGonder)->x();
    if ((x ? CheckBoxCsumGoster : CheckBoxCsumY)->isChecked())
        edge = (x ? ButtonXCSUM : ButtonYCSUM)->x();
    if ((x ? CheckBoxCRLFGoster : CheckBoxCrlfY)->isChecked())
        edge = (x ? ButtonXCRLF : ButtonYCRLF)->x();
    if ((x ? CheckBoxHexGoster : CheckBoxHexY)->isChecked())
        edge = (x ? CheckBoxXHex : CheckBoxYHex)->x();
    if ((x ? CheckBoxTimerGoster : CheckBoxTimerY)->isChecked())
        edge = (x ? CheckBoxXTimer : CheckBoxYTimer)->x();
    const QString fragment = x ? QStringLiteral("EditXData") : QStringLiteral("EditYData");
    for (QObject* c : FComponents) {
        auto* edit = qobject_cast<QLineEdit*>(c);
        if (!edit || !edit->objectName().contains(fragment))
            continue;
        edit->resize(edge - edit->x(), edit->height());
        SetAnchors(edit, Anchors(edit)); // keep the new width when the panel resizes
    }
}

// ---- timers ----

void TForm1::CheckBoxXTimerClick(QObject* Sender) {
    const QChar s = Sender->objectName().contains(QStringLiteral("CheckBoxX")) ? u'X' : u'Y';
    const QString index = IndexText(Sender, 14);
    auto* timer = Find<QTimer>(QStringLiteral("Timer%1").arg(s) + index);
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
    const QChar s = Sender->objectName().contains(QStringLiteral("EditX")) ? u'X' : u'Y';
    const QString index = IndexText(Sender, 10);
    auto* field = qobject_cast<QLineEdit*>(Sender);
    auto* timer = Find<QTimer>(QStringLiteral("Timer%1").arg(s) + index);
    auto* box = Find<QCheckBox>(QStringLiteral("CheckBox%1Timer").arg(s) + index);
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

// A timer tick presses the row's send button while the row's Timer box is checked.
void Tick(TForm1* form, QObject* timer, QChar side) {
    const QString index = IndexText(timer, 6);
    auto* box = form->Find<QCheckBox>(QStringLiteral("CheckBox%1Timer").arg(side) + index);
    auto* send = form->Find<QPushButton>(QStringLiteral("Button%1Gonder").arg(side) + index);
    if (box && box->isChecked() && send)
        form->ButtonXGonderClick(send);
}

} // namespace

void TForm1::TimerXTimer(QObject* Sender) {
    Tick(this, Sender, u'X');
}

void TForm1::TimerYTimer(QObject* Sender) {
    Tick(this, Sender, u'Y');
}

// ---- Enter and naming ----

void TForm1::EditXDataKeyDown(QObject* Sender, int Key) {
    if (Key != 13)
        return;
    auto* field = qobject_cast<QWidget*>(Sender);
    const QChar s = field && field->parentWidget() == Panel3 ? u'X' : u'Y';
    if (auto* send = Find<QPushButton>(QStringLiteral("Button%1Gonder").arg(s) + IndexText(Sender, 9)))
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
    Dialogs().InputQuery(QStringLiteral("isim ata"), QStringLiteral("yeni buton ismi ver"), caption);
    button->setText(caption);
    button->setToolTip(caption);
}
