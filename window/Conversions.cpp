// SPDX-License-Identifier: GPL-3.0-or-later
// The Csum and CR+LF buttons of the send fields and the "Çevir" conversion tool.

#include "window/Checksums.h"
#include "window/Controls.h"
#include "window/HexText.h"
#include "window/RowNames.h"
#include "window/Unit1.h"

#include <QCheckBox>
#include <QLineEdit>

TCsumOptions TForm1::CsumOptions() const {
    return {Edit2->text(), RadioGroup1->ItemIndex(), RadioGroup2->ItemIndex()};
}

QString TForm1::Csum(const QString& TempStr) const {
    return CsumText(TempStr, CsumOptions(), CsumKind);
}

// The field's text gets a blank, the checksum of the whole text and a blank; the caret goes
// to the end so typing can go on.
void TForm1::AppendCsum(QLineEdit* field) const {
    field->setText(field->text() + u' ' + Csum(field->text()) + u' ');
    field->setFocus();
    field->setCursorPosition(int(field->text().size()));
}

void TForm1::Button10Click(QObject*) {
    AppendCsum(Edit4);
}

void TForm1::Button12Click(QObject*) {
    AppendCsum(Edit5);
}

void TForm1::Button13Click(QObject*) {
    AppendCsum(Edit6);
}

void TForm1::ButtonXCSUMClick(QObject* Sender) {
    const QChar side = RowSide(Sender, QStringLiteral("ButtonX"));
    const QString index = RowIndex(Sender, RowButtonPrefix);
    if (auto* field = Find<QLineEdit>(RowMemberName("Edit%1Data", side, index)))
        AppendCsum(field);
}

void TForm1::Button17Click(QObject*) {
    Edit4->setText(Edit4->text() + EditCRLF->text());
}

void TForm1::Button18Click(QObject*) {
    Edit5->setText(Edit5->text() + EditCRLF->text());
}

void TForm1::Button19Click(QObject*) {
    Edit6->setText(Edit6->text() + EditCRLF->text());
}

// A hex row gets the pair text " 0D 0A "; a text row gets a real line break.
void TForm1::ButtonXCRLFClick(QObject* Sender) {
    const QChar side = RowSide(Sender, QStringLiteral("ButtonX"));
    const QString index = RowIndex(Sender, RowButtonPrefix);
    auto* field = Find<QLineEdit>(RowMemberName("Edit%1Data", side, index));
    auto* hex = Find<QCheckBox>(RowMemberName("CheckBox%1Hex", side, index));
    if (!field)
        return;
    if (hex && hex->isChecked())
        field->setText(field->text() + QStringLiteral(" 0D 0A "));
    else
        field->setText(field->text() + QStringLiteral("\r\n"));
}

void TForm1::ButtonCevirClick(QObject*) {
    QString input = EditCevirilecekData->text();
    QString result;
    if (!CheckBoxHexStr2->isChecked())
        result = TextToHexText(input);
    else if (!input.isEmpty())
        result = HexTextToText(input);
    EditCevrilenData->setText(result);
    Edit4->setText(EditCevrilenData->text());
}
