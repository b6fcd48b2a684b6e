// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtBaudRates.h"

#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "window/ExtHost.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <utility>

namespace {

// Watches the baud list's events for the feature; consumes those it handles.
class TListHook : public QObject {
public:
    TListHook(QObject* parent, std::function<bool(QEvent*)> hook)
        : QObject(parent), FHook(std::move(hook)) {}
    bool eventFilter(QObject*, QEvent* event) override { return FHook(event); }

private:
    std::function<bool(QEvent*)> FHook;
};

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

std::optional<uint32_t> ParseBaud(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 9)
        return std::nullopt;
    for (QChar c : trimmed)
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    const uint32_t rate = trimmed.toUInt();
    if (rate < TBaudRates::MinBaud || rate > TBaudRates::MaxBaud)
        return std::nullopt;
    return rate;
}

TBaudRates::TBaudRates(TExtensionHost& host) : QObject(&host), FHost(host), FList(host.BaudList()) {
    setObjectName(QStringLiteral("BaudRates"));
    FList->installEventFilter(
        new TListHook(this, [this](QEvent* event) { return FilterListEvent(event); }));
    connect(&host, &TExtensionHost::SettingsLoaded, this, &TBaudRates::SelectStoredRate);
    connect(&host, &TExtensionHost::SerialPortOpened, this, &TBaudRates::CheckReadBack);
}

// The designed list keeps its own keys (a digit still jumps to the first rate starting with
// it); the digits are only remembered, and Enter, which the list does not use, takes them.
bool TBaudRates::FilterListEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::ContextMenu: {
        auto* menu = new QMenu(FList);
        menu->setObjectName(QStringLiteral("BaudMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* other = menu->addAction(QStringLiteral("Diğer hız…"));
        other->setObjectName(QStringLiteral("actionDigerHiz"));
        connect(other, &QAction::triggered, this, &TBaudRates::AskForRate);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnter(key->key()) && !FTyped.isEmpty()) {
            TakeTypedRate();
            return true;
        }
        const QString text = key->text();
        if (text.size() == 1 && text[0].isDigit() && text[0].unicode() <= '9')
            FTyped += text;
        else
            FTyped.clear();
        return false;
    }
    case QEvent::FocusOut:
        FTyped.clear();
        return false;
    default:
        return false;
    }
}

void TBaudRates::AskForRate() {
    QString value = FList->currentText();
    if (!Dialogs().InputQuery(QStringLiteral("Diğer hız"),
                              QStringLiteral("Hız (%1 - %2 baud):").arg(MinBaud).arg(MaxBaud),
                              value))
        return;
    if (const auto rate = ParseBaud(value))
        Select(*rate);
    else
        SayOutOfRange(value);
}

void TBaudRates::TakeTypedRate() {
    const QString typed = std::exchange(FTyped, {});
    if (const auto rate = ParseBaud(typed))
        Select(*rate);
    else
        SayOutOfRange(typed);
}

void TBaudRates::Select(uint32_t rate) {
    const QString text = QString::number(rate);
    int index = FList->findText(text, Qt::MatchFixedString);
    if (index < 0) {
        FList->addItem(text);
        index = FList->count() - 1;
    }
    FList->setCurrentIndex(index);
}

void TBaudRates::SayOutOfRange(const QString& text) {
    FHost.AddLogLine(QStringLiteral("Hız %1 kullanılamaz: %2 ile %3 arasında bir tam sayı olmalı")
                         .arg(text.trimmed(), QString::number(MinBaud), QString::number(MaxBaud)));
}

// The designed load leaves the list without a selection for a rate it lacks.
void TBaudRates::SelectStoredRate(const TIniFile& ini) {
    if (FList->currentIndex() >= 0)
        return;
    const QString stored =
        ini.ReadString(QStringLiteral("Genel"), QStringLiteral("Baudrate"), QString());
    if (const auto rate = ParseBaud(stored))
        Select(*rate);
}

// A driver that cannot meet a rate may keep its old one, with no error, or take the nearest
// its divisor gives: either way the line would run at a rate nobody chose. Said as the
// opening's other events are, with the time when "Zaman" is on.
void TBaudRates::CheckReadBack() {
    const TComPort* port = FHost.SerialPort();
    if (!port)
        return;
    const uint32_t asked = port->Baud();
    const std::optional<uint32_t> reported = port->LineBaud();
    if (!reported) {
        FHost.AddEventLogLine(
            QStringLiteral("Hız %1 istendi, aygıt hızını bildirmiyor").arg(asked));
        return;
    }
    if (asked == 0 || *reported == asked)
        return;
    // A driver that refuses keeps its old rate; one that rounds stays within what a UART
    // tolerates (the serial layer undoes anything further off).
    const uint64_t off = *reported > asked ? *reported - asked : asked - *reported;
    if (off * 100 > uint64_t(asked) * 2)
        FHost.AddEventLogLine(
            QStringLiteral("Hız %1 ayarlanamadı: aygıt %2 bildiriyor").arg(asked).arg(*reported));
    else
        FHost.AddEventLogLine(
            QStringLiteral("Hız %1 istendi, aygıt %2 ayarladı").arg(asked).arg(*reported));
}
