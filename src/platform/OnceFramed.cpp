// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/OnceFramed.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

const QString WaiterName = QStringLiteral("onceFramed");

class FramingWaiter : public QObject
{
public:
    FramingWaiter(QWindow* window, std::function<void(QWindow*, const QMargins&)> putFrame)
        : QObject(window)
        , put(std::move(putFrame))
    {
        setObjectName(WaiterName);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window->isExposed()) {
            window->removeEventFilter(this);
            put(window, window->frameMargins());
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QWindow*, const QMargins&)> put;
};

}

QRect AvailableAreaAt(const QPoint& point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QPoint FrameInside(const QRect& frame, const QRect& area)
{
    if (area.isEmpty())
        return frame.topLeft();
    return {qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width())),
            qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height()))};
}

void OnceFramed(QWindow* window, std::function<void(QWindow* window, const QMargins& frame)> put)
{
    delete window->findChild<QObject*>(WaiterName, Qt::FindDirectChildrenOnly);
    new FramingWaiter(window, std::move(put));
}
