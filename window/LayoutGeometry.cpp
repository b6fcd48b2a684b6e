// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/LayoutGeometry.h"

#include <algorithm>
#include <limits>

namespace {

// qBound that lets the lower limit win when the range is empty (a screen smaller than the
// window's minimum).
qint64 Fit(qint64 low, qint64 value, qint64 high) {
    return std::max(low, std::min(value, high));
}

// How far the span [start, start + length) lies from the span [low, high), 0 when they meet.
qint64 Gap(qint64 start, qint64 length, qint64 low, qint64 high) {
    if (start + length <= low)
        return low - (start + length) + 1;
    if (start >= high)
        return start - high + 1;
    return 0;
}

qint64 Overlap(qint64 start, qint64 length, qint64 low, qint64 high) {
    return std::max<qint64>(0, std::min(start + length, high) - std::max(start, low));
}

struct TTitleBar {
    qint64 left, top, width, height;
};

bool Reachable(const TTitleBar& t, const QRect& area) {
    const qint64 grip = std::min<qint64>(TitleGrip, t.width);
    return t.top >= area.top() && t.top + t.height <= qint64(area.top()) + area.height() &&
           Overlap(t.left, t.width, area.left(), qint64(area.left()) + area.width()) >= grip;
}

// The area the title bar is nearest to (the first of equals: the primary screen comes first).
const QRect& NearestArea(const TTitleBar& t, const QList<QRect>& areas) {
    const QRect* best = &areas.front();
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QRect& a : areas) {
        const qint64 dx = Gap(t.left, t.width, a.left(), qint64(a.left()) + a.width());
        const qint64 dy = Gap(t.top, t.height, a.top(), qint64(a.top()) + a.height());
        const qint64 distance = std::max(dx, dy);
        if (distance < bestDistance) {
            best = &a;
            bestDistance = distance;
        }
    }
    return *best;
}

} // namespace

TVerticalFit FitVertical(int clientHeight, int panel1, int panel2) {
    const qint64 free = qint64(clientHeight) - 2 * SplitterThickness - MinRowAreaHeight;
    const qint64 p2 = Fit(MinPanel2Height, panel2, free - MinPanel1Height);
    const qint64 p1 = Fit(MinPanel1Height, panel1, free - p2);
    return {int(p1), int(p2)};
}

int FitPanel3Width(int clientWidth, int panel3) {
    return int(
        Fit(MinPanel3Width, panel3, qint64(clientWidth) - SplitterThickness - MinPanel4Width));
}

QRect ReachableOuterRect(qint64 left, qint64 top, qint64 width, qint64 height, QSize minOuter,
                         const QList<QRect>& availableAreas, int titleHeight) {
    // Far beyond any screen, yet small enough that no sum below can overflow an int.
    constexpr qint64 Far = 1 << 24;
    left = Fit(-Far, left, Far);
    top = Fit(-Far, top, Far);
    width = Fit(minOuter.width(), width, Far);
    height = Fit(minOuter.height(), height, Far);
    if (availableAreas.isEmpty())
        return QRect(int(left), int(top), int(width), int(height));

    const QRect& home = NearestArea({left, top, width, titleHeight}, availableAreas);
    width = Fit(minOuter.width(), width, home.width());
    height = Fit(minOuter.height(), height, home.height());

    const TTitleBar title{left, top, width, titleHeight};
    if (std::none_of(availableAreas.begin(), availableAreas.end(),
                     [&](const QRect& a) { return Reachable(title, a); })) {
        const QRect& area = NearestArea(title, availableAreas);
        const qint64 grip = std::min<qint64>(TitleGrip, width);
        top = Fit(area.top(), top, qint64(area.top()) + area.height() - titleHeight);
        left = Fit(qint64(area.left()) - width + grip, left,
                   qint64(area.left()) + area.width() - grip);
    }
    return QRect(int(left), int(top), int(width), int(height));
}
