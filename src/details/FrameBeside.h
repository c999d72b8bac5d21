// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where a frame of the preferred size stands beside anchor (another
// window's frame) and how large it is there, never larger than area: to the
// anchor's right where the area has room there, else to its left. Where
// neither side has room, the frame is narrowed to the side with more room,
// down to the smallest width; where even that does not fit, it goes below
// or above the anchor, whichever has more room, made no shorter than the
// smallest height. So it covers no part of the anchor while the area lets
// it, which matters most when the anchor stays on top. Only where none of
// these fits does it lie over the anchor, at its smallest width against the
// edge of the side with more room.
// Beside the anchor, its top is in line with the anchor's as far as the
// area lets it. A frame larger than the area keeps its top left corner
// inside.
QRect FrameBeside(const QRect& anchor, const QSize& preferred, const QSize& smallest, const QRect& area);

// Shows window with its frame where and as large as FrameBeside says for
// the window's size and its minimum size. The frame's size is known only
// once the window manager has framed the window, so the window is put right
// once it first appears. On Wayland, where the compositor places it, the
// window only keeps to the screen's size.
void ShowBeside(QWidget* window, const QRect& anchor);
