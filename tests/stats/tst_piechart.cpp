// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/PieChart.h"
#include "stats/StatsMap.h"

#include <QImage>
#include <QTest>

#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Used is the sum of the three figures other than free, so free plus used is the whole circle and
// the slices of a sound report fit it.
StatsMap Figures(qlonglong free, qlonglong inactive, qlonglong active, qlonglong wired)
{
    return {{StatsKey::Free, free},
            {StatsKey::Inactive, inactive},
            {StatsKey::Active, active},
            {StatsKey::Wired, wired},
            {StatsKey::Used, inactive + active + wired}};
}

// The colour on the pie at an angle in sixteenths of a degree, counter-
// clockwise from 3 o'clock, halfway out from the centre.
QColor ColourAt(const QImage& chart, double sixteenths)
{
    // Sixteen units make a degree, as in QPainter's pie angles. 1440 is 90 degrees, 12 o'clock: on
    // a chart 72 wide that reads the pixel (36, 16).
    const double radians = sixteenths / 16.0 * M_PI / 180.0;
    const double centre = chart.width() / 2.0;
    // A share of the width instead of a fixed 20 pixels, so that the same angle hits the same spot
    // on a chart drawn at twice the density.
    const double radius = chart.width() * 20.0 / 72.0;
    // The sine is subtracted because y grows downwards in an image while the angles run
    // counter-clockwise.
    return chart.pixelColor(int(centre + radius * std::cos(radians)), int(centre - radius * std::sin(radians)));
}

}

// Follows the figures through both steps: PieSliceSpans() turns a StatsMap into the spans of free,
// inactive, active and wired, in that order, and RenderPieChart() draws them counter-clockwise
// from 12 o'clock. PieSpan(), which gives the span of one figure, is tested by itself. The first
// three spans are truncated and the last is whatever remains of 5760, so the circle closes without
// a gap.
class TestPieChart : public QObject
{
    Q_OBJECT

private slots:
    void spans_data();
    void spans();
    void slicesShowTheirColours_data();
    void slicesFillTheCircle_data();
    void slicesFillTheCircle();
    void slicesShowTheirColours();
    void garbledFiguresStillDraw();
    void shadowRimAndTransparentCorners();
    void noFiguresGiveTheRimAlone();
};

void TestPieChart::spans_data()
{
    QTest::addColumn<qlonglong>("bytes");
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("span");

    const double example = 4280320000.0;
    // 1105920000 / 4280320000 * 5760 is 1488.2. The two rows below come to 1653.6 and 2204.8 and
    // lose their fractions too.
    QTest::newRow("example free") << 1105920000LL << example << 1488;
    QTest::newRow("example inactive") << 1228800000LL << example << 1653;
    QTest::newRow("example active") << 1638400000LL << example << 2204;
    QTest::newRow("truncated, not rounded") << 999LL << 1000.0 << 5754;
    QTest::newRow("all of it") << 1000LL << 1000.0 << 5760;
    QTest::newRow("beyond 32-bit product") << 4000000000LL << 8000000000.0 << 2880;
    // 17.001 * 5760 is 97925.76: a share above one is neither limited to the circle nor rounded.
    QTest::newRow("past sixteen circles, still truncated") << 17001LL << 1000.0 << 97925;
    QTest::newRow("past what an int holds") << 1000000000000000LL << 1.0 << std::numeric_limits<int>::max();
    // The lower limit is minus the largest int, not the smallest int, so a span can change its
    // sign without overflow.
    QTest::newRow("below what an int holds") << -1000000000000000LL << 1.0 << -std::numeric_limits<int>::max();
}

void TestPieChart::spans()
{
    QFETCH(qlonglong, bytes);
    QFETCH(double, total);
    QFETCH(int, span);
    QCOMPARE(PieSpan(bytes, total), span);
}

void TestPieChart::slicesShowTheirColours_data()
{
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::newRow("ordinary screen") << qreal(1);
    QTest::newRow("dense screen, drawn at its own density") << qreal(2);
}

void TestPieChart::slicesFillTheCircle_data()
{
    QTest::addColumn<StatsMap>("stats");
    QTest::addColumn<QList<int>>("spans");

    // Wired alone would be 413.4, but its slice takes the rest: 5760 - 1488 - 1653 - 2204 = 415.
    QTest::newRow("worked example") << Figures(1105920000, 1228800000, 1638400000, 307200000)
                                    << QList<int>{1488, 1653, 2204, 415};
    QTest::newRow("quarters and eighths")
        << Figures(1 << 30, 1 << 30, 3 << 29, 1 << 29) << QList<int>{1440, 1440, 2160, 720};
    QTest::newRow("all free") << Figures(1000, 0, 0, 0) << QList<int>{5760, 0, 0, 0};
    QTest::newRow("thirds truncated") << Figures(1, 1, 1, 0) << QList<int>{1920, 1920, 1920, 0};
    // A seventh is 822.86, cut to 822 three times; the last slice gets 5760 - 2466 = 3294 instead
    // of its own 3291.
    QTest::newRow("sevenths truncated") << Figures(1, 1, 1, 4) << QList<int>{822, 822, 822, 3294};
    // No figure for wired is given, yet 3840 remain: the last span comes from what the others
    // leave, not from the wired entry.
    QTest::newRow("used beyond the figures")
        << StatsMap{{StatsKey::Free, 1}, {StatsKey::Used, 2}} << QList<int>{1920, 0, 0, 3840};
    // The total is -5 + 13 = 8, so free gets -5/8 of the circle and active 9/8. Single spans may
    // leave the range of the circle, but their sum still holds.
    QTest::newRow("garbled, negative") << Figures(-5, 3, 9, 1) << QList<int>{-3600, 2160, 6480, 720};
    // Figures near the largest count a report may give, whose products with
    // the circle pass 64 bits.
    const qlonglong largestFigure = std::numeric_limits<qlonglong>::max() / 4096 * 4096;
    QTest::newRow("largest free figure") << StatsMap{{StatsKey::Free, largestFigure}, {StatsKey::Used, 0LL}}
                                         << QList<int>{5760, 0, 0, 0};
    // Free plus used is 2^63 here, one more than a signed 64-bit integer can hold, so the total
    // cannot be added up in that type.
    QTest::newRow("halves of 2^63") << StatsMap{{StatsKey::Free, 1LL << 62},
                                                {StatsKey::Inactive, 1LL << 62},
                                                {StatsKey::Used, 1LL << 62}}
                                    << QList<int>{2880, 2880, 0, 0};
}

void TestPieChart::slicesFillTheCircle()
{
    QFETCH(StatsMap, stats);
    QFETCH(QList<int>, spans);
    const QList<int> actual = PieSliceSpans(stats);
    QCOMPARE(actual, spans);
    // Holds for negative and truncated spans as well, since the last one makes up the difference.
    QCOMPARE(std::accumulate(actual.begin(), actual.end(), 0), PieFullCircle);
}

void TestPieChart::slicesShowTheirColours()
{
    QFETCH(qreal, devicePixelRatio);
    // The worked example: green from 1440 for 1488, blue from 2928 for 1653,
    // yellow from 4581 for 2204 and red from 6785 for the remaining 415.
    const QPixmap drawn =
        RenderPieChart(PieSliceSpans(Figures(1105920000, 1228800000, 1638400000, 307200000)), devicePixelRatio);
    QCOMPARE(drawn.deviceIndependentSize(), QSizeF(72, 72));
    QCOMPARE(drawn.devicePixelRatio(), devicePixelRatio);
    const QImage chart = drawn.toImage();
    // The image counts device pixels, 144 a side at ratio 2, while the size checked above is in
    // points and stays 72.
    QCOMPARE(chart.size(), QSize(72, 72) * devicePixelRatio);
    // Each angle is the start of a slice plus half its span, as far as possible from edges where
    // antialiasing blends two colours.
    QCOMPARE(ColourAt(chart, 1440 + 744), QColor(Qt::green));
    QCOMPARE(ColourAt(chart, 2928 + 826), QColor(Qt::blue));
    QCOMPARE(ColourAt(chart, 4581 + 1102), QColor(Qt::yellow));
    QCOMPARE(ColourAt(chart, 6785 + 207), QColor(Qt::red));
    // Either side of the red slice's truncation remainder.
    QCOMPARE(ColourAt(chart, 4581 + 2204 - 40), QColor(Qt::yellow));
    // 40 sixteenths are 2.5 degrees, nearly a pixel at this radius: close enough to find a shifted
    // edge, yet off the blended one.
    QCOMPARE(ColourAt(chart, 4581 + 2204 + 40), QColor(Qt::red));

    const QImage allFree = RenderPieChart(PieSliceSpans(Figures(1000, 0, 0, 0))).toImage();
    // Sixteen points, 22.5 degrees apart, with 12 o'clock among them, where a full slice begins
    // and ends and a seam would show.
    for (int angle = 0; angle < 5760; angle += 360)
        QCOMPARE(ColourAt(allFree, angle), QColor(Qt::green));
}

void TestPieChart::garbledFiguresStillDraw()
{
    // Active is so small beside the total that its span is 0, and wired gets only what truncation
    // leaves, so the drawing has to cope with empty and hair-thin slices.
    const QImage chart = RenderPieChart(PieSliceSpans(Figures(1000000000000000, 7000000000000000, 1, 1))).toImage();
    QCOMPARE(chart.size(), QSize(72, 72));
    QCOMPARE(chart.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(chart.pixelColor(36, 36).alpha(), 255);
}

void TestPieChart::shadowRimAndTransparentCorners()
{
    const QImage chart = RenderPieChart(PieSliceSpans(Figures(1, 1, 1, 1))).toImage();
    for (const QPoint corner : {QPoint(0, 0), QPoint(71, 0), QPoint(0, 71), QPoint(71, 71)})
        QCOMPARE(chart.pixelColor(corner).alpha(), 0);
    // Inside the rim, the three discs overlap more towards the pie.
    const int outer = chart.pixelColor(36, 0).alpha();
    const int inner = chart.pixelColor(36, 2).alpha();
    QVERIFY(outer > 0);
    QVERIFY(inner > outer);
    // Equal red and green mean a grey shadow. The red wired slice ends at 12 o'clock beside this
    // pixel, so a pie reaching into the rim would raise red alone.
    QCOMPARE(qRed(chart.pixel(36, 2)), qGreen(chart.pixel(36, 2)));
    QCOMPARE(chart.pixelColor(36, 36).alpha(), 255);
}

void TestPieChart::noFiguresGiveTheRimAlone()
{
    QVERIFY(PieSliceSpans(StatsMap()).isEmpty());
    // Figures that are present but add up to zero count as none: there is no total to take shares
    // of.
    QVERIFY(PieSliceSpans(Figures(0, 0, 0, 0)).isEmpty());
    const QImage chart = RenderPieChart(PieSliceSpans(StatsMap())).toImage();
    QCOMPARE(chart.size(), QSize(72, 72));
    QVERIFY(chart.pixelColor(36, 36).alpha() > 0);
    // The shadow discs reach under the middle too, so without a pie the centre is faintly tinted,
    // neither clear nor opaque.
    QVERIFY(chart.pixelColor(36, 36).alpha() < 64);
    QCOMPARE(chart.pixelColor(0, 0).alpha(), 0);
}

QTEST_MAIN(TestPieChart)
#include "tst_piechart.moc"
