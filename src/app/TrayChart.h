#pragma once

#include "stats/StatsMap.h"

#include <QIcon>
#include <QList>

// The tray's picture of the latest figures. Most samples move no slice by a
// sixteenth of a degree, so it is drawn anew only when one moved.
class TrayChart
{
public:
    // The chart that monoColor picks, or the glyph while there are no
    // figures; the very icon of the last call when it would look the same.
    const QIcon& For(const StatsMap& stats, bool monoColor);

private:
    bool drawn = false;
    QList<int> spans;
    bool mono = false;
    QIcon icon;
};
