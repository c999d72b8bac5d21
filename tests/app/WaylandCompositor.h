// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>

// Debian's weston on its headless backend, a Wayland session without a
// screen, for as long as it lives or until it is stopped.
class WaylandCompositor
{
public:
    ~WaylandCompositor();

    // True once clients can connect through runtimeDir's socket.
    bool Start(const QString& runtimeDir);
    // What WAYLAND_DISPLAY names for clients with that runtime folder.
    QString SocketName() const;
    // Ends the compositor as a session's end does, taking its clients'
    // display with it.
    bool Stop();

private:
    QProcess weston;
};
