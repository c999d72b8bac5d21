// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>

// The colours of a framed window in the "Dark & Translucent" style: the
// main window's light text (mac_dark.qss) on a solid dark ground, since a
// window with a frame is never translucent.
QPalette DarkPalette();
