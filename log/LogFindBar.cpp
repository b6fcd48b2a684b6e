// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogFindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <limits>

// The children are parented to the frame, so Qt deletes them with it.
TLogFindBar::TLogFindBar(QWidget* parent)
    : QFrame(parent), FField(new QLineEdit(this)),
      FCaseBox(new QCheckBox(QStringLiteral("Aa"), this)), FStatus(new QLabel(this)) {
    setObjectName(QStringLiteral("LogFindBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    FField->setObjectName(QStringLiteral("LogFindField"));
    FField->setPlaceholderText(QStringLiteral("Bul"));
    // This lifts QLineEdit's default limit of 32767 characters, so a long pasted pattern is not
    // cut short.
    FField->setMaxLength(std::numeric_limits<int>::max());
    FField->setClearButtonEnabled(true);
    // The filter sees Enter, F3 and Escape before the field handles them itself.
    FField->installEventFilter(this);
    FCaseBox->setObjectName(QStringLiteral("LogFindCase"));
    FCaseBox->setToolTip(QStringLiteral("Büyük/küçük harfe duyarlı"));
    // Clicking the box leaves focus in the field, so the find keys keep working after it is
    // toggled.
    FCaseBox->setFocusPolicy(Qt::NoFocus);
    FStatus->setObjectName(QStringLiteral("LogFindStatus"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    layout->addWidget(FField, 1);
    layout->addWidget(FCaseBox);
    layout->addWidget(FStatus);
    setFixedWidth(300);
    hide();
}

void TLogFindBar::Open() {
    show();
    // Raising it draws the bar above its sibling widgets, over the log.
    raise();
    FField->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old text lets new typing replace the previous search.
    FField->selectAll();
}

QString TLogFindBar::Text() const {
    return FField->text();
}

Qt::CaseSensitivity TLogFindBar::Sensitivity() const {
    return FCaseBox->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

void TLogFindBar::SetStatus(const QString& status) {
    FStatus->setText(status);
}

QString TLogFindBar::Status() const {
    return FStatus->text();
}

bool TLogFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FField || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shift reverses the direction: FindRequested(false) asks for the previous match.
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        Q_EMIT FindRequested(!shift);
        // Returning true consumes the key, so the field does not also act on it.
        return true;
    case Qt::Key_Escape:
        // The bar is hidden before Closed is emitted, so a receiver already sees it closed.
        hide();
        Q_EMIT Closed();
        return true;
    default:
        return QFrame::eventFilter(watched, event);
    }
}
