// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Anchors.h"

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <optional>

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
        FItems[child] = {anchors, {}, {}, {}};
        Remember(child);
        if (!known)
            Watch(child);
    }

    // Anchors the child as if it stood at geometry, which may be wider than the parent now
    // leaves room for; the child gets what is left of it.
    void AddAt(QWidget* child, TAnchors anchors, const QRect& geometry) {
        const bool known = FItems.contains(child);
        FItems[child] = {anchors, geometry, FParent->size(), {}};
        Place(child, FItems[child]);
        if (!known)
            Watch(child);
    }

    // Where the anchors put the child now, before its size is cut at zero.
    std::optional<QRect> Anchored(const QWidget* child) const {
        auto it = FItems.find(const_cast<QWidget*>(child));
        if (it == FItems.end())
            return std::nullopt;
        return Unclamped(it.value(), FParent->size());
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
            // A hidden child gets the events of the keeper's own placing only when it is
            // shown; only a place that code gave it since is remembered.
            if (auto* child = qobject_cast<QWidget*>(watched);
                child && FItems.contains(child) && child->geometry() != FItems[child].applied)
                Remember(child);
        }
        return false;
    }

    void Apply() {
        for (auto it = FItems.begin(); it != FItems.end(); ++it)
            Place(it.key(), it.value());
    }

private:
    struct TItem {
        TAnchors anchors;
        QRect geometry;   // the child's geometry when last remembered
        QSize parentSize; // the parent's size at that moment
        QRect applied;    // what the keeper last gave the child
    };

    void Watch(QWidget* child) {
        child->installEventFilter(this);
        connect(child, &QObject::destroyed, this, [this, child] { FItems.remove(child); });
    }

    void Remember(QWidget* child) {
        TItem& item = FItems[child];
        item.geometry = child->geometry();
        item.parentSize = FParent->size();
        item.applied = item.geometry;
    }

    void Place(QWidget* child, TItem& item) {
        FApplying = true;
        child->setGeometry(Placed(item, FParent->size()));
        item.applied = child->geometry();
        FApplying = false;
    }

    // In 64 bits and brought back into the range a widget can have, so no parent size, however
    // large, overflows the arithmetic.
    static QRect Unclamped(const TItem& item, QSize now) {
        const qint64 dw = qint64(now.width()) - item.parentSize.width();
        const qint64 dh = qint64(now.height()) - item.parentSize.height();
        const QRect& g = item.geometry;
        qint64 left = g.left(), top = g.top(), width = g.width(), height = g.height();
        if (item.anchors & akRight) {
            if (item.anchors & akLeft)
                width += dw;
            else
                left += dw;
        }
        if (item.anchors & akBottom) {
            if (item.anchors & akTop)
                height += dh;
            else
                top += dh;
        }
        auto fit = [](qint64 v) {
            return int(std::clamp<qint64>(v, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        };
        return QRect(fit(left), fit(top), fit(width), fit(height));
    }

    static QRect Placed(const TItem& item, QSize now) {
        QRect g = Unclamped(item, now);
        g.setWidth(qMax(0, g.width()));
        g.setHeight(qMax(0, g.height()));
        return g;
    }

    QWidget* FParent;
    QHash<QWidget*, TItem> FItems;
    bool FApplying = false;
};

// Found through a property of the parent, not among its children: a panel with thousands of
// send rows has that many children.
TAnchorKeeper* KeeperOf(QWidget* parent, bool create) {
    static const char* const property = "anchorKeeper";
    if (auto* keeper = static_cast<TAnchorKeeper*>(parent->property(property).value<QObject*>()))
        return keeper;
    if (!create)
        return nullptr;
    auto* keeper = new TAnchorKeeper(parent);
    keeper->setObjectName(QString::fromLatin1(property));
    parent->setProperty(property, QVariant::fromValue(static_cast<QObject*>(keeper)));
    return keeper;
}

} // namespace

void SetAnchors(QWidget* child, TAnchors anchors) {
    if (QWidget* parent = child->parentWidget())
        KeeperOf(parent, true)->Add(child, anchors);
}

void SetAnchoredGeometry(QWidget* child, const QRect& geometry, TAnchors anchors) {
    if (QWidget* parent = child->parentWidget())
        KeeperOf(parent, true)->AddAt(child, anchors, geometry);
    else
        child->setGeometry(geometry);
}

QRect AnchoredGeometry(const QWidget* child) {
    QWidget* parent = child->parentWidget();
    TAnchorKeeper* keeper = parent ? KeeperOf(parent, false) : nullptr;
    const std::optional<QRect> anchored = keeper ? keeper->Anchored(child) : std::nullopt;
    return anchored.value_or(child->geometry());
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
