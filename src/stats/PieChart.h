#pragma once

#include "stats/StatsMap.h"

#include <QPixmap>

// Angle of a slice for bytes out of total, in sixteenths of a degree,
// truncated toward zero: a full circle is 5760.
int PieSpan(qlonglong bytes, double total);

// The main window's 72 x 72 chart of free, inactive, active and wired memory
// on a faint shadow rim; with no figures yet it is the rim alone.
QPixmap RenderPieChart(const StatsMap& stats);
