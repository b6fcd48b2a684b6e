#include "platform/Anchors.h"

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace {

// Watches one parent: remembers each anchored child's distances and applies them on resize.
class TAnchorKeeper : public QObject {
public:
    explicit TAnchorKeeper(QWidget* parent) : QObject(parent), FParent(parent) {
        parent->installEventFilter(this);
    }

    void Add(QWidget* child, TAnchors anchors) {
        // Anchoring again (a refit re-anchors every data field) only renews the distances.
        const bool known = FItems.contains(child);
        FItems[child] = {anchors, {}, {}};
        Remember(child);
        if (known)
            return;
        child->installEventFilter(this);
        connect(child, &QObject::destroyed, this, [this, child] { FItems.remove(child); });
    }

    TAnchors Get(const QWidget* child) const {
        auto it = FItems.find(const_cast<QWidget*>(child));
        return it == FItems.end() ? akDefault : it->anchors;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FParent && event->type() == QEvent::Resize) {
            Apply();
        } else if (!FApplying &&
                   (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            if (auto* child = qobject_cast<QWidget*>(watched); child && FItems.contains(child))
                Remember(child);
        }
        return false;
    }

    void Apply() {
        FApplying = true;
        QSize now = FParent->size();
        for (auto it = FItems.begin(); it != FItems.end(); ++it)
            it.key()->setGeometry(Placed(it.value(), now));
        FApplying = false;
    }

private:
    struct TItem {
        TAnchors anchors;
        QRect geometry;   // the child's geometry when last remembered
        QSize parentSize; // the parent's size at that moment
    };

    void Remember(QWidget* child) {
        TItem& item = FItems[child];
        item.geometry = child->geometry();
        item.parentSize = FParent->size();
    }

    // In 64 bits and brought back into the range a widget can have, so no parent size, however
    // large, overflows the arithmetic.
    static QRect Placed(const TItem& item, QSize now) {
        const qint64 dw = qint64(now.width()) - item.parentSize.width();
        const qint64 dh = qint64(now.height()) - item.parentSize.height();
        const QRect& g = item.geometry;
        qint64 left = g.left(), top = g.top(), width = g.width(), height = g.height();
        if (item.anchors & akRight) {
            if (item.anchors & akLeft)
                width = std::max<qint64>(0, width + dw);
            else
                left += dw;
        }
        if (item.anchors & akBottom) {
            if (item.anchors & akTop)
                height = std::max<qint64>(0, height + dh);
            else
                top += dh;
        }
        auto fit = [](qint64 v) {
            return int(std::clamp<qint64>(v, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        };
        return QRect(fit(left), fit(top), fit(width), fit(height));
    }

    QWidget* FParent;
    QHash<QWidget*, TItem> FItems;
    bool FApplying = false;
};

TAnchorKeeper* KeeperOf(QWidget* parent, bool create) {
    static const QString name = QStringLiteral("anchorKeeper");
    for (QObject* child : parent->children())
        if (child->objectName() == name)
            return static_cast<TAnchorKeeper*>(child);
    if (!create)
        return nullptr;
    auto* keeper = new TAnchorKeeper(parent);
    keeper->setObjectName(name);
    return keeper;
}

} // namespace

void SetAnchors(QWidget* child, TAnchors anchors) {
    if (QWidget* parent = child->parentWidget())
        KeeperOf(parent, true)->Add(child, anchors);
}

TAnchors Anchors(const QWidget* child) {
    QWidget* parent = child->parentWidget();
    TAnchorKeeper* keeper = parent ? KeeperOf(parent, false) : nullptr;
    return keeper ? keeper->Get(child) : akDefault;
}

void ApplyAnchors(QWidget* parent) {
    if (TAnchorKeeper* keeper = KeeperOf(parent, false))
        keeper->Apply();
}
