// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtCapture.h"

#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "window/ExtHost.h"

#include <QAction>
#include <QActionGroup>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <utility>

namespace {

// Values stored under the Ekler keys. The loaders in AddEklerKeys treat any value other than
// "metin" as raw, and any value other than "ekle" as overwrite.
const QString Raw = QStringLiteral("ham");
const QString Text = QStringLiteral("metin");
const QString Overwrite = QStringLiteral("uzerineyaz");
const QString Append = QStringLiteral("ekle");
// A part of a tebibyte is as large as anyone will want one.
constexpr int MaxPartMiB = 1 << 20;

// One decimal, in the Turkish locale's traditional format (multiples of 1024).
QString SizeText(qint64 bytes) {
    return QLocale(QLocale::Turkish)
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// A quick capture never empties nor continues a file it did not make: a name already taken
// (two captures in one second) gets a number.
QString FreePath(const QDir& folder, const QString& name) {
    QString path = folder.filePath(name);
    const QFileInfo info(path);
    // The name is always rebuilt from the first name's parts, so the tries run "kayit-X.bin",
    // "kayit-X-2.bin", "kayit-X-3.bin" and numbers never pile up.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(
            QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    return path;
}

} // namespace

TCapture::TCapture(TExtensionHost& host) : QObject(&host), FHost(host) {
    setObjectName(QStringLiteral("Capture"));
    FButton = host.AddHeaderButton(
        QStringLiteral("ButtonKayit"), QStringLiteral("Kayıt"),
        QStringLiteral(
            "Alınan baytları ya da günlüğün metnini bir dosyaya yaz (sağ tık: seçenekler)"));
    FButton->setCheckable(true);
    // Name above size in the small font: two short lines fit where one long one would not.
    FStatus = new QLabel(host.HeaderRow());
    FStatus->setObjectName(QStringLiteral("KayitDurumu"));
    FStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont small = FStatus->font();
    small.setPixelSize(9);
    FStatus->setFont(small);
    host.AddToHeaderRow(FStatus, 1);
    CreateMenu(host);
    AddEklerKeys(host);

    // The two dialogs are reached through these members. Clicked and AskQuickFolder treat an unset
    // one, or an empty answer, as a cancel.
    AskFile = [this] {
        return AskSaveFileName(FButton->window(), QStringLiteral("Kayıt dosyası"), QString(),
                               QStringLiteral("Tüm dosyalar (*)"));
    };
    AskFolder = [this] {
        return QFileDialog::getExistingDirectory(
            FButton->window(), QStringLiteral("Hızlı kayıt klasörü"), QuickFolder());
    };
    connect(FButton, &QPushButton::clicked, this, [this] { Guarded([this] { Clicked(); }); });
    // In raw form the received bytes go to the file as they arrive. In text form the log's text is
    // written instead, through the observer set in Start.
    connect(&host, &TExtensionHost::Received, this, [this](QByteArrayView bytes) {
        if (FRunningForm == TForm::Raw)
            FFile.Write(bytes);
    });
    connect(&host, &TExtensionHost::HeaderRowPlaced, this, &TCapture::ShowStatus);
    // While a capture runs, ShowStatus refreshes every 250 ms and also notices failed writes and
    // new parts.
    FStatusTimer.setInterval(250);
    connect(&FStatusTimer, &QTimer::timeout, this, &TCapture::ShowStatus);
}

// The log may be gone already when the window closes: its observer is left to find this
// object gone instead.
TCapture::~TCapture() {
    FFile.Stop();
}

// A context menu rather than a dialog: every choice is one click away and shows its state,
// the button keeps its single click, and the log's menu can offer the same entries.
void TCapture::CreateMenu(TExtensionHost& host) {
    FMenu = new QMenu(QStringLiteral("Kayıt"), FButton);
    FMenu->setObjectName(QStringLiteral("KayitMenusu"));
    FRaw = AddChoice(QStringLiteral("ActionKayitHam"), QStringLiteral("Ham bayt"), true);
    FText = AddChoice(QStringLiteral("ActionKayitMetin"), QStringLiteral("Ekrandaki metin"), false);
    // Exclusive groups make each pair a radio choice, so ChosenForm and AppendChosen need to test
    // only one action each.
    auto* forms = new QActionGroup(FMenu);
    forms->addAction(FRaw);
    forms->addAction(FText);
    FMenu->addSeparator();
    FOverwrite = AddChoice(QStringLiteral("ActionKayitUzerineYaz"),
                           QStringLiteral("Dosya varsa üzerine yaz"), true);
    FAppend = AddChoice(QStringLiteral("ActionKayitEkle"),
                        QStringLiteral("Dosya varsa sonuna ekle"), false);
    auto* existing = new QActionGroup(FMenu);
    existing->addAction(FOverwrite);
    existing->addAction(FAppend);
    FMenu->addSeparator();
    // These two entries get their captions from ShowChoices, which is why it runs only after they
    // exist.
    FPartSize = FMenu->addAction(QString(), this, [this] { Guarded([this] { AskPartSize(); }); });
    FPartSize->setObjectName(QStringLiteral("ActionKayitParca"));
    FFolder = FMenu->addAction(QString(), this, [this] { Guarded([this] { AskQuickFolder(); }); });
    FFolder->setObjectName(QStringLiteral("ActionKayitKlasoru"));
    FQuick = FMenu->addAction(QStringLiteral("Hızlı kayıt"), this,
                              [this] { Guarded([this] { QuickCapture(); }); });
    FQuick->setObjectName(QStringLiteral("ActionHizliKayit"));
    FQuick->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    FQuick->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window lets Ctrl+Shift+K work anywhere in the window, not only on
    // the button.
    FButton->window()->addAction(FQuick);
    ShowChoices();

    FButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FButton, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FMenu->popup(FButton->mapToGlobal(at)); });
    // The log's context menu gets this same menu, so both show the same checked state.
    host.AddLogMenuAction(FMenu->menuAction());
}

QAction* TCapture::AddChoice(const QString& name, const QString& caption, bool checked) {
    QAction* action = FMenu->addAction(caption);
    action->setObjectName(name);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

// Nothing chosen keeps the designed Settings.ini: each default is what the capture did
// before it had choices.
void TCapture::AddEklerKeys(TExtensionHost& host) {
    // Each key gives its name, its default, how to read the current choice and how to apply a
    // stored value.
    host.AddEklerKey(
        {QStringLiteral("KayitBicimi"), Raw,
         [this] { return ChosenForm() == TForm::Text ? Text : Raw; },
         [this](const QString& value) { (value == Text ? FText : FRaw)->setChecked(true); }});
    host.AddEklerKey({QStringLiteral("KayitDosyaVarsa"), Overwrite,
                      [this] { return AppendChosen() ? Append : Overwrite; },
                      [this](const QString& value) {
                          (value == Append ? FAppend : FOverwrite)->setChecked(true);
                      }});
    host.AddEklerKey({QStringLiteral("KayitParcaMiB"), QStringLiteral("0"),
                      [this] { return QString::number(FPartMiB); },
                      [this](const QString& value) {
                          // A value that is not a number reads as 0. That value, or any out of
                          // range, gives 0, meaning one file with no parts.
                          const int mib = value.toInt();
                          FPartMiB = mib > 0 && mib <= MaxPartMiB ? mib : 0;
                          ShowChoices();
                      }});
    host.AddEklerKey({QStringLiteral("KayitKlasoru"), QString(), [this] { return FQuickFolder; },
                      [this](const QString& value) {
                          FQuickFolder = value;
                          ShowChoices();
                      }});
}

TCapture::TForm TCapture::ChosenForm() const {
    return FText->isChecked() ? TForm::Text : TForm::Raw;
}

bool TCapture::AppendChosen() const {
    return FAppend->isChecked();
}

// An empty folder means the home directory. That holds for quick captures, the menu caption and
// the folder dialog's start.
QString TCapture::QuickFolder() const {
    return FQuickFolder.isEmpty() ? QDir::homePath() : FQuickFolder;
}

// The time is to the second, so two quick captures in one second collide and FreePath numbers the
// second one.
QString TCapture::QuickFileName(const QDateTime& at, TForm form) {
    return QStringLiteral("kayit-%1.%2")
        .arg(at.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")),
             form == TForm::Text ? QStringLiteral("log") : QStringLiteral("bin"));
}

void TCapture::ShowChoices() {
    FPartSize->setText(FPartMiB > 0 ? QStringLiteral("Parça boyutu… (%1 MiB)").arg(FPartMiB)
                                    : QStringLiteral("Parça boyutu… (kapalı)"));
    FFolder->setText(QStringLiteral("Hızlı kayıt klasörü… (%1)").arg(QuickFolder()));
}

void TCapture::AskPartSize() {
    QString value = QString::number(FPartMiB);
    if (!Dialogs().InputQuery(QStringLiteral("Kayıt parçası"),
                              QStringLiteral("Parça boyutu (MiB, 0: tek dosya):"), value))
        return;
    bool ok = false;
    // The answer is trimmed. A non-number, a negative size or one above MaxPartMiB shows a message
    // and keeps the old size.
    const int mib = value.trimmed().toInt(&ok);
    if (!ok || mib < 0 || mib > MaxPartMiB) {
        Dialogs().ShowMessage(
            QStringLiteral("Geçersiz parça boyutu: %1 (0 - %2 MiB)").arg(value).arg(MaxPartMiB));
        return;
    }
    FPartMiB = mib;
    ShowChoices();
}

void TCapture::AskQuickFolder() {
    const QString folder = AskFolder ? AskFolder() : QString();
    if (folder.isEmpty())
        return;
    // cleanPath tidies separators and dot segments, so the stored key and the menu caption show
    // one form of the path.
    FQuickFolder = QDir::cleanPath(folder);
    ShowChoices();
}

void TCapture::Clicked() {
    if (FFile.Running()) {
        Stop();
        return;
    }
    const QString path = AskFile ? AskFile() : QString();
    // The checkable button has already checked itself on the click, so a cancel must uncheck it.
    if (path.isEmpty()) {
        FButton->setChecked(false);
        return;
    }
    Start(path);
}

// The same key ends the capture it started (or any running one), as the button does.
void TCapture::QuickCapture() {
    if (FFile.Running()) {
        Stop();
        return;
    }
    const QString folder = QuickFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        Dialogs().ShowMessage(QStringLiteral("Kayıt klasörü yapılamadı: %1").arg(folder));
        return;
    }
    Start(FreePath(QDir(folder), QuickFileName(QDateTime::currentDateTime(), ChosenForm())));
}

void TCapture::Start(const QString& path) {
    const TForm form = ChosenForm();
    TCaptureOptions options;
    options.Append = AppendChosen();
    // The size is widened before the shift: MaxPartMiB << 20 is 2^40, which would overflow int.
    // For example 5 MiB becomes 5242880 bytes, and 0 stays 0.
    options.PartBytes = qint64(FPartMiB) << 20;
    options.PartsEndAtLines = form == TForm::Text;
    // QFileInfo gives size 0 for a missing file too. Only when appending to a non-empty file is
    // the first leading line break kept, where it separates the new text from the old.
    FSkipLeadingBreak = !options.Append || QFileInfo(path).size() == 0;
    if (!FFile.Start(path, options)) {
        FButton->setChecked(false);
        Dialogs().ShowMessage(
            QStringLiteral("Kayıt dosyası açılamadı: %1: %2").arg(path, FFile.Error()));
        return;
    }
    FButton->setChecked(true);
    FStatus->setToolTip(path);
    // The first part counts as said already, so ShowStatus announces only the parts that follow.
    FPartsSaid = 1;
    const QString how =
        form == TForm::Text ? QStringLiteral("ekrandaki metin") : QStringLiteral("ham bayt");
    FHost.AddLogLine(
        QStringLiteral("Kayıt başladı: %1 (%2%3)")
            .arg(path, how, options.Append ? QStringLiteral(", sonuna ekleniyor") : QString()));
    // The line that says where the capture goes is not part of it.
    FRunningForm = form;
    if (form == TForm::Text)
        FHost.ObserveLogText([self = QPointer(this)](const QString& text) {
            if (self)
                self->TakeText(text);
        });
    FStatusTimer.start();
    ShowStatus();
}

void TCapture::TakeText(const QString& text) {
    QStringView piece = text;
    // std::exchange clears the flag on the first piece, so only that piece can lose its leading
    // "\n". The text is written as UTF-8.
    if (std::exchange(FSkipLeadingBreak, false) && piece.startsWith(u'\n'))
        piece = piece.sliced(1);
    FFile.Write(piece.toUtf8());
}

void TCapture::Stop() {
    // The observer is dropped and the form reset before the file stops, so neither path writes to
    // it any more. FFile.Stop then reports whether everything was written.
    FHost.ObserveLogText({});
    FRunningForm = TForm::Raw;
    FStatusTimer.stop();
    const bool whole = FFile.Stop();
    FButton->setChecked(false);
    FStatus->clear();
    FStatus->setToolTip(QString());
    if (whole) {
        // On success the log names the first file and the total bytes, and adds the file count
        // only when there was more than one part.
        const QString parts =
            FFile.PartCount() > 1 ? QStringLiteral(", %1 dosya").arg(FFile.PartCount()) : QString();
        FHost.AddLogLine(
            QStringLiteral("Kayıt bitti: %1 (%2 bayt%3)")
                .arg(FFile.FirstFileName(), QString::number(FFile.BytesWritten()), parts));
        return;
    }
    // On failure the file that failed and the bytes written so far go both to the log and to a
    // message box.
    const QString text = QStringLiteral("Kayıt durdu: %1 yazılamadı: %2 (%3 bayt yazıldı)")
                             .arg(FFile.FileName(), FFile.Error())
                             .arg(FFile.BytesWritten());
    FHost.AddLogLine(text);
    Dialogs().ShowMessage(text);
}

// The file's name and how much it holds, while it runs; a failed write ends it here, and a
// new part is said in the log.
void TCapture::ShowStatus() {
    if (!FFile.Running())
        return;
    // A failed write is found at the next tick, up to 250 ms after it happened, and Stop reports
    // it.
    if (FFile.Failed()) {
        Stop();
        return;
    }
    if (FFile.PartCount() != FPartsSaid) {
        FPartsSaid = FFile.PartCount();
        FHost.AddLogLine(QStringLiteral("Kayıt sürüyor: %1").arg(FFile.FileName()));
    }
    // The name is elided in the middle to the label's current width; the Ignored size policy set
    // in the constructor keeps a long name from widening the header row.
    const QString name = FStatus->fontMetrics().elidedText(QFileInfo(FFile.FileName()).fileName(),
                                                           Qt::ElideMiddle, FStatus->width());
    FStatus->setText(name + u'\n' + SizeText(FFile.BytesTaken()));
}
