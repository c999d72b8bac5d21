#include "stats/PieChart.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int ChartSize = 72;

}

int PieSpan(qlonglong bytes, double total)
{
    // Garbled figures may overflow: wrap instead of trapping, and keep the
    // conversion to int defined.
    const double span = double(qlonglong(quint64(bytes) * quint64(PieFullCircle))) / total;
    return std::isfinite(span) && std::fabs(span) <= PieFullCircle * 16.0 ? int(span) : 0;
}

QList<int> PieSliceSpans(const StatsMap& stats)
{
    const double total = double(qlonglong(quint64(stats.value(StatsKey::Free).toLongLong())
        + quint64(stats.value(StatsKey::Used).toLongLong())));
    if (total == 0)
        return {};
    QList<int> spans;
    for (const QString& key : {StatsKey::Free, StatsKey::Inactive, StatsKey::Active})
        spans << PieSpan(stats.value(key).toLongLong(), total);
    spans << PieFullCircle - (spans[0] + spans[1] + spans[2]);
    return spans;
}

void PaintPieSlices(QPainter& painter, const QRectF& pie, const StatsMap& stats)
{
    static const QColor colours[] = {Qt::green, Qt::blue, Qt::yellow, Qt::red};
    const QList<int> spans = PieSliceSpans(stats);
    int start = PieStart;
    for (int slice = 0; slice < spans.size(); ++slice) {
        painter.setBrush(colours[slice]);
        painter.drawPie(pie, start, spans[slice]);
        start += spans[slice];
    }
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
    PaintPieSlices(painter, QRectF(RimWidth, RimWidth, ChartSize - 2 * RimWidth, ChartSize - 2 * RimWidth), stats);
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
