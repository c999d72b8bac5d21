// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/PieChart.h"

#include "stats/SaturatingSum.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int ChartSize = PieChartSize;

}

int PieSpan(qlonglong bytes, double total)
{
    // In floating point, where no figure up to the largest count makes the
    // product pass its range.
    const double span = double(bytes) * PieFullCircle / total;
    if (!std::isfinite(span))
        return 0;
    // Only garbled figures come this far; an int cannot hold every double.
    constexpr double Widest = std::numeric_limits<int>::max();
    return int(std::clamp(span, -Widest, Widest));
}

QList<int> PieSliceSpans(const StatsMap& stats)
{
    const double total =
        double(SaturatingSum({stats.value(StatsKey::Free).toLongLong(), stats.value(StatsKey::Used).toLongLong()}));
    if (total == 0)
        return {};
    QList<int> spans;
    qint64 taken = 0;
    for (const QString& key : {StatsKey::Free, StatsKey::Inactive, StatsKey::Active}) {
        spans << PieSpan(stats.value(key).toLongLong(), total);
        taken += spans.last();
    }
    // Only garbled figures take more than an int can hold.
    spans << int(
        std::clamp<qint64>(PieFullCircle - taken, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return spans;
}

void PaintPieSlices(QPainter& painter, const QRectF& pie, const QList<int>& spans)
{
    static const QColor colours[] = {Qt::green, Qt::blue, Qt::yellow, Qt::red};
    // Garbled figures give spans of many circles; the start is kept in 64
    // bits and handed over as the same angle within one circle.
    qint64 start = PieStart;
    for (int slice = 0; slice < spans.size(); ++slice) {
        painter.setBrush(colours[slice]);
        painter.drawPie(pie, int(start % PieFullCircle), spans[slice]);
        start += spans[slice];
    }
}

namespace {

constexpr int RimWidth = 3;

QImage Canvas(qreal devicePixelRatio)
{
    const int side = qRound(ChartSize * devicePixelRatio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

// Three overlapping translucent discs darken the rim in 1-pixel steps. They
// never change on a screen, and antialiased discs are most of the chart's
// drawing, so they are drawn once per pixel density; a copy onto a
// transparent chart gives the same pixels.
const QImage& ShadowRim(qreal devicePixelRatio)
{
    static QImage rim;
    if (rim.isNull() || rim.devicePixelRatio() != devicePixelRatio) {
        rim = Canvas(devicePixelRatio);
        QPainter painter(&rim);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(30, 30, 30, 15));
        QRect square(0, 0, ChartSize, ChartSize);
        for (int ring = 0; ring < RimWidth; ++ring) {
            painter.drawEllipse(square);
            square.adjust(1, 1, -1, -1);
        }
    }
    return rim;
}

void PaintChart(QPainter& painter, const QList<int>& spans, qreal devicePixelRatio)
{
    painter.drawImage(0, 0, ShadowRim(devicePixelRatio));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    PaintPieSlices(painter, QRectF(RimWidth, RimWidth, ChartSize - 2 * RimWidth, ChartSize - 2 * RimWidth), spans);
}

}

QPixmap RenderPieChart(const QList<int>& spans, qreal devicePixelRatio)
{
    QImage chart = Canvas(devicePixelRatio);
    {
        QPainter painter(&chart);
        PaintChart(painter, spans, devicePixelRatio);
    }
    return QPixmap::fromImage(std::move(chart));
}
