// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/FrameBeside.h"

#include "platform/OnceFramed.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The gap between the two frames, so they read as two windows.
constexpr int Gap = 8;

}

QPoint FrameBeside(const QRect& anchor, const QSize& frame, const QRect& area)
{
    if (area.isEmpty())
        return anchor.topRight() + QPoint(Gap + 1, 0);
    const int roomRight = area.right() - anchor.right() - Gap;
    const int roomLeft = anchor.left() - area.left() - Gap;
    int left = 0;
    if (roomRight >= frame.width())
        left = anchor.right() + 1 + Gap;
    else if (roomLeft >= frame.width())
        left = anchor.left() - Gap - frame.width();
    else
        left = roomRight >= roomLeft ? area.right() + 1 - frame.width() : area.left();
    const int top = anchor.top();
    return {std::max(area.left(), std::min(left, area.right() + 1 - frame.width())),
            std::max(area.top(), std::min(top, area.bottom() + 1 - frame.height()))};
}

void ShowBeside(QWidget* window, const QRect& anchor)
{
    // On Wayland the compositor places every window; a client cannot.
    if (QGuiApplication::platformName() != QLatin1String("wayland")) {
        window->move(FrameBeside(anchor, window->size(), AvailableAreaAt(anchor.center())));
        window->winId();
        OnceFramed(window->windowHandle(), [anchor](QWindow* framed, const QMargins& frame) {
            const QPoint wanted = FrameBeside(anchor, framed->size().grownBy(frame), AvailableAreaAt(anchor.center()));
            if (framed->framePosition() != wanted)
                framed->setFramePosition(wanted);
        });
    }
    window->show();
}
