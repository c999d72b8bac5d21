// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/FramePlacement.h"

#include "platform/OnceFramed.h"

#include <QWidget>
#include <QWindow>

// Moves a frame once its margins are known; without a native window yet, the call does nothing.
void PlaceFrameOnceFramed(QWidget* window, const QPoint& framePosition)
{
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    OnceFramed(handle, [framePosition](QWindow* framed, const QMargins& frame) {
        const QRect wanted(framePosition, framed->size().grownBy(frame));
        const QPoint inside = FrameInside(wanted, AvailableAreaAt(framePosition));
        // setPosition takes the client area's corner: a frame wanted at (100, 100) with margins 4
        // left, 30 top gives (104, 130).
        if (framed->framePosition() != inside)
            framed->setPosition(inside + QPoint(frame.left(), frame.top()));
    });
}

void ShowWithoutActivating(QWidget* window)
{
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setVisible(true);
    // Cleared again, so that later shows may activate the window.
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}
