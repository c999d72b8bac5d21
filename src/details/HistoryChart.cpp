// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/HistoryChart.h"

#include "stats/FormatSizeString.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Paints two series on one time axis: the memory samples as stacked areas and the pressure
// readings as a line over them. Both are borrowed through pointers that may be null, and each
// paint or hover works out the plot's area and time scale afresh from the widget's size, its font
// and the newest moment. Mouse moves store the pointer's position, which the next paint turns into
// a vertical line, and ask the same nearest-moment search for the tooltip's text. New samples, new
// sources and palette or font changes only ask for a repaint.
constexpr qint64 SpanMsecs = MomentRing<MemoryMoment>::SpanMsecs;
constexpr qint64 MinuteMsecs = 60 * 1000;
// The pressure is read every 2 s while the window is open: a longer pause
// is a time the window was closed, which the line does not bridge.
constexpr qint64 PressureGapMsecs = 10 * 1000;
constexpr int Margin = 6;
constexpr int TickLength = 4;

// The pie chart's colours (src/stats/PieChart.cpp), from the bottom up.
const QColor WiredColour = Qt::red;
const QColor ActiveColour = Qt::yellow;
const QColor InactiveColour = Qt::blue;
const QColor FreeColour = Qt::green;

// Whole seconds, rounded down: 59999 ms gives 59 s and 125000 ms gives 2 min 5 s. A negative age
// counts as zero.
QString Ago(qint64 msecs)
{
    const qint64 seconds = std::max<qint64>(0, msecs / 1000);
    if (seconds < 60)
        return HistoryChart::tr("%1 s ago").arg(seconds);
    return HistoryChart::tr("%1 min %2 s ago").arg(seconds / 60).arg(seconds % 60);
}

}

HistoryChart::HistoryChart(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, move events come only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(tr("Memory history of the last ten minutes"));
}

void HistoryChart::SetHistory(const MemoryHistory* memoryHistory)
{
    // Drops every connection from the earlier history, so that it no longer causes repaints. That
    // history must still exist at this point.
    if (history)
        disconnect(history, nullptr, this, nullptr);
    history = memoryHistory;
    // A sample the window cannot see costs no repaint.
    if (history)
        connect(history, &MemoryHistory::Recorded, this, [this] {
            if (isVisible())
                update();
        });
    update();
}

void HistoryChart::SetPressure(const MomentRing<PressureMoment>* pressureMoments)
{
    pressure = pressureMoments;
    update();
}

QSize HistoryChart::sizeHint() const
{
    return {480, 170};
}

QSize HistoryChart::minimumSizeHint() const
{
    return {240, 110};
}

QRectF HistoryChart::PlotArea() const
{
    // The margins at the right and bottom come from the font, with room for the widest percentage,
    // the ticks and a line of time labels. Each side stays at least one pixel long, however small
    // the widget gets.
    const QFontMetrics metrics(font());
    const int right = metrics.horizontalAdvance(tr("%1 %").arg(100)) + TickLength + Margin;
    const int bottom = metrics.height() + TickLength + Margin / 2;
    // Whole pixels, so the frame and the areas' edges fall on pixels at
    // every density.
    return QRectF(Margin, Margin, std::max(1, width() - Margin - right), std::max(1, height() - Margin - bottom));
}

// Taken from the data and not from the clock, so the drawing stands still between samples and ages
// count back from the newest moment. It is zero only while neither series has a moment that says
// otherwise.
qint64 HistoryChart::Now() const
{
    qint64 now = 0;
    if (history && !history->Moments().IsEmpty())
        now = history->Moments().Newest().steadyMsecs;
    if (pressure && !pressure->IsEmpty())
        now = std::max(now, pressure->Newest().steadyMsecs);
    return now;
}

HistoryChart::TimeScale HistoryChart::Scale(const QRectF& plot) const
{
    return TimeScale{plot.right(), plot.width(), Now()};
}

qreal HistoryChart::TimeScale::X(qint64 steadyMsecs) const
{
    // With a span of ten minutes, a right edge at 460 and a width of 400, a moment 150 s old falls
    // 100 pixels to the left, at 360. Moments older than the span land left of the plot, where the
    // painter's clip cuts them off.
    return right - qreal(now - steadyMsecs) * width / qreal(SpanMsecs);
}

void HistoryChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF plot = PlotArea();
    painter.fillRect(plot, palette().color(QPalette::Base));
    // The clip holds for the areas alone: it must be gone before the axes are painted, since their
    // ticks and labels lie outside the plot.
    painter.save();
    painter.setClipRect(plot);
    PaintAreas(painter);
    painter.restore();
    PaintAxes(painter);
    // A line at 0 or 100 % lies on the plot's frame, and is shown whole
    // over it.
    painter.setClipRect(plot.adjusted(-2, -2, 2, 2));
    PaintPressure(painter);
}

// Each layer is drawn from the bottom to its top over the ones above it,
// free first: neighbours then meet without a seam of the background.
void HistoryChart::PaintAreas(QPainter& painter) const
{
    // A single moment spans no width, so there is no area to fill.
    if (!history || history->Moments().Size() < 2)
        return;
    const MomentRing<MemoryMoment>& moments = history->Moments();
    const QRectF plot = PlotArea();
    const TimeScale scale = Scale(plot);
    // The height of a layer's upper edge is the sum of the figures up to it: wired 2, active 3,
    // inactive 1 and free 4 give the edges 2, 5, 6 and 10.
    const auto top = [](const MemoryMoment& moment, int layer) {
        const quint64 tops[] = {moment.wired, moment.wired + moment.active,
                                moment.wired + moment.active + moment.inactive, moment.Total()};
        return tops[layer];
    };
    const QColor colours[] = {WiredColour, ActiveColour, InactiveColour, FreeColour};
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int layer = 3; layer >= 0; --layer) {
        QPainterPath area;
        area.moveTo(scale.X(moments.At(0).steadyMsecs), plot.bottom());
        for (int index = 0; index < moments.Size(); ++index) {
            const MemoryMoment& moment = moments.At(index);
            // Each moment is scaled by its own total, so the free layer's edge lies at the plot's
            // top. A total of zero puts every layer at the bottom instead of dividing by zero.
            const qreal share = moment.Total() ? qreal(top(moment, layer)) / qreal(moment.Total()) : 0;
            area.lineTo(scale.X(moment.steadyMsecs), plot.bottom() - share * plot.height());
        }
        // Back down to the bottom edge below the newest moment, so that closing the path runs
        // along that edge and not across the area.
        area.lineTo(scale.X(moments.Newest().steadyMsecs), plot.bottom());
        area.closeSubpath();
        painter.fillPath(area, colours[layer]);
    }
}

// A line in the text's colour on a wider one in the background's reads over
// every one of the four colours, in either style.
void HistoryChart::PaintPressure(QPainter& painter) const
{
    if (!pressure || pressure->IsEmpty())
        return;
    const QRectF plot = PlotArea();
    const TimeScale scale = Scale(plot);
    // Starts with one empty run, so that the first reading has a run to join.
    QList<QPolygonF> runs{{}};
    for (int index = 0; index < pressure->Size(); ++index) {
        const PressureMoment& moment = pressure->At(index);
        // Readings at 0, 2, 4 and 30 s make two runs, since the 26 s pause is longer than the 10 s
        // allowed.
        if (index > 0 && moment.steadyMsecs - pressure->At(index - 1).steadyMsecs > PressureGapMsecs)
            runs.append(QPolygonF());
        const qreal share = std::clamp(moment.someAvg10, 0.0, 100.0) / 100.0;
        runs.last() << QPointF(scale.X(moment.steadyMsecs), plot.bottom() - share * plot.height());
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const auto& [colour, width] :
         {std::pair{palette().color(QPalette::Base), 4.0}, std::pair{palette().color(QPalette::Text), 2.0}}) {
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const QPolygonF& run : runs) {
            // A polyline needs two points, so a run of a single reading is drawn as a dot with the
            // pen's round cap.
            if (run.size() == 1)
                painter.drawPoint(run.first());
            else
                painter.drawPolyline(run);
        }
    }
}

void HistoryChart::PaintAxes(QPainter& painter) const
{
    const QRectF plot = PlotArea();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor text = palette().color(QPalette::WindowText);
    // The line snaps to the nearest moment, the one the tooltip describes, and not to the pointer.
    // An index is found only when the history is set, so it can be used here without another
    // check.
    if (const std::optional<int> index = hoverX ? MomentNear(*hoverX) : std::nullopt) {
        const qreal x = std::round(Scale(plot).X(history->Moments().At(*index).steadyMsecs));
        painter.setPen(QPen(palette().color(QPalette::Text), 0));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    painter.setPen(QPen(palette().color(QPalette::Mid), 0));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel outwards, so the frame goes round the plot instead of over its outermost
    // pixels.
    painter.drawRect(plot.adjusted(-0.5, -0.5, 0.5, 0.5));

    painter.setPen(text);
    const QFontMetrics metrics(font());
    for (int minutes = 0; minutes <= 10; ++minutes) {
        // The same scale as the moments use: on a plot 400 pixels wide and a ten-minute span, the
        // tick for 4 minutes stands 160 pixels left of the right edge.
        const qreal x = std::round(plot.right() - minutes * MinuteMsecs * plot.width() / qreal(SpanMsecs));
        painter.drawLine(QPointF(x, plot.bottom() + 1), QPointF(x, plot.bottom() + TickLength));
        // Each minute has a tick, but only the even ones a label.
        if (minutes % 2 != 0)
            continue;
        const QString label = minutes == 0 ? tr("now") : tr("%1 min").arg(minutes);
        const qreal labelWidth = metrics.horizontalAdvance(label);
        // Centred under its tick, but pushed inwards where it would pass the widget's edge.
        const qreal left = std::clamp(x - labelWidth / 2, 0.0, width() - labelWidth);
        painter.drawText(QPointF(left, plot.bottom() + TickLength + metrics.ascent() + 1), label);
    }
    for (const int percent : {0, 50, 100}) {
        const qreal y = std::round(plot.bottom() - percent * plot.height() / 100.0);
        // Half the capitals' height below the line centres the digits on it; the limits keep the
        // 100 % label from being cut off at the top.
        const qreal baseline = std::clamp(y + metrics.capHeight() / 2.0, qreal(metrics.ascent()), qreal(height()));
        painter.drawText(QPointF(plot.right() + TickLength, baseline), tr("%1 %").arg(percent));
    }
}

// Searches all the moments, as they need not be evenly spaced; of two equally near, the earlier
// one wins. The plot's middle height is passed to the bounds check, so only x decides, with a
// pixel to spare on either side.
std::optional<int> HistoryChart::MomentNear(qreal x) const
{
    const QRectF plot = PlotArea();
    if (!history || history->Moments().IsEmpty() || !plot.adjusted(-1, 0, 1, 0).contains(x, plot.center().y()))
        return std::nullopt;
    const MomentRing<MemoryMoment>& moments = history->Moments();
    const TimeScale scale = Scale(plot);
    std::optional<int> nearest;
    qreal distance = 0;
    for (int index = 0; index < moments.Size(); ++index) {
        const qreal away = std::abs(scale.X(moments.At(index).steadyMsecs) - x);
        if (!nearest || away < distance) {
            nearest = index;
            distance = away;
        }
    }
    // Left of the first moment lies the time before the program started.
    if (x < scale.X(moments.At(0).steadyMsecs) - 2)
        return std::nullopt;
    return nearest;
}

std::optional<double> HistoryChart::PressureNear(qint64 steadyMsecs) const
{
    if (!pressure)
        return std::nullopt;
    std::optional<double> nearest;
    // Half the gap is the furthest a reading may lie from the moment. For a moment at 100 s, a
    // reading at 104 s counts and one at 93 s does not; of two equally near, the later in the ring
    // wins.
    qint64 distance = PressureGapMsecs / 2;
    for (int index = 0; index < pressure->Size(); ++index) {
        const qint64 away = std::abs(pressure->At(index).steadyMsecs - steadyMsecs);
        if (away <= distance) {
            nearest = pressure->At(index).someAvg10;
            distance = away;
        }
    }
    return nearest;
}

QString HistoryChart::FiguresAt(qreal x) const
{
    const std::optional<int> index = MomentNear(x);
    if (!index)
        return QString();
    const MemoryMoment& moment = history->Moments().At(*index);
    const auto size = [](quint64 bytes) {
        // The formatter is given a signed figure, so a larger one is capped first and cannot turn
        // negative.
        return FormatSizeString(qint64(std::min<quint64>(bytes, quint64(std::numeric_limits<qint64>::max()))));
    };
    QStringList lines{Ago(Now() - moment.steadyMsecs), tr("Free: %1").arg(size(moment.free)),
                      tr("Inactive: %1").arg(size(moment.inactive)), tr("Active: %1").arg(size(moment.active)),
                      tr("Wired: %1").arg(size(moment.wired))};
    // The pressure line is left out when no reading lies near enough, as for moments recorded
    // while the window was closed.
    if (const std::optional<double> some = PressureNear(moment.steadyMsecs))
        lines << tr("Pressure (some, 10 s): %1 %").arg(*some, 0, 'f', 1);
    return lines.join(QLatin1Char('\n'));
}

void HistoryChart::mouseMoveEvent(QMouseEvent* event)
{
    const qreal x = event->position().x();
    // Kept for the repaint, which draws the hover line from it.
    hoverX = x;
    update();
    const QString figures = FiguresAt(x);
    if (figures.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), figures, this, rect());
    QWidget::mouseMoveEvent(event);
}

void HistoryChart::leaveEvent(QEvent* event)
{
    // Without this the hover line would stay after the pointer has gone.
    hoverX.reset();
    update();
    QWidget::leaveEvent(event);
}

void HistoryChart::changeEvent(QEvent* event)
{
    // Font and colours are looked up at each paint and nothing is kept from them, so a repaint is
    // enough.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}
