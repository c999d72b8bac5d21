// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/FramePlacement.h"

#include "platform/OnceFramed.h"

#include <QWidget>
#include <QWindow>

QPoint FrameInside(const QRect& frame, const QRect& area)
{
    if (area.isEmpty())
        return frame.topLeft();
    return {qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width())),
            qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height()))};
}

void PlaceFrameOnceFramed(QWidget* window, const QPoint& framePosition)
{
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    OnceFramed(handle, [framePosition](QWindow* framed, const QMargins& frame) {
        const QRect wanted(framePosition, framed->size().grownBy(frame));
        const QPoint inside = FrameInside(wanted, AvailableAreaAt(framePosition));
        if (framed->framePosition() != inside)
            framed->setPosition(inside + QPoint(frame.left(), frame.top()));
    });
}

void ShowWithoutActivating(QWidget* window)
{
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setVisible(true);
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}
