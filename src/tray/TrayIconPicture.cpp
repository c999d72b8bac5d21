// SPDX-License-Identifier: GPL-3.0-or-later
#include "tray/TrayIconPicture.h"

#include "platform/ReadPng.h"
#include "stats/PieChart.h"
#include "tray/TextOnlyMenuUpdate.h"
#include "tray/TrayPictureEngine.h"

#include <QPainter>

namespace {

// Around the black ring, so that the black disc does not melt into a dark
// panel; on a light one it all but vanishes.
const QColor LightRim(224, 224, 224);

QPixmap TransparentPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A transparent square picture, painted antialiased and without a pen, in
// the square 1 pixel inside its edge.
template <typename Paint> QPixmap Chart(int size, Paint paint)
{
    QPixmap chart = TransparentPixmap(size);
    {
        QPainter painter(&chart);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        paint(painter, QRectF(chart.rect()).adjusted(1, 1, -1, -1));
    }
    return chart;
}

}

QIcon GlyphIcon()
{
    return QIcon(new TrayPictureEngine(Global::ReadPng(QStringLiteral(":/app16.png")),
                                       Global::ReadPng(QStringLiteral(":/app16_invert.png"))));
}

QPixmap RenderColorTrayChart(const QList<int>& spans)
{
    return Chart(64, [&spans](QPainter& painter, const QRectF& pie) {
        PaintPieSlices(painter, pie, spans);
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(pie.adjusted(2, 2, -2, -2));
    });
}

QPixmap RenderMonoTrayChart(const QList<int>& spans)
{
    return Chart(32, [&spans](QPainter& painter, const QRectF& disc) {
        if (!spans.isEmpty()) {
            painter.setBrush(Qt::black);
            painter.drawEllipse(disc);
            painter.setBrush(Qt::white);
            painter.drawPie(disc, PieStart, spans.first());
        }
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc.adjusted(1, 1, -1, -1));
        painter.setPen(QPen(LightRim, 1));
        painter.drawEllipse(disc.adjusted(-0.5, -0.5, 0.5, 0.5));
    });
}

QIcon TrayChartIcon(const QList<int>& spans, bool monoColor)
{
    if (spans.isEmpty())
        return GlyphIcon();
    return QIcon(new TrayPictureEngine(monoColor ? RenderMonoTrayChart(spans) : RenderColorTrayChart(spans)));
}

QIcon ColorMarker(const QColor& color)
{
    // Drawn for screens of one and of two pixels per point, so neither sees
    // a scaled square.
    QIcon marker;
    for (const int scale : {1, 2}) {
        QPixmap square = TransparentPixmap(16 * scale);
        {
            QPainter painter(&square);
            painter.scale(scale, scale);
            // The edge a point wide, on the points from 3 to 13.
            painter.setPen(QPen(Qt::gray, 1));
            painter.setBrush(color);
            painter.drawRect(QRectF(3.5, 3.5, 10, 10));
        }
        square.setDevicePixelRatio(scale);
        marker.addPixmap(square);
    }
    return TextOnlyMenuUpdate::Marker(marker);
}
