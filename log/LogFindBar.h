// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The find field over the receive log: Enter and F3 look for the next match, Shift+Enter and
// Shift+F3 for the previous one, Escape closes it. It only asks; the log searches.

#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;

class TLogFindBar : public QFrame {
    Q_OBJECT
public:
    explicit TLogFindBar(QWidget* parent);

    void Open();
    QString Text() const;
    Qt::CaseSensitivity Sensitivity() const;
    // "bulunamadı", "aranıyor…" or nothing.
    void SetStatus(const QString& status);
    QString Status() const;
    QLineEdit* Field() const { return FField; }

Q_SIGNALS:
    void FindRequested(bool forward);
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* FField;
    QCheckBox* FCaseBox;
    QLabel* FStatus;
};
