// SPDX-License-Identifier: GPL-3.0-or-later
#include "tray/TraySlotSize.h"

#include "tray/TrayPictureEngine.h"

#include <QSize>
#include <QWidget>

#include <xcb/xcb.h>

namespace {

// Qt's own class of the window it docks into an XEmbed tray.
bool IsTrayWindow(const QWidget* widget)
{
    return widget && widget->isWindow() && qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0;
}

}

bool TraySlotSize::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Only xcb's event type guarantees that message points to the event struct cast to below.
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of response_type marks an event that another client sent, so masking it off lets
    // sent configure events count like the server's own.
    if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY)
        return false;
    const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
    QWidget* window = QWidget::find(configure->window);
    if (!IsTrayWindow(window))
        return false;
    slot = QSize(configure->width, configure->height);
    window->setProperty(TrayPictureEngine::SlotProperty, slot);
    // Returning false for a handled event too lets Qt go on to process it for its own window
    // geometry.
    return false;
}
