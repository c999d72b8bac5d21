// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Work that the window's first picture should not wait for: done once that
// picture is on its way to the screen, or as soon as the event loop runs
// when the window is not shown then. Done once, if this object lives that
// long; it then goes.
class AfterFirstPicture : public QObject
{
public:
    AfterFirstPicture(QWidget* window, std::function<void()> work, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Run();

    QWidget* window;
    std::function<void()> work;
    bool bDue = true;
};
