/*
 * Paints the tray's pictures from the memory figures and compares finished ones. TrayChartIcon
 * chooses between the glyph and the two charts, which take their slices from the same pie code.
 * Each painter lives in an inner block, so it has finished before its pixmap is returned.
 */
#include "app/TrayIconPicture.h"

#include "stats/PieChart.h"

#include <QPainter>

namespace {

QPixmap TransparentPixmap(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's pixels are undefined, and the charts leave their corners unpainted, so it
    // must be cleared first.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}

QIcon GlyphIcon()
{
    QIcon glyph(QStringLiteral(":/app16.png"));
    // The inverted picture serves where the icon is shown as selected.
    glyph.addFile(QStringLiteral(":/app16_invert.png"), QSize(), QIcon::Selected, QIcon::Off);
    return glyph;
}

QPixmap RenderColorTrayChart(const StatsMap& stats)
{
    QPixmap chart = TransparentPixmap(64);
    {
        QPainter painter(&chart);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The pie fills 62 by 62 of the 64 pixels, and the outline below is drawn 58 by 58, inside
        // the coloured edge. Its pen of width 0 is one pixel wide at any scale.
        const QRectF pie = QRectF(chart.rect()).adjusted(1, 1, -1, -1);
        PaintPieSlices(painter, pie, stats);
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(pie.adjusted(2, 2, -2, -2));
    }
    return chart;
}

QPixmap RenderMonoTrayChart(const StatsMap& stats)
{
    QPixmap chart = TransparentPixmap(32);
    {
        QPainter painter(&chart);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF disc = QRectF(chart.rect()).adjusted(1, 1, -1, -1);
        const QList<int> spans = PieSliceSpans(stats);
        if (!spans.isEmpty()) {
            painter.setBrush(Qt::black);
            painter.drawEllipse(disc);
            painter.setBrush(Qt::white);
            // Only the first slice is white; the others stay part of the black disc. Spans are in
            // sixteenths of a degree, so 1440 whitens a quarter.
            painter.drawPie(disc, PieStart, spans.first());
        }
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        // The outline's path is 28 pixels across, and its pen of 2 adds one on either side, so it
        // ends at the disc's edge of 30.
        painter.drawEllipse(disc.adjusted(1, 1, -1, -1));
    }
    return chart;
}

QIcon TrayChartIcon(const StatsMap& stats, bool monoColor)
{
    if (PieSliceSpans(stats).isEmpty())
        return GlyphIcon();
    return QIcon(monoColor ? RenderMonoTrayChart(stats) : RenderColorTrayChart(stats));
}

// Compares pixels, so two icons painted separately can be equal. Only the normal pictures are
// looked at, not those for the selected state, and two icons without sizes count as the same.
bool SamePicture(const QIcon& one, const QIcon& other)
{
    const QList<QSize> sizes = one.availableSizes();
    if (sizes != other.availableSizes())
        return false;
    for (const QSize& size : sizes) {
        if (one.pixmap(size).toImage() != other.pixmap(size).toImage())
            return false;
    }
    return true;
}

QIcon ColorMarker(const QColor& color)
{
    QPixmap marker = TransparentPixmap(16);
    {
        QPainter painter(&marker);
        painter.setPen(QPen(Qt::gray, 0));
        painter.setBrush(color);
        painter.drawRect(marker.rect().adjusted(3, 3, -3, -3));
    }
    return QIcon(marker);
}
