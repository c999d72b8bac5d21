// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

// The tray's fixed glyph, with its white form for a highlighted tray item.
QIcon GlyphIcon();

// 64 x 64: the spans of free, inactive, active and wired memory in four
// colours within a thin black ring; the ring alone while there are no figures.
QPixmap RenderColorTrayChart(const QList<int>& spans);

// 32 x 32: the free share in white on a black disc within a black ring,
// and a light rim around it for dark panels; the rings alone while there
// are no figures.
QPixmap RenderMonoTrayChart(const QList<int>& spans);

// What a sample's spans show in the tray: the chart that monoColor picks, or
// the glyph while there are no figures to chart.
QIcon TrayChartIcon(const QList<int>& spans, bool monoColor);

// The 16 x 16 square that marks a menu entry with the colour of its slice.
QIcon ColorMarker(const QColor& color);
