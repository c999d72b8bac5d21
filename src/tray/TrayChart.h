#pragma once

#include "stats/StatsMap.h"

#include <QIcon>
#include <QImage>

// The tray's picture of the latest figures, drawn on every sample. A tray
// repaints, or fetches over the bus, every picture it is handed, and most
// samples look exactly like the one before, so the icon of the last call is
// kept while the pixels stay the same.
class TrayChart
{
public:
    // The chart that monoColor picks, or the glyph while there are no
    // figures; the very icon of the last call when it would look the same.
    const QIcon& For(const StatsMap& stats, bool monoColor);

private:
    QIcon icon;
    QImage picture;
};
