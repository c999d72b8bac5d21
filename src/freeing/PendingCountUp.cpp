#include "freeing/PendingCountUp.h"

#include "freeing/CountUp.h"

#include <QEvent>
#include <QSettings>
#include <QTimer>
#include <QWidget>

PendingCountUp::PendingCountUp(const QString& counterKey, QWidget* watched)
    : QObject(watched)
    , key(counterKey)
    , before(QSettings().value(counterKey, 0).toLongLong())
    , window(watched)
{
    window->installEventFilter(this);
    // Runs once start-up has handed over to the event loop.
    QTimer::singleShot(0, this, [this] {
        if (!window->isVisible())
            Write();
    });
}

PendingCountUp::~PendingCountUp()
{
    Write();
}

bool PendingCountUp::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, so the painted picture reaches the screen first.
    if (event->type() == QEvent::Paint && !written)
        QTimer::singleShot(0, this, &PendingCountUp::Write);
    return QObject::eventFilter(watched, event);
}

void PendingCountUp::Write()
{
    if (written)
        return;
    written = true;
    QSettings().setValue(key, NextCount(before));
}
