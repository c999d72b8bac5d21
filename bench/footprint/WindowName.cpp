// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowName.h"

#include <cstdlib>

// Fetches the name in one round trip and copies its bytes before the reply is freed; a longer name
// is cut at 256 four-byte units, 1024 bytes.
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
