// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a frame of this size stands beside anchor (another window's frame):
// to its right where the area has room there, else to its left, else
// wherever on the side with more room it lies wholly inside area; its top in
// line with the anchor's as far as the area lets it. A frame larger than the
// area keeps its top left corner inside.
QPoint FrameBeside(const QRect& anchor, const QSize& frame, const QRect& area);

// Shows window with its frame beside anchor. The frame's size is known only
// once the window manager has framed the window, so the window is put right
// once it first appears.
void ShowBeside(QWidget* window, const QRect& anchor);
