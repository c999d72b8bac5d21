// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/FramePlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

const QString PlacerName = QStringLiteral("framePlacer");

class FramePlacer : public QObject
{
public:
    FramePlacer(QWindow* window, const QPoint& framePosition)
        : QObject(window)
        , position(framePosition)
    {
        setObjectName(PlacerName);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window->isExposed()) {
            window->removeEventFilter(this);
            const QMargins frame = window->frameMargins();
            const QRect wanted(position, window->size().grownBy(frame));
            const QPoint inside = FrameInside(wanted, AvailableAreaAt(position));
            if (window->framePosition() != inside)
                window->setPosition(inside + QPoint(frame.left(), frame.top()));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPoint position;
};

}

QPoint FrameInside(const QRect& frame, const QRect& area)
{
    if (area.isEmpty())
        return frame.topLeft();
    return {qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width())),
            qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height()))};
}

QRect AvailableAreaAt(const QPoint& point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void PlaceFrameOnceFramed(QWidget* window, const QPoint& framePosition)
{
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    // Only the latest wish counts when the window is shown twice before it appears.
    delete handle->findChild<QObject*>(PlacerName, Qt::FindDirectChildrenOnly);
    new FramePlacer(handle, framePosition);
}

void ShowWithoutActivating(QWidget* window)
{
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setVisible(true);
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}
