#pragma once

#include <xcb/xcb.h>

#include <QString>

// Stands in for a window manager that holds back the mapping of every
// window of a title until it is let through, as a busy window manager or
// compositor at login does; windows of other titles are mapped at once.
// Only one client of a display can do this at a time.
class MapGate
{
public:
    explicit MapGate(const QString& title);
    ~MapGate();
    MapGate(const MapGate&) = delete;
    MapGate& operator=(const MapGate&) = delete;

    // False when the display cannot be reached or another window manager
    // runs there.
    bool Start();
    // Waits for a window of the title to ask to be mapped; 0 when none did.
    xcb_window_t AwaitRequest(int milliseconds);
    // Maps a window held back.
    void LetThrough(xcb_window_t window);

private:
    QString title;
    xcb_connection_t* connection = nullptr;
};
