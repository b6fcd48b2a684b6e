#include "log/LogFindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <limits>

TLogFindBar::TLogFindBar(QWidget* parent)
    : QFrame(parent), field_(new QLineEdit(this)),
      caseBox_(new QCheckBox(QStringLiteral("Aa"), this)), status_(new QLabel(this)) {
    setObjectName(QStringLiteral("LogFindBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    field_->setObjectName(QStringLiteral("LogFindField"));
    field_->setPlaceholderText(QStringLiteral("Bul"));
    field_->setMaxLength(std::numeric_limits<int>::max());
    field_->setClearButtonEnabled(true);
    field_->installEventFilter(this);
    caseBox_->setObjectName(QStringLiteral("LogFindCase"));
    caseBox_->setToolTip(QStringLiteral("Büyük/küçük harfe duyarlı"));
    caseBox_->setFocusPolicy(Qt::NoFocus);
    status_->setObjectName(QStringLiteral("LogFindStatus"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    layout->addWidget(field_, 1);
    layout->addWidget(caseBox_);
    layout->addWidget(status_);
    setFixedWidth(300);
    hide();
}

void TLogFindBar::Open() {
    show();
    raise();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

QString TLogFindBar::Text() const {
    return field_->text();
}

Qt::CaseSensitivity TLogFindBar::Sensitivity() const {
    return caseBox_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

void TLogFindBar::SetStatus(const QString& status) {
    status_->setText(status);
}

QString TLogFindBar::Status() const {
    return status_->text();
}

bool TLogFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_ || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        Q_EMIT FindRequested(!shift);
        return true;
    case Qt::Key_Escape:
        hide();
        Q_EMIT Closed();
        return true;
    default:
        return QFrame::eventFilter(watched, event);
    }
}
