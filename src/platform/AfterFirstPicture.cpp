// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AfterFirstPicture.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

AfterFirstPicture::AfterFirstPicture(QWidget* watched, std::function<void()> toDo, QObject* parent)
    : QObject(parent)
    , window(watched)
    , work(std::move(toDo))
{
    window->installEventFilter(this);
    // Runs once start-up has handed over to the event loop.
    QTimer::singleShot(0, this, [this] {
        if (!window->isVisible())
            Run();
    });
}

bool AfterFirstPicture::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, so the painted picture reaches the screen first.
    if (event->type() == QEvent::Paint && bDue)
        QTimer::singleShot(0, this, &AfterFirstPicture::Run);
    return QObject::eventFilter(watched, event);
}

void AfterFirstPicture::Run()
{
    if (!bDue)
        return;
    bDue = false;
    window->removeEventFilter(this);
    work();
    deleteLater();
}
