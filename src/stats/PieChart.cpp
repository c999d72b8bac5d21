#include "stats/PieChart.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int FullCircle = 5760;
constexpr int TwelveOClock = 1440;
constexpr int ChartSize = 72;

}

int PieSpan(qlonglong bytes, double total)
{
    // Garbled figures may overflow: wrap instead of trapping, and keep the
    // conversion to int defined.
    const double span = double(qlonglong(quint64(bytes) * quint64(FullCircle))) / total;
    return std::isfinite(span) && std::fabs(span) <= FullCircle * 16.0 ? int(span) : 0;
}

namespace {

constexpr int RimWidth = 3;

// Three overlapping translucent discs darken the rim in 1-pixel steps. They
// never change, and antialiased discs are most of the chart's drawing, so
// they are drawn once; a copy onto a transparent chart gives the same pixels.
const QImage& ShadowRim()
{
    static const QImage rim = [] {
        QImage image(ChartSize, ChartSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(30, 30, 30, 15));
            QRect square = image.rect();
            for (int ring = 0; ring < RimWidth; ++ring) {
                painter.drawEllipse(square);
                square.adjust(1, 1, -1, -1);
            }
        }
        return image;
    }();
    return rim;
}

void PaintChart(QPainter& painter, const StatsMap& stats)
{
    painter.drawImage(0, 0, ShadowRim());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRect square(RimWidth, RimWidth, ChartSize - 2 * RimWidth, ChartSize - 2 * RimWidth);

    const double total = double(qlonglong(quint64(stats.value(StatsKey::Free).toLongLong())
        + quint64(stats.value(StatsKey::Used).toLongLong())));
    if (total == 0)
        return;

    const QRectF pie(square);
    int start = TwelveOClock;
    const auto drawSlice = [&](const QColor& colour, int span) {
        painter.setBrush(colour);
        painter.drawPie(pie, start, span);
        start += span;
    };
    drawSlice(Qt::green, PieSpan(stats.value(StatsKey::Free).toLongLong(), total));
    drawSlice(Qt::blue, PieSpan(stats.value(StatsKey::Inactive).toLongLong(), total));
    drawSlice(Qt::yellow, PieSpan(stats.value(StatsKey::Active).toLongLong(), total));
    // Wired memory closes the circle and takes up what truncation left over.
    drawSlice(Qt::red, TwelveOClock + FullCircle - start);
}

}

QPixmap RenderPieChart(const StatsMap& stats)
{
    QPixmap chart(ChartSize, ChartSize);
    chart.fill(Qt::transparent);
    {
        QPainter painter(&chart);
        PaintChart(painter, stats);
    }
    return chart;
}
