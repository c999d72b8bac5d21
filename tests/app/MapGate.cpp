// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapGate.h"

#include <QSocketNotifier>

#include <cstdlib>

// Receives the root window's map requests on an xcb connection of its own and either holds or
// grants them. Start claims the redirection and has socket activity call Answer, which collects
// windows in held until LetThrough sets open. Destruction goes through LetThrough first, so
// windows already held get mapped before the connection closes.
MapGate::MapGate() = default;

MapGate::~MapGate()
{
    LetThrough();
    notifier.reset();
    if (connection)
        xcb_disconnect(connection);
}

bool MapGate::Start()
{
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::free(error);
        return false;
    }
    notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { Answer(); });
    // Waiting for the reply above may already have moved events from the socket into xcb's queue,
    // where the notifier would not announce them.
    Answer();
    return true;
}

void MapGate::Answer()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        if ((event->response_type & ~0x80) == XCB_MAP_REQUEST) {
            const xcb_window_t window = reinterpret_cast<xcb_map_request_event_t*>(event)->window;
            if (open)
                xcb_map_window(connection, window);
            else
                held.push_back(window);
        }
        std::free(event);
    }
    xcb_flush(connection);
}

void MapGate::LetThrough()
{
    if (!connection)
        return;
    open = true;
    for (const xcb_window_t window : held)
        xcb_map_window(connection, window);
    held.clear();
    Answer();
}
