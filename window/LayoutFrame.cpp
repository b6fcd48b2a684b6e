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

QList<QRect> AvailableAreas() {
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            areas << s->availableGeometry();
    return areas;
}

void Apply(QWidget* window, const TStoredOuter& stored, QSize minClient) {
    const QMargins m = FrameMargins(window);
    const QSize border(m.left() + m.right(), m.top() + m.bottom());
    const QRect outer =
        ReachableOuterRect(stored.left, stored.top, stored.width, stored.height, minClient + border,
                           AvailableAreas(), m.top() > 0 ? m.top() : DefaultTitleHeight);
    // The client rectangle: a frame-inclusive move is taken for a client one by some window
    // systems while the frame is still being learnt.
    window->setGeometry(outer.marginsRemoved(m));
}

// How long a window waits for its frame. A window manager that draws none never tells one;
// the first application then stands.
constexpr int FrameWaitMs = 3000;
constexpr int FramePollMs = 20;

// Applies the stored rectangle once more when the window system has told the frame. No
// event says so on every platform, so the window's frame is looked at on a short timer that
// ends when the frame is known or the wait is over.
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
        if (FWindow && !FrameMargins(FWindow).isNull()) {
            Apply(FWindow, FStored, FMinClient);
        } else if (FWindow && FDeadline.elapsed() < FrameWaitMs) {
            return;
        }
        FPoll.stop();
        deleteLater();
    }

    QPointer<QWidget> FWindow;
    TStoredOuter FStored;
    QSize FMinClient;
    QTimer FPoll;
    QElapsedTimer FDeadline;
};

} // namespace

QRect OuterGeometry(const QWidget* window) {
    return window->frameGeometry();
}

void ApplyOuterGeometry(QWidget* window, const TStoredOuter& stored, QSize minClient) {
    Apply(window, stored, minClient);
    if (FrameMargins(window).isNull() && window->isVisible())
        new TFrameWatch(window, stored, minClient);
}
