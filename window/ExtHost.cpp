// SPDX-License-Identifier: GPL-3.0-or-later
// The host of the tools beside the designed window: the header row's free part, the [Ekler]
// section, the log's context menu and the serial component's events.

#include "window/ExtHost.h"

#include "log/LogView.h"
#include "log/TimeStamp.h"
#include "platform/IniFile.h"
#include "serial/ComPort.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <utility>

namespace {

const QString Ekler = QStringLiteral("Ekler");

// The header row's free part starts this far right of the log's caption and ends this far
// left of "Süre Göster".
constexpr int Gap = 6;

// Calls a function for the events of the watched objects that it picks; consumes those for
// which it returns true.
class TEventHook : public QObject {
public:
    TEventHook(QObject* parent, std::function<bool(QEvent*)> hook)
        : QObject(parent), FHook(std::move(hook)) {}
    bool eventFilter(QObject*, QEvent* event) override { return FHook(event); }

private:
    std::function<bool(QEvent*)> FHook;
};

QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TExtensionHost::TExtensionHost(const TWindowParts& parts, QObject* parent)
    : QObject(parent), FParts(parts) {
    setObjectName(QStringLiteral("Ekler"));
    CreateBar();
    connect(FParts.Log, &TLogView::OldestDropped, this, &TExtensionHost::LogOldestDropped);
}

qint64 TExtensionHost::LogLimit() const {
    return FParts.Log->Store().Limit();
}

// ---- the header row ----

void TExtensionHost::CreateBar() {
    FBar = new QWidget(FParts.HeaderRow);
    FBar->setObjectName(QStringLiteral("EklerBar"));
    FRow = new QHBoxLayout(FBar);
    FRow->setContentsMargins(0, 0, 0, 0);
    FRow->setSpacing(3);
    auto* tap = new TEventHook(this, [this](QEvent* event) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
            event->type() == QEvent::Show)
            PlaceBar();
        return false;
    });
    FParts.HeaderRow->installEventFilter(tap);
    FParts.End->installEventFilter(tap);
    PlaceBar();
}

void TExtensionHost::AddToHeaderRow(QWidget* widget, int stretch) {
    widget->setParent(FBar);
    FRow->addWidget(widget, stretch);
}

QCheckBox* TExtensionHost::AddHeaderCheckBox(const QString& name, const QString& caption,
                                             const QString& tip) {
    auto* box = new QCheckBox(caption, FBar);
    box->setObjectName(name);
    box->setToolTip(tip);
    // Clicking a box must not take the focus from the log or the send fields.
    box->setFocusPolicy(Qt::NoFocus);
    AddToHeaderRow(box);
    return box;
}

QPushButton* TExtensionHost::AddHeaderButton(const QString& name, const QString& caption,
                                             const QString& tip) {
    auto* button = new QPushButton(caption, FBar);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(button->fontMetrics().horizontalAdvance(caption) + 10, 19);
    AddToHeaderRow(button);
    return button;
}

// Between the log's caption and "Süre Göster", which moves with the right edge: the bar
// follows it and clips what does not fit, so it never covers a designed control.
void TExtensionHost::PlaceBar() {
    const int left = qMax(70, FParts.Caption ? FParts.Caption->geometry().right() + 1 + Gap : 70);
    const int right = FParts.End->x() - Gap;
    const int top = 2;
    const int height = FParts.Log->y() - top;
    FBar->setGeometry(left, top, qMax(0, right - left), qMax(0, height));
    FBar->setVisible(right > left && height > 0);
    emit HeaderRowPlaced();
}

// ---- the log's context menu ----

// The log makes its menu afresh at each right click; until a feature adds an entry it is
// left to do so untouched.
void TExtensionHost::AddLogMenuAction(QAction* action) {
    if (FLogMenuActions.isEmpty()) {
        auto* hook = new TEventHook(this, [this](QEvent* event) {
            if (event->type() != QEvent::ContextMenu)
                return false;
            ShowLogMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        });
        FParts.Log->installEventFilter(hook);
        FParts.Log->viewport()->installEventFilter(hook);
    }
    FLogMenuActions << action;
}

void TExtensionHost::ObserveLogText(std::function<void(const QString&)> observer) {
    FParts.Log->SetAppendObserver(std::move(observer));
}

void TExtensionHost::AddEventLogLine(const QString& line) {
    AddLogLine(FLogTimestamps ? LogTimeStamp() + line : line);
}

void TExtensionHost::ShowLogMenu(const QPoint& globalPos) {
    QMenu* menu = FParts.Log->CreateContextMenu(FParts.Log);
    menu->setObjectName(QStringLiteral("LogMenu"));
    menu->addSeparator();
    menu->addActions(FLogMenuActions);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

QMenu* TExtensionHost::CsumGroupMenu() {
    if (FCsumMenu)
        return FCsumMenu;
    FCsumMenu = new QMenu(FParts.CsumGroup);
    FCsumMenu->setObjectName(QStringLiteral("CsumMenu"));
    // The group's own controls leave a right click to it, so the group sees it wherever it
    // falls but on the two edit fields, which keep their own menus.
    auto* hook = new TEventHook(this, [this](QEvent* event) {
        if (event->type() != QEvent::ContextMenu)
            return false;
        FCsumMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    });
    FParts.CsumGroup->installEventFilter(hook);
    return FCsumMenu;
}

void TExtensionHost::SetCsumGroupToolTip(const QString& tip) {
    FParts.CsumGroup->setToolTip(tip);
}

// ---- the serial component ----

void TExtensionHost::AttachSerialPort(TComPort* port) {
    FPort = port;
    port->OnPortOpen = [this](QObject*) { emit SerialPortOpened(); };
    TNotifyEvent designed = port->OnPortClose;
    port->OnPortClose = [this, designed](QObject* sender) {
        if (designed)
            designed(sender);
        emit SerialPortClosed();
    };
    port->OnCTSChanged = [this](bool on) { emit ModemLineChanged(TModemLine::CTS, on); };
    port->OnDSRChanged = [this](bool on) { emit ModemLineChanged(TModemLine::DSR, on); };
    port->OnRLSDChanged = [this](bool on) { emit ModemLineChanged(TModemLine::DCD, on); };
    port->OnRingChanged = [this](bool on) { emit ModemLineChanged(TModemLine::RI, on); };
    emit SerialPortCreated(port);
}

// ---- sends and replies ----

void TExtensionHost::NoteSendStarted() {
    const QList<TTimedSend> unanswered = std::exchange(FAwaitingReply, {});
    for (const TTimedSend& send : unanswered)
        emit NoReply(send.Transport, send.Row);
}

void TExtensionHost::NoteSent(QByteArrayView bytes, TTransport transport, const QString& row,
                              bool timed) {
    if (timed)
        FAwaitingReply.append(TTimedSend{transport, row});
    emit Sent(bytes, transport, row);
}

// A chunk in the log ends the wait of every stream the send went to, as the stopwatch
// cannot tell which of them it came from; a USB report ends only the USB wait.
void TExtensionHost::NoteReply(qint64 ms) {
    QList<TTimedSend> answered;
    FAwaitingReply.removeIf([&](const TTimedSend& send) {
        if (send.Transport == TTransport::Usb)
            return false;
        answered.append(send);
        return true;
    });
    for (const TTimedSend& send : answered)
        emit ResponseTimed(ms, send.Transport, send.Row);
}

void TExtensionHost::NoteReport(qint64 ms) {
    for (qsizetype i = 0; i < FAwaitingReply.size(); ++i) {
        if (FAwaitingReply[i].Transport == TTransport::Usb) {
            const TTimedSend send = FAwaitingReply.takeAt(i);
            emit ResponseTimed(ms, send.Transport, send.Row);
            return;
        }
    }
}

void TExtensionHost::NoteExchange(TTransport transport, const QString& row,
                                  std::optional<qint64> ms) {
    if (ms)
        emit ResponseTimed(*ms, transport, row);
    else
        emit NoReply(transport, row);
}

// ---- [Ekler] ----

void TExtensionHost::AddEklerFlag(const QString& key, QAbstractButton* box) {
    AddEklerKey({key, Flag(false), [box] { return Flag(box->isChecked()); },
                 [box](const QString& value) { box->setChecked(value == Flag(true)); }});
}

void TExtensionHost::AddEklerKey(TEklerKey key) {
    FEklerKeys.push_back(std::move(key));
}

void TExtensionHost::LoadSettings(const TIniFile& ini) {
    for (const TEklerKey& key : FEklerKeys)
        key.Apply(ini.ReadString(Ekler, key.Key, key.Default));
    emit SettingsLoaded(ini);
}

bool TExtensionHost::AnyEklerKeyChanged() const {
    return std::any_of(FEklerKeys.begin(), FEklerKeys.end(),
                       [](const TEklerKey& key) { return key.Value() != key.Default; });
}

void TExtensionHost::AddSettingsWriter(std::function<void(TIniFile&)> writer) {
    FSettingsWriters.push_back(std::move(writer));
}

void TExtensionHost::SaveSettings(TIniFile& ini) const {
    for (const auto& writer : FSettingsWriters)
        writer(ini);
    // A file that never had the section keeps the designed form until something is on.
    if (!AnyEklerKeyChanged() && !ini.SectionExists(Ekler))
        return;
    for (const TEklerKey& key : FEklerKeys)
        ini.WriteString(Ekler, key.Key, key.Value());
}
