#include "tray/TrayChart.h"

#include "tray/TrayIconPicture.h"

#include <QPixmap>

const QIcon& TrayChart::For(const StatsMap& stats, bool monoColor)
{
    const QIcon drawn = TrayChartIcon(stats, monoColor);
    const QImage drawnPicture = drawn.pixmap(drawn.availableSizes().value(0)).toImage();
    if (icon.isNull() || drawnPicture != picture) {
        icon = drawn;
        picture = drawnPicture;
    }
    return icon;
}
