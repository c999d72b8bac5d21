// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CompositorRunning.h"

#include "platform/SelectionOwnerWatch.h"

bool Global::CompositorRunning()
{
    // Wayland, and the desktops of the other platforms, always composite.
    return SelectionOwnerWatch::OwnedNow(CompositorSelection).value_or(true);
}
