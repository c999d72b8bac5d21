// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Global {

// The X selection a compositing manager owns for as long as it runs, before
// the screen's number.
inline constexpr char CompositorSelection[] = "_NET_WM_CM_S";

// Whether the desktop blends windows with what lies under them, so that a
// window's alpha channel shows through; on X11 only while a compositing
// manager runs.
bool CompositorRunning();

}
