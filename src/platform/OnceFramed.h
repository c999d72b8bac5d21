// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

#include <functional>

class QWindow;

// The free area (without panels) of the screen that holds point, or of the
// primary screen when none does.
QRect AvailableAreaAt(const QPoint& point);

// Where a frame may stand so that all of it, title bar included, lies inside
// area; a frame larger than the area keeps its top left corner inside.
QPoint FrameInside(const QRect& frame, const QRect& area);

// Runs put when window first appears, once the window manager has framed it
// and the frame's margins are known: where a frame goes can be worked out
// only then. A later call for the same window takes the place of one that
// has not run yet, so only the latest wish counts.
void OnceFramed(QWindow* window, std::function<void(QWindow* window, const QMargins& frame)> put);
