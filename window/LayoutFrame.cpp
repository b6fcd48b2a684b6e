// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/LayoutFrame.h"

#include "window/LayoutGeometry.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

QMargins FrameMargins(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// While a window manager builds the frame, the frame window can still have its first tiny
// size; the margins taken from it then come out negative and would make the client larger
// than the screen. Only margins none of which is negative are taken as told.
bool FrameTold(const QMargins& m) {
    return !m.isNull() && m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0;
}

QList<QRect> AvailableAreas() {
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            areas << s->availableGeometry();
    return areas;
}

// Returns the outer rectangle the window was put at.
QRect Apply(QWidget* window, const TStoredOuter& stored, QSize minClient) {
    const QMargins told = FrameMargins(window);
    const QMargins m = FrameTold(told) ? told : QMargins();
    const QSize border(m.left() + m.right(), m.top() + m.bottom());
    const QRect outer =
        ReachableOuterRect(stored.left, stored.top, stored.width, stored.height, minClient + border,
                           AvailableAreas(), m.top() > 0 ? m.top() : DefaultTitleHeight);
    // The client rectangle: a frame-inclusive move is taken for a client one by some window
    // systems while the frame is still being learnt.
    window->setGeometry(outer.marginsRemoved(m));
    return outer;
}

// How long a window waits for its frame. A window manager that draws none never tells one;
// the first application then stands.
constexpr int FrameWaitMs = 3000;
constexpr int FramePollMs = 20;

// Applies the stored rectangle once more when the window system has told the frame. No
// event says so on every platform, so the window's frame is looked at on a short timer.
// The frame can be told in steps (a loaded machine shows them), so the rectangle is applied
// again whenever the margins change, until the window stands where it was put or the wait
// is over. A move by the user leaves the margins as they are and is never undone.
class TFrameWatch : public QObject {
public:
    TFrameWatch(QWidget* window, const TStoredOuter& stored, QSize minClient)
        : QObject(window), FWindow(window), FStored(stored), FMinClient(minClient) {
        FPoll.setInterval(FramePollMs);
        connect(&FPoll, &QTimer::timeout, this, &TFrameWatch::Look);
        FPoll.start();
        FDeadline.start();
    }

private:
    void Look() {
        if (FWindow && FDeadline.elapsed() < FrameWaitMs && !Settled())
            return;
        FPoll.stop();
        deleteLater();
    }

    bool Settled() {
        const QMargins m = FrameMargins(FWindow);
        if (!FrameTold(m))
            return false;
        if (!FApplied || m != FAppliedMargins) {
            FTarget = Apply(FWindow, FStored, FMinClient);
            FApplied = true;
            FAppliedMargins = m;
            return false;
        }
        return FWindow->frameGeometry() == FTarget;
    }

    QPointer<QWidget> FWindow;
    TStoredOuter FStored;
    QSize FMinClient;
    QTimer FPoll;
    QElapsedTimer FDeadline;
    bool FApplied = false;
    QMargins FAppliedMargins;
    QRect FTarget;
};

} // namespace

QRect OuterGeometry(const QWidget* window) {
    return window->frameGeometry();
}

void ApplyOuterGeometry(QWidget* window, const TStoredOuter& stored, QSize minClient) {
    Apply(window, stored, minClient);
    if (!FrameTold(FrameMargins(window)) && window->isVisible())
        new TFrameWatch(window, stored, minClient);
}
