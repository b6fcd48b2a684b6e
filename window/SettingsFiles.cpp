// SPDX-License-Identifier: GPL-3.0-or-later
// Settings.ini (line settings, checksum options, address, port, log font) and Data.ini (send
// rows, column toggles, display choice, window geometry), both beside the executable.

#include "log/LogView.h"
#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/IniFile.h"
#include "window/Controls.h"
#include "window/ExtHost.h"
#include "window/LayoutFrame.h"
#include "window/Unit1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

const QString Genel = QStringLiteral("Genel");
const QString Durum = QStringLiteral("Durum");
const QString Component = QStringLiteral("Component");

QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A list choice: the first entry equal to the value, letter case ignored; else none.
void SelectEntry(QComboBox* list, const QString& value) {
    int found = -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).compare(value, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    list->setCurrentIndex(found);
}

QString SelectedText(const QComboBox* list) {
    return list->currentIndex() >= 0 ? list->currentText() : QString();
}

// A radio group index from the file, brought into the group's range.
void SetRadioIndex(TRadioGroup* group, int index) {
    group->SetItemIndex(qBound(-1, index, group->Count() - 1));
}

// Which controls Data.ini keeps in [Component]: by kind and name fragment.
enum class TStoredKind { None, Text, Flag, Caption };

TStoredKind StoredKind(const QObject* c) {
    const QString name = c->objectName();
    if (qobject_cast<const QLineEdit*>(c))
        return name.contains(QStringLiteral("Data")) || name.contains(QStringLiteral("Timer"))
                   ? TStoredKind::Text
                   : TStoredKind::None;
    if (qobject_cast<const QCheckBox*>(c))
        return name.contains(QStringLiteral("Hex")) || name.contains(QStringLiteral("Timer"))
                   ? TStoredKind::Flag
                   : TStoredKind::None;
    if (qobject_cast<const QPushButton*>(c))
        return name.contains(QStringLiteral("Gonder")) ? TStoredKind::Caption : TStoredKind::None;
    return TStoredKind::None;
}

// An interval field takes only a whole number of milliseconds (or nothing); any other stored
// text would stop the load with a conversion error, so it is left out.
bool AcceptableStoredText(const QString& value, bool intervalField) {
    if (!intervalField || value.isEmpty())
        return true;
    std::optional<int> ms = TryStrToInt(value);
    return ms && *ms >= 0;
}

bool AcceptableStoredText(const QLineEdit* edit, const QString& value) {
    return AcceptableStoredText(value, edit->objectName().contains(QStringLiteral("Timer")));
}

// The column toggles by their keys; a key names its box (names match in any letter case).
const char* const ColumnToggles[] = {
    "CheckBoxTimerGoster", "CheckBoxHexGoster", "CheckBoxCRLFGoster", "CheckBoxCsumGoster",
    "CheckBoxTimerY",      "CheckBoxHexY",      "CheckBoxCRLFY",      "CheckBoxCsumY",
};

} // namespace

QString TForm1::SettingsIniPath() const {
    return QDir(FSettingsDir).filePath(QStringLiteral("Settings.ini"));
}

QString TForm1::DataIniPath() const {
    return QDir(FSettingsDir).filePath(QStringLiteral("Data.ini"));
}

// ---- Settings.ini ----

void TForm1::LoadSettings() {
    const QString path = SettingsIniPath();
    // The code page comes first: a file that is not UTF-8 is read in it.
    LoadAnsiCodePage(TIniFile(path));
    TIniFile ini(path);
    Memo1->SetFontPointSize(
        ini.ReadInteger(Genel, QStringLiteral("FontSize"), Memo1->FontPointSize()));
    SelectEntry(ComboBox1,
                ini.ReadString(Genel, QStringLiteral("Baudrate"), QStringLiteral("9600")));
    SelectEntry(ComboBox2, ini.ReadString(Genel, QStringLiteral("Databit"), QStringLiteral("8")));
    SelectEntry(ComboBox3, ini.ReadString(Genel, QStringLiteral("Parity"), QStringLiteral("None")));
    SelectEntry(ComboBox4, ini.ReadString(Genel, QStringLiteral("Stopbit"), QStringLiteral("1")));
    SelectEntry(ComboBox5, ini.ReadString(Genel, QStringLiteral("Telyolu"), QString()));
    Edit2->setText(ini.ReadString(Genel, QStringLiteral("CSumOffset"), QStringLiteral("2")));
    SetRadioIndex(RadioGroup1, ini.ReadInteger(Genel, QStringLiteral("CsumSira"), 0));
    SetRadioIndex(RadioGroup2, ini.ReadInteger(Genel, QStringLiteral("CsumDurum"), 0));
    CheckBoxYeniSatiraEkle->setChecked(
        ini.ReadString(Genel, QStringLiteral("YeniSatirEkle"), QStringLiteral("0")) == u"1");
    EditIP->setText(ini.ReadString(Genel, QStringLiteral("Ip"), QStringLiteral("192.168.1.1")));
    Editport->setText(ini.ReadString(Genel, QStringLiteral("port"), QStringLiteral("80")));
    ExtensionHost->LoadSettings(ini);
}

// Only the Windows ANSI pages give every byte back as it came; for any other value the
// default page is used, and the log says so once.
void TForm1::LoadAnsiCodePage(const TIniFile& ini) {
    const QString key = QStringLiteral("AnsiCodePage");
    if (!ini.ValueExists(Genel, key)) {
        SetAnsiCodePage(1254);
        return;
    }
    const QString value = ini.ReadString(Genel, key, QString());
    if (!SetAnsiCodePage(TryStrToInt(value).value_or(0)))
        LogLine(QStringLiteral("AnsiCodePage=%1 kullanılamaz, 1254 kullanılıyor "
                               "(geçerli olanlar: 874, 1250-1258)")
                    .arg(value));
}

// "Kaydet", and the last step of every close.
void TForm1::Button2Click(QObject*) {
    TIniFile ini(SettingsIniPath());
    ini.WriteString(Genel, QStringLiteral("Baudrate"), SelectedText(ComboBox1));
    ini.WriteString(Genel, QStringLiteral("Databit"), SelectedText(ComboBox2));
    ini.WriteString(Genel, QStringLiteral("Parity"), SelectedText(ComboBox3));
    ini.WriteString(Genel, QStringLiteral("Stopbit"), SelectedText(ComboBox4));
    ini.WriteString(Genel, QStringLiteral("Telyolu"), SelectedText(ComboBox5));
    ini.WriteString(Genel, QStringLiteral("CSumOffset"), Edit2->text());
    ini.WriteInteger(Genel, QStringLiteral("CsumSira"), RadioGroup1->ItemIndex());
    ini.WriteInteger(Genel, QStringLiteral("CsumDurum"), RadioGroup2->ItemIndex());
    ini.WriteString(Genel, QStringLiteral("YeniSatirEkle"),
                    Flag(CheckBoxYeniSatiraEkle->isChecked()));
    ini.WriteString(Genel, QStringLiteral("Ip"), EditIP->text());
    ini.WriteString(Genel, QStringLiteral("port"), Editport->text());
    ExtensionHost->SaveSettings(ini);
    ini.UpdateFile();
}

// ---- Data.ini ----

namespace {

// One control's [Component] entry, by the rule of its kind and name.
void WriteStoredValue(TIniFile& ini, const QObject* c) {
    const QString name = c->objectName();
    switch (StoredKind(c)) {
    case TStoredKind::Text:
        ini.WriteString(Component, name, static_cast<const QLineEdit*>(c)->text());
        break;
    case TStoredKind::Flag:
        ini.WriteString(Component, name, Flag(static_cast<const QCheckBox*>(c)->isChecked()));
        break;
    case TStoredKind::Caption:
        ini.WriteString(Component, name, static_cast<const QPushButton*>(c)->text());
        break;
    case TStoredKind::None:
        break;
    }
}

// Puts one control's stored value in place; the control reacts as to the user's change.
void ApplyStoredValue(const TIniFile& ini, QObject* c) {
    const QString name = c->objectName();
    switch (StoredKind(c)) {
    case TStoredKind::Text: {
        auto* edit = static_cast<QLineEdit*>(c);
        const QString value = ini.ReadString(Component, name, QString());
        if (AcceptableStoredText(edit, value))
            edit->setText(value);
        break;
    }
    case TStoredKind::Flag:
        static_cast<QCheckBox*>(c)->setChecked(ini.ReadString(Component, name, Flag(true)) ==
                                               Flag(true));
        break;
    case TStoredKind::Caption: {
        auto* button = static_cast<QPushButton*>(c);
        button->setText(ini.ReadString(Component, name, button->text()));
        button->setToolTip(button->text());
        break;
    }
    case TStoredKind::None:
        break;
    }
}

// How many rows a panel had: its data-field entries 0, 1, 2, ... up to the first gap. An
// entry with an empty value is a row with an empty text, so no later row is lost.
int StoredRowCount(const TIniFile& ini, const QString& dataFieldBase) {
    int n = 0;
    while (ini.ValueExists(Component, dataFieldBase + QString::number(n)))
        ++n;
    return n;
}

// A Data.ini that is there but cannot be read counts as missing: loading it as a file
// without entries would empty every interval field and check every box.
bool Loadable(const TIniFile& ini) {
    const QFileInfo info(ini.FileName());
    return ini.FileExists() && info.isFile() && info.isReadable();
}

} // namespace

// The data half of a close; the close runs the settings save after it on its own, so that
// Settings.ini is still written when Data.ini cannot be.
void TForm1::SaveData() {
    TIniFile ini(DataIniPath());
    for (const QObject* c : FComponents)
        WriteStoredValue(ini, c);
    SaveLazyRows(ini);
    ini.WriteString(Durum, QStringLiteral("CheckBoxAlmaHexString"),
                    Flag(CheckBoxAlmaHexString->isChecked()));
    for (const char* key : ColumnToggles)
        ini.WriteString(Durum, QString::fromLatin1(key),
                        Flag(Find<QCheckBox>(QString::fromLatin1(key))->isChecked()));
    ini.WriteInteger(Durum, QStringLiteral("panel1Width"), Panel1->width());
    ini.WriteInteger(Durum, QStringLiteral("panel1Height"), Panel1->height());
    const QRect frame = OuterGeometry(this);
    ini.WriteInteger(Durum, QStringLiteral("formWidth"), frame.width());
    ini.WriteInteger(Durum, QStringLiteral("formHeight"), frame.height());
    ini.WriteInteger(Durum, QStringLiteral("formLeft"), frame.x());
    ini.WriteInteger(Durum, QStringLiteral("formTop"), frame.y());
    ini.UpdateFile();
}

// Runs once, at the first showing.
void TForm1::LoadData() {
    if (FTag != 0)
        return;
    const TIniFile ini(DataIniPath());
    if (Loadable(ini)) {
        LoadPanelAndLineEnd(ini);
        LoadRows(ini);
        LoadWindowGeometry(ini);
    }
    FTag = 1;
}

// The stored values of rows that wait for their widgets, ending as they would in widgets:
// their members take their values in the order data field, Timer box, interval field, Hex
// box, send button, and an interval that changes clears the Timer box.
void TForm1::LoadLazyRows(const TIniFile& ini) {
    for (const bool x : {true, false}) {
        const QChar side = x ? u'X' : u'Y';
        for (TLazyRow& row : LazyRowsOf(x)) {
            const QString n = QString::number(row.Index);
            auto key = [&](const char* base) { return QString::fromLatin1(base).arg(side) + n; };
            row.Data = ini.ReadString(Component, key("Edit%1Data"), QString());
            row.TimerChecked =
                ini.ReadString(Component, key("CheckBox%1Timer"), Flag(true)) == Flag(true);
            const QString interval = ini.ReadString(Component, key("Edit%1Timer"), QString());
            if (AcceptableStoredText(interval, true) && interval != row.Interval) {
                row.Interval = interval;
                if (!interval.isEmpty()) {
                    row.TimerInterval = StrToInt(interval);
                    row.TimerChecked = false;
                }
            }
            row.Hex = ini.ReadString(Component, key("CheckBox%1Hex"), Flag(true)) == Flag(true);
            row.Caption = ini.ReadString(Component, key("Button%1Gonder"), row.Caption);
            row.Hint = row.Caption;
        }
    }
}

void TForm1::SaveLazyRows(TIniFile& ini) const {
    for (const bool x : {true, false}) {
        const QChar side = x ? u'X' : u'Y';
        for (const TLazyRow& row : x ? FLazyRows.X : FLazyRows.Y) {
            const QString n = QString::number(row.Index);
            auto key = [&](const char* base) { return QString::fromLatin1(base).arg(side) + n; };
            ini.WriteString(Component, key("Edit%1Data"), row.Data);
            ini.WriteString(Component, key("CheckBox%1Timer"), Flag(row.TimerChecked));
            ini.WriteString(Component, key("Edit%1Timer"), row.Interval);
            ini.WriteString(Component, key("CheckBox%1Hex"), Flag(row.Hex));
            ini.WriteString(Component, key("Button%1Gonder"), row.Caption);
        }
    }
}

void TForm1::LoadRows(const TIniFile& ini) {
    AddRows(ButtonEkle1, StoredRowCount(ini, QStringLiteral("EditXData")));
    AddRows(ButtonEkle2, StoredRowCount(ini, QStringLiteral("EditYData")));
    // In component order, which now holds the re-created rows: the order decides how the
    // controls' reactions to one another end.
    for (QObject* c : std::vector<QObject*>(FComponents))
        ApplyStoredValue(ini, c);
    LoadLazyRows(ini);
    // After [Component], so the [Durum] entries of the toggles stored twice decide.
    for (const char* key : ColumnToggles)
        Find<QCheckBox>(QString::fromLatin1(key))
            ->setChecked(ini.ReadString(Durum, QString::fromLatin1(key), Flag(true)) == Flag(true));
}

void TForm1::LoadPanelAndLineEnd(const TIniFile& ini) {
    CheckBoxAlmaHexString->setChecked(
        ini.ReadString(Durum, QStringLiteral("CheckBoxAlmaHexString"), Flag(false)) == Flag(true));
    EditCRLF->setText(ini.ReadString(Genel, QStringLiteral("CRLF"), QStringLiteral("0D 0A")));
    SetPanel1Size(ini.ReadInteger(Durum, QStringLiteral("panel1Width"), Panel1->width()),
                  Panel1->height());
    const int height = ini.ReadInteger(Durum, QStringLiteral("panel1Height"), Panel1->height());
    if (height > 30)
        SetPanel1Size(Panel1->width(), height);
}

// The stored outer size and position, brought into range and applied as the outer geometry.
void TForm1::LoadWindowGeometry(const TIniFile& ini) {
    // Without any of the four the window stays where it is (its current values); applying
    // them would shift it by a frame the window system may not have told yet.
    const QStringList keys = {QStringLiteral("formWidth"), QStringLiteral("formHeight"),
                              QStringLiteral("formLeft"), QStringLiteral("formTop")};
    if (std::none_of(keys.begin(), keys.end(),
                     [&](const QString& key) { return ini.ValueExists(Durum, key); }))
        return;
    const QRect outer = OuterGeometry(this);
    const TStoredOuter stored{
        ini.ReadInteger(Durum, QStringLiteral("formLeft"), outer.x()),
        ini.ReadInteger(Durum, QStringLiteral("formTop"), outer.y()),
        ini.ReadInteger(Durum, QStringLiteral("formWidth"), outer.width()),
        ini.ReadInteger(Durum, QStringLiteral("formHeight"), outer.height()),
    };
    ApplyOuterGeometry(this, stored, minimumSize());
    AlignPanels();
}
