// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtSendHistory.h"

#include "platform/IniFile.h"
#include "window/ExtHost.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

const QString Gecmis = QStringLiteral("Gecmis");

class TLineHook : public QObject {
public:
    TLineHook(QObject* parent, std::function<bool(QEvent*)> hook)
        : QObject(parent), FHook(std::move(hook)) {}
    bool eventFilter(QObject*, QEvent* event) override { return FHook(event); }

private:
    std::function<bool(QEvent*)> FHook;
};

} // namespace

TSendHistoryKeys::TSendHistoryKeys(TExtensionHost& host) : QObject(&host), FHost(host) {
    setObjectName(QStringLiteral("SendHistory"));
    host.BottomLine()->installEventFilter(
        new TLineHook(this, [this](QEvent* event) { return FilterLineEvent(event); }));
    // Only the bottom line sends without a row name.
    connect(&host, &TExtensionHost::Sent, this,
            [this](QByteArrayView, TTransport, const QString& row) {
                if (row.isEmpty())
                    FHistory.Add(FHost.BottomLine()->text());
            });
    connect(&host, &TExtensionHost::SettingsLoaded, this, &TSendHistoryKeys::Load);
    host.AddSettingsWriter([this](TIniFile& ini) { Save(ini); });
}

// The designed line has no use for Up and Down; other keys pass untouched.
bool TSendHistoryKeys::FilterLineEvent(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers others =
        key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (others != Qt::NoModifier)
        return false;
    QLineEdit* line = FHost.BottomLine();
    std::optional<QString> text;
    if (key->key() == Qt::Key_Up)
        text = FHistory.Up(line->text());
    else if (key->key() == Qt::Key_Down)
        text = FHistory.Down();
    else
        return false;
    if (text)
        line->setText(*text);
    return true;
}

// Keys 1 (oldest) to 100 (newest); the INI file quotes and escapes a line holding control
// characters or quotes, so any sent text reads back as it was.
void TSendHistoryKeys::Load(const TIniFile& ini) {
    QStringList lines;
    for (qsizetype i = 1; i <= TSendHistory::Bound; ++i) {
        const QString line = ini.ReadString(Gecmis, QString::number(i), QString());
        if (!line.isEmpty())
            lines << line;
    }
    FHistory.SetLines(lines);
}

void TSendHistoryKeys::Save(TIniFile& ini) const {
    const QStringList& lines = FHistory.Lines();
    for (qsizetype i = 0; i < lines.size(); ++i)
        ini.WriteString(Gecmis, QString::number(i + 1), lines[i]);
}
