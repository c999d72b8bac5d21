// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

#include <string>

// The window's WM_NAME, or an empty text when it has none.
std::string WindowName(xcb_connection_t* connection, xcb_window_t window);
