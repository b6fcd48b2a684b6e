// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtFileSend.h"

#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "window/ExtHost.h"

#include <QAction>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>

namespace {

// The choices go to a section of their own through a settings writer, not to [Ekler].
const QString Section = QStringLiteral("DosyaGonder");

QString ModeName(TFileSendMode mode) {
    switch (mode) {
    case TFileSendMode::Lines:
        return QStringLiteral("satir");
    case TFileSendMode::Blocks:
        return QStringLiteral("blok");
    case TFileSendMode::Raw:
        break;
    }
    return QStringLiteral("ham");
}

// Reverses ModeName. Any unknown or empty name, such as a missing key read as "", gives Raw.
TFileSendMode ModeNamed(const QString& name) {
    if (name == QStringLiteral("satir"))
        return TFileSendMode::Lines;
    if (name == QStringLiteral("blok"))
        return TFileSendMode::Blocks;
    return TFileSendMode::Raw;
}

QString CountText(qint64 sent, qint64 total) {
    return QStringLiteral("%1 / %2 bayt gönderildi").arg(sent).arg(total);
}

} // namespace

TFileSend::TFileSend(TExtensionHost& host) : QObject(&host), FHost(host) {
    setObjectName(QStringLiteral("FileSend"));
    QWidget* mainWindow = host.HeaderRow()->window();
    FAction = new QAction(QStringLiteral("Dosya Gönder…"), this);
    FAction->setObjectName(QStringLiteral("ActionDosyaGonder"));
    // The action is added to the main window with a window shortcut, so Ctrl+Shift+D works even
    // when the log's menu is not open.
    FAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    FAction->setShortcutContext(Qt::WindowShortcut);
    FAction->setToolTip(QStringLiteral("Bir dosyanın baytlarını açık porta gönder"));
    mainWindow->addAction(FAction);
    host.AddLogMenuAction(FAction);
    connect(FAction, &QAction::triggered, this, [this] { Guarded([this] { Triggered(); }); });
    connect(&host, &TExtensionHost::SettingsLoaded, this, &TFileSend::LoadSettings);
    host.AddSettingsWriter([this](TIniFile& ini) { SaveSettings(ini); });
}

// While a send runs, the shortcut brings its progress back to the front.
void TFileSend::Triggered() {
    if (FSender) {
        FProgress->show();
        FProgress->raise();
        FProgress->activateWindow();
        return;
    }
    if (FDialog && FDialog->isVisible()) {
        FDialog->raise();
        return;
    }
    // The transport is checked before the dialog so the user is not asked for a file that cannot
    // go anywhere. Start checks again.
    const TByteStreamRequest request = FHost.OpenByteStream();
    if (!request.Target) {
        Dialogs().ShowMessage(QStringLiteral("Dosya gönderilemez: %1").arg(request.Refusal));
        return;
    }
    // The dialog opens with the last choice. With WA_DeleteOnClose and a QPointer, FDialog becomes
    // null once the dialog is deleted.
    FDialog = new TFileSendDialog(FChoice, FHost.HeaderRow()->window());
    FDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(FDialog, &QDialog::accepted, this, [this] {
        // The choice is copied before FDialog is cleared, because the pointer cannot be used after
        // that.
        const TFileSendChoice choice = FDialog->Choice();
        // It goes once control is back in the event loop; the next one may come before.
        FDialog.clear();
        Guarded([&] { Start(choice); });
    });
    FDialog->open();
}

void TFileSend::Start(const TFileSendChoice& choice) {
    // The choice is stored and kept before the port check. A refused send still remembers the file
    // for the next dialog and writes [DosyaGonder] at the next save.
    FChoice = choice;
    FKeep = true;
    // The port may have closed while the dialog was open.
    TByteStreamRequest request = FHost.OpenByteStream();
    if (!request.Target) {
        Dialogs().ShowMessage(QStringLiteral("Dosya gönderilemez: %1").arg(request.Refusal));
        return;
    }
    // The target is moved into the sender, which is a child of this object. If Start fails, the
    // sender is deleted here and FSender stays null, so Sending() stays false.
    auto* sender = new TFileSender(choice.Path, choice.Plan, std::move(*request.Target), this);
    if (!sender->Start()) {
        Dialogs().ShowMessage(
            QStringLiteral("Dosya açılamadı: %1: %2").arg(choice.Path, sender->Error()));
        delete sender;
        return;
    }
    FSender = sender;
    const QString name = QFileInfo(choice.Path).fileName();
    FHost.NoteStreamSent(QStringLiteral("Dosya: %1 (%2 bayt)").arg(name).arg(sender->Total()));
    FProgress = new TFileSendProgress(name, FHost.HeaderRow()->window());
    // Cancel in the progress window goes straight to the sender. Its Ended signal then comes back
    // to Ended here, which closes the window.
    connect(FProgress, &TFileSendProgress::CancelAsked, sender, &TFileSender::Cancel);
    // FProgress is the lambda's context, so the connection goes away when the progress window is
    // deleted.
    connect(sender, &TFileSender::Progressed, FProgress, [this, sender] {
        FProgress->Show(sender->Sent(), sender->Total(), sender->ElapsedMs());
    });
    connect(sender, &TFileSender::Ended, this, &TFileSend::Ended);
    FProgress->Show(0, sender->Total(), 0);
    FProgress->show();
    FProgress->raise();
    FProgress->activateWindow();
}

void TFileSend::Ended(TFileSender::TEnd end) {
    // Ended is only connected to a sender stored in FSender, so FSender is set whenever it runs.
    TFileSender* sender = FSender;
    const QString name = QFileInfo(sender->Path()).fileName();
    const QString count = CountText(sender->Sent(), sender->Total());
    QString line;
    switch (end) {
    case TFileSender::TEnd::Complete:
        line = QStringLiteral("Dosya gönderildi: %1 (%2 bayt)").arg(name).arg(sender->Sent());
        break;
    case TFileSender::TEnd::Cancelled:
        line = QStringLiteral("Dosya gönderimi iptal edildi: %1 (%2)").arg(count, name);
        break;
    case TFileSender::TEnd::Closed:
        line = QStringLiteral("Dosya gönderimi durdu, %1 kapandı: %2 (%3)")
                   .arg(sender->Target().Name, count, name);
        break;
    case TFileSender::TEnd::ReadFailed:
        line = QStringLiteral("Dosya gönderimi durdu, %1 okunamadı (%2): %3")
                   .arg(name, sender->Error(), count);
        break;
    case TFileSender::TEnd::WriteFailed:
        line = QStringLiteral("Dosya gönderimi durdu, %1 yazılamadı (%2): %3 (%4)")
                   .arg(sender->Target().Name, sender->Error(), count, name);
        break;
    }
    FHost.AddEventLogLine(line);
    // FSender is cleared first so Sending() reports false. The sender is freed with deleteLater
    // because this runs inside its own signal.
    FSender = nullptr;
    sender->deleteLater();
    if (FProgress) {
        // Hiding is no cancel now that the send has ended. The keys go back to the main
        // window, as the window system may leave no window active.
        const bool wasActive = FProgress->isActiveWindow();
        // Signals are blocked so hiding the window does not emit CancelAsked to a sender that has
        // already finished.
        FProgress->blockSignals(true);
        FProgress->hide();
        FProgress->deleteLater();
        FProgress.clear();
        if (wasActive)
            FHost.HeaderRow()->window()->activateWindow();
    }
}

void TFileSend::LoadSettings(const TIniFile& ini) {
    // FKeep starts true only when the file already has the section. Otherwise a save writes
    // nothing until a send is asked for.
    FKeep = ini.SectionExists(Section);
    FChoice.Path = ini.ReadString(Section, QStringLiteral("Dosya"), QString());
    FChoice.Plan.Mode = ModeNamed(ini.ReadString(Section, QStringLiteral("Kip"), QString()));
    // Out-of-range values are clamped. A pause of 90000 reads as 60000 and -5 reads as 0. A block
    // size of 0 becomes 1, and anything above 1048576 becomes 1048576. A missing key gives a
    // 64-byte block.
    FChoice.Plan.PauseMs =
        std::clamp(ini.ReadInteger(Section, QStringLiteral("BeklemeMs"), 0), 0, 60000);
    FChoice.Plan.BlockSize =
        std::clamp(ini.ReadInteger(Section, QStringLiteral("BlokBayt"), 64), 1, 1 << 20);
}

void TFileSend::SaveSettings(TIniFile& ini) const {
    // Skipping the write here leaves Settings.ini without the section.
    if (!FKeep)
        return;
    ini.WriteString(Section, QStringLiteral("Dosya"), FChoice.Path);
    ini.WriteString(Section, QStringLiteral("Kip"), ModeName(FChoice.Plan.Mode));
    ini.WriteInteger(Section, QStringLiteral("BeklemeMs"), FChoice.Plan.PauseMs);
    ini.WriteInteger(Section, QStringLiteral("BlokBayt"), int(FChoice.Plan.BlockSize));
}
