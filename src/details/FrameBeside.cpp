// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/FrameBeside.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The gap between the two frames, so they read as two windows.
constexpr int Gap = 8;

QRect AreaAround(const QRect& anchor)
{
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Puts the frame right once the window manager has framed the window.
class BesidePlacer : public QObject
{
public:
    BesidePlacer(QWindow* window, const QRect& anchorFrame)
        : QObject(window)
        , anchor(anchorFrame)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window->isExposed()) {
            window->removeEventFilter(this);
            const QMargins frame = window->frameMargins();
            const QPoint wanted = FrameBeside(anchor, window->size().grownBy(frame), AreaAround(anchor));
            if (window->framePosition() != wanted)
                window->setFramePosition(wanted);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QRect anchor;
};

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
        window->move(FrameBeside(anchor, window->size(), AreaAround(anchor)));
        window->winId();
        new BesidePlacer(window->windowHandle(), anchor);
    }
    window->show();
}
