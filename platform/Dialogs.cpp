// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Dialogs.h"

#include "platform/DialogBoxes.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

// The parent is held in a QPointer, which turns null when that window is destroyed, so a box shown
// after that gets no parent instead of a dangling one.
QPointer<QWidget> dialogParent;
QString applicationTitle;

class TQtDialogs : public TDialogs {
public:
    void ShowMessage(const QString& text) override {
        NewMessageBox(QMessageBox::NoIcon, ApplicationTitle(), text, dialogParent)->exec();
    }
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override {
        const auto box = NewInputBox(caption, prompt, value, dialogParent);
        // The answer is copied out only on acceptance; a cancelled box leaves value exactly as the
        // caller passed it.
        const bool ok = box->exec() == QDialog::Accepted;
        if (ok)
            value = box->textValue();
        return ok;
    }
    void ShowException(const QString& text) override {
        NewMessageBox(QMessageBox::Critical, ApplicationTitle(), text, dialogParent)->exec();
    }
};

TQtDialogs qtDialogs;
// Null selects the Qt boxes. It is set only through SetDialogs and never owned here.
TDialogs* current = nullptr;

} // namespace

TDialogs& Dialogs() {
    return current ? *current : qtDialogs;
}

void SetDialogs(TDialogs* dialogs) {
    current = dialogs;
}

void SetDialogParent(QWidget* parent) {
    dialogParent = parent;
}

void ShowCurrentException() {
    try {
        // Rethrows the exception being handled, so this may only run inside a catch block. The
        // handlers go from Exception outward so that its own QString text wins over the UTF-8
        // what() it also has.
        throw;
    } catch (const Exception& e) {
        Dialogs().ShowException(e.Message());
    } catch (const std::exception& e) {
        Dialogs().ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Dialogs().ShowException(QStringLiteral("Bilinmeyen hata"));
    }
}

void SetApplicationTitle(const QString& title) {
    applicationTitle = title;
}

QString ApplicationTitle() {
    return applicationTitle.isEmpty() ? QCoreApplication::applicationName() : applicationTitle;
}
