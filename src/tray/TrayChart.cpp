/*
 * Compares slice spans rather than byte counts to decide on redrawing.
 */
#include "tray/TrayChart.h"

#include "stats/PieChart.h"
#include "tray/TrayIconPicture.h"

const QIcon& TrayChart::For(const StatsMap& stats, bool monoColor)
{
    const QList<int> spans = PieSliceSpans(stats);
    // The null test forces the first drawing, when empty spans would match.
    if (icon.isNull() || spans != drawnSpans || monoColor != drawnMonoColor) {
        icon = TrayChartIcon(stats, monoColor);
        drawnSpans = spans;
        drawnMonoColor = monoColor;
    }
    return icon;
}
