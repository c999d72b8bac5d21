// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindowFlags.h"

#include <QWidget>
#include <QWindow>

Qt::WindowFlags MainWindowFlags(bool stayOnTop, bool noTitleBar)
{
    Qt::WindowFlags flags = Qt::WindowSystemMenuHint;
    flags.setFlag(Qt::WindowStaysOnTopHint, stayOnTop);
    flags.setFlag(Qt::FramelessWindowHint, noTitleBar);
    return flags;
}

void ApplyWindowFlags(QWidget* window, Qt::WindowFlags flags)
{
    // Null until the native window exists; the flags then go through setWindowFlags below.
    QWindow* handle = window->windowHandle();
    const bool sameFrame =
        window->windowFlags().testFlag(Qt::FramelessWindowHint) == flags.testFlag(Qt::FramelessWindowHint);
    if (window->isVisible() && handle && sameFrame) {
        Qt::WindowFlags shown = window->windowFlags();
        shown.setFlag(Qt::WindowStaysOnTopHint, flags.testFlag(Qt::WindowStaysOnTopHint));
        // overrideWindowFlags only records the flags in the widget, and setFlags on the handle
        // changes the real window; both are needed to keep the two in step. Starting from the
        // current flags preserves the other bits.
        window->overrideWindowFlags(shown);
        handle->setFlags(shown);
        return;
    }
    window->setWindowFlags(flags);
}
