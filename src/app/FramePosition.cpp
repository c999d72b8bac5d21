/*
 * Moves a window at once and, if it has a native window, again when that is next exposed, using
 * the frame margins known by then.
 */
#include "app/FramePosition.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

class FramePlacer : public QObject
{
public:
    FramePlacer(QWindow* window, const QPoint& framePosition)
        : QObject(window)
        , position(framePosition)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window->isExposed()) {
            // Works once: the filter is removed first, so that events caused by the move do not
            // come back here.
            window->removeEventFilter(this);
            const QMargins frame = window->frameMargins();
            // setPosition places the content without its frame: a frame at (100, 100) with margins
            // of 4 left and 30 top needs (104, 130).
            window->setPosition(position + QPoint(frame.left(), frame.top()));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPoint position;
};

}

void KeepFramePosition(QWidget* window, const QPoint& framePosition)
{
    window->move(framePosition);
    if (QWindow* handle = window->windowHandle())
        new FramePlacer(handle, framePosition);
}
