// SPDX-License-Identifier: GPL-3.0-or-later
// The context menu, and the two long jobs it starts: find and save, a slice per turn of the
// event loop.

#include "log/LogFindBar.h"
#include "log/LogViewPrivate.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>

using namespace LogViewLimits;

// A search runs a slice per turn of the event loop, so the window stays responsive however
// far the next match is.
void TLogView::TPrivate::Find(const QString& text, bool forward, Qt::CaseSensitivity sensitivity) {
    const TLogPos from = forward ? SelectionEnd() : SelectionBegin();
    search.Start(text, from, forward, sensitivity);
    SearchSlice();
    if (search.State() == TLogSearch::Searching) {
        if (findBar)
            findBar->SetStatus(QStringLiteral("aranıyor…"));
        searchTimer.start();
    }
}

void TLogView::TPrivate::SearchSlice() {
    QElapsedTimer clock;
    clock.start();
    while (search.State() == TLogSearch::Searching && clock.elapsed() < kSearchSliceMs)
        search.Continue(kSearchStepChars);
    if (search.State() == TLogSearch::Searching) {
        ReleaseReadMemory(false);
        return;
    }
    searchTimer.stop();
    ReleaseReadMemory(true);
    const bool found = search.State() == TLogSearch::Found;
    if (found) {
        const TLogMatch match = search.Match();
        anchor = match.begin;
        cursor = match.end;
        EnsureVisible(match.begin);
        EnsureVisible(match.end);
        q->viewport()->update();
    }
    if (findBar)
        findBar->SetStatus(found ? QString() : QStringLiteral("bulunamadı"));
    Q_EMIT q->FindFinished(found);
}

// What a search or a save read of the log need not stay in memory: it is on disk.
void TLogView::TPrivate::ReleaseReadMemory(bool now) {
    if (!now && ++slicesSinceRelease < kSlicesPerRelease)
        return;
    slicesSinceRelease = 0;
    store.ReleaseMemory();
}

// A save writes a slice per turn of the event loop, like a search.
void TLogView::TPrivate::SaveSlice() {
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    while ((more = saveJob->Step(kSaveStepChars)) && clock.elapsed() < kSaveSliceMs) {
    }
    if (more) {
        saveTimer.start();
        ReleaseReadMemory(false);
        return;
    }
    CommitSave();
}

// The commit syncs the file to the disk, which can take a good part of a second; it runs
// on a pool thread and the outcome comes back to the window's thread.
void TLogView::TPrivate::CommitSave() {
    saveTimer.stop();
    ReleaseReadMemory(true);
    std::shared_ptr<QSaveFile> file = saveJob->TakeFile();
    const bool written = saveJob->Ok();
    const QString path = saveJob->Path();
    saveJob.reset();
    QPointer<TLogView> view(q);
    QThreadPool::globalInstance()->start([file, written, path, view] {
        const bool ok = written && file->commit();
        if (!ok)
            file->cancelWriting();
        const QString error = file->errorString();
        QMetaObject::invokeMethod(
            qApp,
            [view, ok, path, error] {
                if (view)
                    view->FPrivate->ReportSave(ok, path, error);
            },
            Qt::QueuedConnection);
    });
}

void TLogView::TPrivate::EndSave(bool ok, const QString& error) {
    saveTimer.stop();
    const QString path = saveJob->Path();
    saveJob.reset();
    ReportSave(ok, path, error);
}

void TLogView::TPrivate::ReportSave(bool ok, const QString& path, const QString& error) {
    if (!ok)
        Dialogs().ShowMessage(QStringLiteral("Kaydedilemedi: %1\n%2").arg(path, error));
    Q_EMIT q->SaveFinished(ok);
}

void TLogView::TPrivate::PlaceFindBar() {
    if (!findBar)
        return;
    const int right = q->viewport()->geometry().right();
    findBar->adjustSize();
    findBar->move(std::max(0, right - findBar->width() - kMargin), kMargin);
}

QMenu* TLogView::CreateContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* copy = menu->addAction(QStringLiteral("Kopyala"), this, [this] { CopyToClipboard(); });
    copy->setEnabled(FPrivate->HasSelection());
    menu->addSeparator();
    menu->addAction(QStringLiteral("Tümünü Seç"), this, [this] { SelectAll(); });
    menu->addSeparator();
    QAction* save = menu->addAction(QStringLiteral("Kaydet…"), this, [this] { SaveAs(); });
    save->setShortcut(QKeySequence::Save);
    return menu;
}

QString TLogView::AskSaveFileName() {
    if (AskSaveFile)
        return AskSaveFile();
    return ::AskSaveFileName(this, QStringLiteral("Kaydet"), QStringLiteral("log.txt"),
                             QStringLiteral("Metin dosyaları (*.txt);;Tüm dosyalar (*)"));
}

void TLogView::SaveAs() {
    const QString path = AskSaveFileName();
    if (path.isEmpty())
        return;
    if (FPrivate->saveJob) {
        FPrivate->saveJob->Cancel();
        FPrivate->EndSave(false, QStringLiteral("Yerine yeni bir kayıt başladı."));
    }
    FPrivate->saveJob = std::make_unique<TLogSaveJob>(FPrivate->store, path);
    FPrivate->SaveSlice();
}

void TLogView::OpenFind() {
    if (!FPrivate->findBar) {
        FPrivate->findBar = new TLogFindBar(this);
        connect(FPrivate->findBar, &TLogFindBar::FindRequested, this, [this](bool forward) {
            Find(FPrivate->findBar->Text(), forward, FPrivate->findBar->Sensitivity());
        });
        connect(FPrivate->findBar, &TLogFindBar::Closed, this, [this] {
            FPrivate->searchTimer.stop();
            setFocus(Qt::OtherFocusReason);
        });
    }
    FPrivate->PlaceFindBar();
    FPrivate->findBar->Open();
}

TLogFindBar* TLogView::FindBar() const {
    return FPrivate->findBar;
}

void TLogView::Find(const QString& text, bool forward, Qt::CaseSensitivity sensitivity) {
    FPrivate->Find(text, forward, sensitivity);
}

bool TLogView::IsSearching() const {
    return FPrivate->search.State() == TLogSearch::Searching;
}

void TLogView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
