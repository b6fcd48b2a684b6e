#include "platform/Dialogs.h"

#include "platform/Application.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> dialogParent;

class TQtDialogs : public TDialogs {
public:
    void ShowMessage(const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok,
                        dialogParent);
        box.exec();
    }
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override {
        bool ok = false;
        QString answer =
            QInputDialog::getText(dialogParent, caption, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = answer;
        return ok;
    }
    void ShowException(const QString& text) override {
        QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok,
                        dialogParent);
        box.exec();
    }
};

TQtDialogs qtDialogs;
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
        throw;
    } catch (const Exception& e) {
        Dialogs().ShowException(e.Message());
    } catch (const std::exception& e) {
        Dialogs().ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Dialogs().ShowException(QStringLiteral("Bilinmeyen hata"));
    }
}
