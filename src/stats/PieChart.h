// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stats/StatsMap.h"

#include <QList>
#include <QPixmap>

class QPainter;
class QRectF;

// Angles in sixteenths of a degree, counter-clockwise from 3 o'clock, as
// QPainter::drawPie takes them; every chart starts at 12 o'clock.
constexpr int PieFullCircle = 5760;
constexpr int PieStart = 1440;

// Angle of a slice for bytes out of total, truncated toward zero.
int PieSpan(qlonglong bytes, double total);

// The side of the main window's chart, in logical pixels.
constexpr int PieChartSize = 72;

// Spans of the free, inactive, active and wired slices, in this order; wired
// closes the circle and takes up what truncation left over. Empty while
// there are no figures. Worked out once per sample, and every chart of the
// sample, the window's and the tray's, is drawn from them.
QList<int> PieSliceSpans(const StatsMap& stats);

// The four slices of spans in green, blue, yellow and red, counter-clockwise
// from 12 o'clock; nothing while there are no figures.
void PaintPieSlices(QPainter& painter, const QRectF& pie, const QList<int>& spans);

// The main window's 72 x 72 chart of the spans of free, inactive, active and
// wired memory on a faint shadow rim; with no figures yet it is the rim
// alone. It is drawn with devicePixelRatio device pixels to a logical one,
// so it stays sharp on a dense screen.
QPixmap RenderPieChart(const QList<int>& spans, qreal devicePixelRatio = 1.0);
