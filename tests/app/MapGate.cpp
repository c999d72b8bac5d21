#include "MapGate.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cstdlib>
#include <string>

namespace {

std::string WindowName(xcb_connection_t* connection, xcb_window_t window)
{
    const auto cookie = xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return std::string();
    const std::string name(static_cast<const char*>(xcb_get_property_value(reply)),
                           size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return name;
}

}

MapGate::MapGate(const QString& windowTitle)
    : title(windowTitle)
{
}

MapGate::~MapGate()
{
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
    const bool redirected = !error;
    std::free(error);
    return redirected;
}

xcb_window_t MapGate::AwaitRequest(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired() && !xcb_connection_has_error(connection)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            xcb_window_t held = 0;
            if ((event->response_type & ~0x80) == XCB_MAP_REQUEST) {
                const xcb_window_t window = reinterpret_cast<xcb_map_request_event_t*>(event)->window;
                if (WindowName(connection, window) == title.toStdString())
                    held = window;
                else
                    LetThrough(window);
            }
            std::free(event);
            if (held)
                return held;
        }
        QThread::msleep(10);
    }
    return 0;
}

void MapGate::LetThrough(xcb_window_t window)
{
    xcb_map_window(connection, window);
    xcb_flush(connection);
}
