#pragma once

#include "stats/StatsMap.h"

#include <QPixmap>

// Angle of a slice for bytes out of total, in sixteenths of a degree,
// truncated toward zero: a full circle is 5760.
int PieSpan(qlonglong bytes, double total);

// The side of the main window's chart, in logical pixels.
constexpr int PieChartSize = 72;

// The main window's 72 x 72 chart of free, inactive, active and wired memory
// on a faint shadow rim; with no figures yet it is the rim alone. It is drawn
// with devicePixelRatio device pixels to a logical one, so it stays sharp on
// a dense screen.
QPixmap RenderPieChart(const StatsMap& stats, qreal devicePixelRatio = 1.0);
