#pragma once

#include "stats/StatsMap.h"

#include <QIcon>
#include <QList>

// The tray's picture of the latest figures. A tray repaints, or fetches over
// the bus, every picture it is handed, and most samples move no slice by a
// sixteenth of a degree, so the chart is drawn again only when a slice's
// span or the choice of colours changed.
class TrayChart
{
public:
    // The chart that monoColor picks, or the glyph while there are no
    // figures; the very icon of the last call when its spans are the same.
    const QIcon& For(const StatsMap& stats, bool monoColor);

private:
    QIcon icon;
    QList<int> drawnSpans;
    bool drawnMonoColor = false;
};
