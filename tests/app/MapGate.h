// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <vector>

class QSocketNotifier;

// Stands in for a window manager that holds back the mapping of every
// window until it is let through, as a busy window manager or compositor
// at login does; from then on it maps each window as it asks. It answers
// from the test's event loop. Only one client of a display can do this at
// a time.
class MapGate
{
public:
    MapGate();
    ~MapGate();
    MapGate(const MapGate&) = delete;
    MapGate& operator=(const MapGate&) = delete;

    // False when the display cannot be reached or another window manager
    // runs there.
    bool Start();
    // Whether a window has asked to be mapped and is held back.
    bool Holds() const { return !held.empty(); }
    // Maps every window held back and holds back no more.
    void LetThrough();

private:
    void Answer();

    xcb_connection_t* connection = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<xcb_window_t> held;
    bool open = false;
};
