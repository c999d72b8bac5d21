// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Puts the frame of a window that is being framed anew at framePosition,
// inside the available area. Until the window manager has framed it, the new
// frame's size is unknown, and Qt may have placed the area inside the frame
// there instead; so the frame is checked, and put right if need be, when the
// window first appears.
void PlaceFrameOnceFramed(QWidget* window, const QPoint& framePosition);

// Shows the window without taking the keyboard from the window that has it.
void ShowWithoutActivating(QWidget* window);
