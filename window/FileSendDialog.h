// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two small windows of a file send: the choice of file and form before it, and its
// progress while it runs.

#include "window/FileChunker.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QSpinBox;

struct TFileSendChoice {
    QString Path;
    TFileSendPlan Plan;
};

// Asks for the file and how it goes: as it is, line by line or in blocks of N bytes, with a
// pause after each line or block.
class TFileSendDialog : public QDialog {
    Q_OBJECT
public:
    TFileSendDialog(const TFileSendChoice& choice, QWidget* parent);

    TFileSendChoice Choice() const;
    // Asks for the file to send; empty when the user cancels (tests answer here).
    std::function<QString(QWidget* parent, const QString& current)> AskFile;

private:
    void Browse();
    void ShowMode();

    QLineEdit* FPath = nullptr;
    QRadioButton* FRaw = nullptr;
    QRadioButton* FLines = nullptr;
    QRadioButton* FBlocks = nullptr;
    QSpinBox* FBlockSize = nullptr;
    QSpinBox* FPause = nullptr;
};

// The progress of a running send: bytes, percent, rate and time left. "İptal", Escape and
// closing the window cancel it.
class TFileSendProgress : public QDialog {
    Q_OBJECT
public:
    TFileSendProgress(const QString& fileName, QWidget* parent);
    void Show(qint64 sent, qint64 total, qint64 elapsedMs);

Q_SIGNALS:
    void CancelAsked();

private:
    QProgressBar* FBar = nullptr;
    QLabel* FFigures = nullptr;
};
