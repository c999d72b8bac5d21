// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QRegion;
class QWidget;

// Paints the style sheet's background of window over region, the part of it
// that changed, in bands of fewer than 96 rows. Qt would fill the whole
// window clipped to what changed, and its raster engine splits a translucent
// fill that tall across its pooled threads: four of them woken for a few
// labels every sample. The window keeps Qt from drawing the background
// itself by turning Qt::WA_StyledBackground off whenever the style polishes it.
void PaintStyleSheetBackground(QWidget* window, const QRegion& region);
