// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Anchors: a child keeps its distances to the anchored edges of its parent when the parent
// is resized. Distances are taken when the child is anchored and again whenever code moves
// or resizes the child, so later changes by handlers are kept.

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

enum TAnchorKind : unsigned {
    akLeft = 1,
    akTop = 2,
    akRight = 4,
    akBottom = 8,
};
using TAnchors = unsigned;
constexpr TAnchors akDefault = akLeft | akTop;

// Anchors child to the given edges of its parent (the parent at its current size).
void SetAnchors(QWidget* child, TAnchors anchors);
TAnchors Anchors(const QWidget* child);
// A parent too small for an anchored child squeezes its size to zero, and the child's own
// geometry then forgets how wide it was meant to be. These keep that: the geometry the
// anchors give the child at the parent's current size, which may be wider than the child
// really is (its own geometry when not anchored); and anchoring a child as if it stood at
// such a geometry.
QRect AnchoredGeometry(const QWidget* child);
void SetAnchoredGeometry(QWidget* child, const QRect& geometry, TAnchors anchors);
// Applies the anchors of parent's children to its current size now. Qt delivers no resize
// events to a widget that has not been shown yet, so layout code calls this itself.
void ApplyAnchors(QWidget* parent);
