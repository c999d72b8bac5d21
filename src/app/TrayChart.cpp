/*
 * Keeps the last icon with the slice spans and colour choice it was drawn from.
 */
#include "app/TrayChart.h"

#include "app/TrayIconPicture.h"
#include "stats/PieChart.h"

const QIcon& TrayChart::For(const StatsMap& stats, bool monoColor)
{
    const QList<int> current = PieSliceSpans(stats);
    // Without drawn, a first call with no figures and monoColor false would match the initial
    // members and return an empty icon.
    if (!drawn || current != spans || monoColor != mono) {
        icon = TrayChartIcon(stats, monoColor);
        spans = current;
        mono = monoColor;
        drawn = true;
    }
    return icon;
}
