// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "details/MemoryHistory.h"
#include "details/MomentRing.h"
#include "details/PressureMoment.h"

#include <QWidget>

#include <optional>

// The last ten minutes of the memory figures as stacked areas in the pie
// chart's colours, wired at the bottom, then active, inactive and free up
// to the total; over them the pressure "some avg10" as a line on its own
// scale of 0 to 100 %. Drawn in the colours of the palette it gets, at the
// screen's own density. Hovering shows the figures of the moment under the
// pointer.
class HistoryChart : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryChart(QWidget* parent = nullptr);

    // Neither is owned; both must outlive the chart or be set anew.
    void SetHistory(const MemoryHistory* memoryHistory);
    void SetPressure(const MomentRing<PressureMoment>* pressureMoments);

    // Where the areas lie, in the widget's own coordinates.
    QRectF PlotArea() const;
    // The figures of the moment nearest to x, in lines, or empty when no
    // moment is drawn there.
    QString FiguresAt(qreal x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Where a moment falls across the plot, worked out once for all the
    // moments a drawing or a hover places: the plot's area comes from the
    // width of a text, which is shaped anew each time it is measured.
    struct TimeScale
    {
        qreal right = 0;
        qreal width = 0;
        qint64 now = 0;

        qreal X(qint64 steadyMsecs) const;
    };

    // The right edge: the newest moment of either series.
    qint64 Now() const;
    TimeScale Scale(const QRectF& plot) const;
    std::optional<int> MomentNear(qreal x) const;
    std::optional<double> PressureNear(qint64 steadyMsecs) const;
    void PaintAreas(QPainter& painter) const;
    void PaintPressure(QPainter& painter) const;
    void PaintAxes(QPainter& painter) const;

    const MemoryHistory* history = nullptr;
    const MomentRing<PressureMoment>* pressure = nullptr;
    // Where the pointer is, while it is over the chart.
    std::optional<qreal> hoverX;
};
