// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/FileSendDialog.h"

#include "platform/FileDialogs.h"
#include "window/TransferText.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Creates an unparented spin box; it joins the dialog when the layout holding it is installed. The
// range is set before the value because the value is clamped to the range in force. With the
// default range of 0 to 99, a block size of 4096 set first would become 99.
QSpinBox* SpinBox(const QString& name, int low, int high, int value, const QString& suffix) {
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

// All three radios end up as children of the same dialog, some through nested layouts, so Qt's
// auto-exclusivity lets only one of them stay checked.
QRadioButton* Radio(const QString& name, const QString& caption, bool on) {
    auto* radio = new QRadioButton(caption);
    radio->setObjectName(name);
    radio->setChecked(on);
    return radio;
}

} // namespace

TFileSendDialog::TFileSendDialog(const TFileSendChoice& choice, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DosyaGonder"));
    setWindowTitle(QStringLiteral("Dosya Gönder"));
    // Browse reads AskFile each time it runs, so a caller can replace this default after
    // construction.
    AskFile = [](QWidget* parent, const QString& current) {
        return AskOpenFileName(parent, QStringLiteral("Gönderilecek dosya"), current,
                               QStringLiteral("Tüm dosyalar (*)"));
    };

    FPath = new QLineEdit(choice.Path);
    FPath->setObjectName(QStringLiteral("DosyaYolu"));
    FPath->setMinimumWidth(320);
    auto* browse = new QPushButton(QStringLiteral("Gözat…"));
    browse->setObjectName(QStringLiteral("DosyaSec"));
    // Enter in the path sends; a dialog's buttons would otherwise take it while "Gönder" waits
    // for a path.
    browse->setAutoDefault(false);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(FPath, 1);
    pathRow->addWidget(browse);

    // The plan's mode only decides which radio starts checked. Choice reads the mode back from the
    // radios.
    const TFileSendMode mode = choice.Plan.Mode;
    FRaw =
        Radio(QStringLiteral("KipHam"), QStringLiteral("Olduğu gibi"), mode == TFileSendMode::Raw);
    FLines = Radio(QStringLiteral("KipSatir"), QStringLiteral("Satır satır"),
                   mode == TFileSendMode::Lines);
    FBlocks = Radio(QStringLiteral("KipBlok"), QStringLiteral("Bloklar halinde:"),
                    mode == TFileSendMode::Blocks);
    // The block size is limited to 1 to 1 << 20 (1 048 576) bytes. A larger plan value is shown,
    // and so returned, as 1 048 576, and a zero as 1.
    FBlockSize = SpinBox(QStringLiteral("BlokBayt"), 1, 1 << 20, int(choice.Plan.BlockSize),
                         QStringLiteral(" bayt"));
    // The pause is limited to 0 to 60000 ms, and out-of-range plan values are clamped the same
    // way.
    FPause =
        SpinBox(QStringLiteral("BeklemeMs"), 0, 60000, choice.Plan.PauseMs, QStringLiteral(" ms"));
    auto* blockRow = new QHBoxLayout;
    blockRow->addWidget(FBlocks);
    blockRow->addWidget(FBlockSize);
    blockRow->addStretch(1);

    auto* pauseRow = new QHBoxLayout;
    pauseRow->addWidget(FPause);
    pauseRow->addWidget(new QLabel(QStringLiteral("her satırdan ya da bloktan sonra")));
    pauseRow->addStretch(1);

    // The two mode rows after the first have empty labels so they line up under the first mode
    // radio.
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Dosya:"), pathRow);
    form->addRow(QStringLiteral("Gönderim:"), FRaw);
    form->addRow(QString(), FLines);
    form->addRow(QString(), blockRow);
    form->addRow(QStringLiteral("Bekleme:"), pauseRow);

    auto* buttons = new QDialogButtonBox;
    // As the default button, "Gönder" takes Enter from the path field, which is why "Gözat…" gives
    // up auto-default.
    QPushButton* send = buttons->addButton(QStringLiteral("Gönder"), QDialogButtonBox::AcceptRole);
    send->setObjectName(QStringLiteral("Gonder"));
    send->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Vazgec"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, &TFileSendDialog::Browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A switch of mode emits toggled twice, once for the radio turned off and once for the one
    // turned on. ShowMode reads all the states, so calling it twice does no harm.
    for (QRadioButton* radio : {FRaw, FLines, FBlocks})
        connect(radio, &QRadioButton::toggled, this, &TFileSendDialog::ShowMode);
    connect(FPath, &QLineEdit::textChanged, this,
            [send](const QString& path) { send->setEnabled(!path.isEmpty()); });
    send->setEnabled(!choice.Path.isEmpty());
    // The radios were checked before toggled was connected, so the enabled states are set here
    // once by hand.
    ShowMode();
}

// Raw is the fallback whenever neither Lines nor Blocks is checked. Block size and pause are read
// even while their boxes are disabled, so the values the user last set carry through.
TFileSendChoice TFileSendDialog::Choice() const {
    TFileSendChoice choice;
    choice.Path = FPath->text();
    choice.Plan.Mode = FLines->isChecked()    ? TFileSendMode::Lines
                       : FBlocks->isChecked() ? TFileSendMode::Blocks
                                              : TFileSendMode::Raw;
    choice.Plan.BlockSize = FBlockSize->value();
    choice.Plan.PauseMs = FPause->value();
    return choice;
}

void TFileSendDialog::Browse() {
    // The current path is offered as the starting point. An empty answer, from a cancel or from a
    // null AskFile, leaves the path unchanged.
    const QString path = AskFile ? AskFile(this, FPath->text()) : QString();
    if (!path.isEmpty())
        FPath->setText(path);
}

// The block size is the blocks' alone; the pause belongs to lines and blocks.
void TFileSendDialog::ShowMode() {
    FBlockSize->setEnabled(FBlocks->isChecked());
    FPause->setEnabled(!FRaw->isChecked());
}

// The bar runs from 0 to 1000, so Show feeds it per mille and gets a finer step than whole
// percents.
TFileSendProgress::TFileSendProgress(const QString& fileName, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DosyaGonderimi"));
    setWindowTitle(QStringLiteral("Dosya gönderiliyor"));
    auto* name = new QLabel(QStringLiteral("Dosya gönderiliyor: %1").arg(fileName));
    name->setObjectName(QStringLiteral("DosyaAdi"));
    FBar = new QProgressBar;
    FBar->setObjectName(QStringLiteral("DosyaIlerleme"));
    FBar->setRange(0, 1000);
    FBar->setTextVisible(false);
    FFigures = new QLabel;
    FFigures->setObjectName(QStringLiteral("DosyaDurum"));
    // The minimum width is measured on a wide sample of the figures, so the label does not resize
    // the dialog as the numbers change.
    FFigures->setMinimumWidth(FFigures->fontMetrics().horizontalAdvance(
        QStringLiteral("1 023 MiB / 1 023 MiB (%100), 1 023 KiB/s, kalan 59 dk 59 s")));
    auto* cancel = new QPushButton(QStringLiteral("İptal"));
    cancel->setObjectName(QStringLiteral("DosyaIptal"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(FBar);
    layout->addWidget(FFigures);
    layout->addLayout(buttons);
    // Escape and the window's close button reject: both cancel, as "İptal" does.
    connect(cancel, &QPushButton::clicked, this, &TFileSendProgress::CancelAsked);
    connect(this, &QDialog::rejected, this, &TFileSendProgress::CancelAsked);
}

void TFileSendProgress::Show(qint64 sent, qint64 total, qint64 elapsedMs) {
    // The bar and the text come from the same three numbers, so they always agree.
    FBar->setValue(TransferPerMille(sent, total));
    FFigures->setText(TransferProgressText(sent, total, elapsedMs));
}
