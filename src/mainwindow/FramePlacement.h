// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where a frame may stand so that all of it, title bar included, lies inside
// area; a frame larger than the area keeps its top left corner inside.
QPoint FrameInside(const QRect& frame, const QRect& area);

// Puts the frame of a window that is being framed anew at framePosition,
// inside the available area. Until the window manager has framed it, the new
// frame's size is unknown, and Qt may have placed the area inside the frame
// there instead; so the frame is checked, and put right if need be, when the
// window first appears.
void PlaceFrameOnceFramed(QWidget* window, const QPoint& framePosition);

// Shows the window without taking the keyboard from the window that has it.
void ShowWithoutActivating(QWidget* window);
