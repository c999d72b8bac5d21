// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/FrameBeside.h"

#include "platform/OnceFramed.h"

#include <QGuiApplication>
#include <QMargins>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The gap between the two frames, so they read as two windows.
constexpr int Gap = 8;
// Room for the window manager's frame where it is not known: before the
// window is framed, and on Wayland.
const QMargins FrameAllowance(4, 40, 4, 4);

// The frame moved as little as it takes to lie inside area, its top left
// corner first.
QRect Inside(const QRect& frame, const QRect& area)
{
    return {FrameInside(frame, area), frame.size()};
}

}

QRect FrameBeside(const QRect& anchor, const QSize& preferred, const QSize& smallest, const QRect& area)
{
    if (area.isEmpty())
        return {anchor.topRight() + QPoint(Gap + 1, 0), preferred};
    const QSize size = preferred.boundedTo(area.size()).expandedTo(smallest);
    const int roomRight = area.right() - anchor.right() - Gap;
    const int roomLeft = anchor.left() - area.left() - Gap;
    const int roomBelow = area.bottom() - anchor.bottom() - Gap;
    const int roomAbove = anchor.top() - area.top() - Gap;
    const int rightOf = anchor.right() + 1 + Gap;
    const auto leftOf = [&anchor](int width) { return anchor.left() - Gap - width; };
    if (roomRight >= size.width())
        return Inside({QPoint(rightOf, anchor.top()), size}, area);
    if (roomLeft >= size.width())
        return Inside({QPoint(leftOf(size.width()), anchor.top()), size}, area);
    if (const int widest = std::max(roomRight, roomLeft); widest >= smallest.width()) {
        const QSize narrowed(widest, size.height());
        return Inside({QPoint(roomRight >= roomLeft ? rightOf : leftOf(widest), anchor.top()), narrowed}, area);
    }
    if (const int tallest = std::max(roomBelow, roomAbove); tallest >= smallest.height()) {
        const QSize shortened(size.width(), std::min(size.height(), tallest));
        const int top = roomBelow >= roomAbove ? anchor.bottom() + 1 + Gap : anchor.top() - Gap - shortened.height();
        return Inside({QPoint(anchor.left(), top), shortened}, area);
    }
    // Against the area's edge at its smallest width, the part of it that
    // the anchor covers is as narrow as it can be.
    const QSize narrowest(smallest.width(), size.height());
    const int left = roomRight >= roomLeft ? area.right() + 1 - narrowest.width() : area.left();
    return Inside({QPoint(left, anchor.top()), narrowest}, area);
}

void ShowBeside(QWidget* window, const QRect& anchor)
{
    const QSize preferred = window->size();
    const QSize smallest = window->minimumSize().expandedTo(window->minimumSizeHint());
    const QRect area = AvailableAreaAt(anchor.center());
    // On Wayland the compositor places every window and a client does not
    // know where its others are: the window keeps to the screen's size.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        if (!area.isEmpty())
            window->resize(preferred.boundedTo(area.size().shrunkBy(FrameAllowance)).expandedTo(smallest));
        window->show();
        return;
    }
    const QRect guess = FrameBeside(anchor, preferred.grownBy(FrameAllowance), smallest.grownBy(FrameAllowance), area);
    window->resize(guess.size().shrunkBy(FrameAllowance));
    window->move(guess.topLeft());
    window->winId();
    OnceFramed(window->windowHandle(), [anchor, preferred, smallest](QWindow* framed, const QMargins& frame) {
        const QRect wanted =
            FrameBeside(anchor, preferred.grownBy(frame), smallest.grownBy(frame), AvailableAreaAt(anchor.center()));
        const QSize inner = wanted.size().shrunkBy(frame);
        if (framed->size() != inner)
            framed->resize(inner);
        if (framed->framePosition() != wanted.topLeft())
            framed->setFramePosition(wanted.topLeft());
    });
    window->show();
}
