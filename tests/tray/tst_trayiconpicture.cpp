// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/PieChart.h"
#include "stats/StatsMap.h"
#include "tray/TrayChart.h"
#include "tray/TrayIconPicture.h"

#include <QImage>
#include <QTest>

#include <cmath>

namespace {

// A 64-bit constant, so that multiples such as 3 * GiB do not overflow an int.
constexpr qlonglong GiB = 1LL << 30;

// Free 1 GiB, Used 3 GiB of which inactive 1, active 1.5 and wired 0.5 GiB:
// quarters for free and inactive, 2160 for active and 720 for wired.
const StatsMap WorkedExample{{StatsKey::Free, GiB},
                             {StatsKey::Inactive, GiB},
                             {StatsKey::Active, 3 * GiB / 2},
                             {StatsKey::Wired, GiB / 2},
                             {StatsKey::Used, 3 * GiB}};

// The colour at an angle in sixteenths of a degree, counter-clockwise from
// 3 o'clock, at a share of the radius out from the centre.
QColor ColourAt(const QImage& chart, double sixteenths, double share = 0.6)
{
    const double radians = sixteenths / 16.0 * M_PI / 180.0;
    const double centre = chart.width() / 2.0;
    // The share is taken of the radius less the one pixel left free at the edge. The default 0.6
    // lies well inside the ring: 18.6 pixels from the centre on the 64 pixel chart, 9 on the 32
    // pixel one.
    const double radius = share * (centre - 1);
    return chart.pixelColor(int(centre + radius * std::cos(radians)), int(centre - radius * std::sin(radians)));
}

QImage Picture(const QIcon& icon, QIcon::Mode mode = QIcon::Normal)
{
    // Asks for the first size the icon really has, so that nothing is scaled before the
    // comparison, and turns it into the same format as Resource() does.
    return icon.pixmap(icon.availableSizes(mode).value(0), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage Resource(const QString& path)
{
    return QPixmap(path).toImage().convertToFormat(QImage::Format_ARGB32);
}

}

// Goes from the drawing functions outwards: RenderColorTrayChart() and RenderMonoTrayChart() turn
// spans into a picture, TrayChartIcon() picks one of them or the glyph, and TrayChart keeps the
// last icon as long as a new one would look the same. Whether an icon was kept is told by its
// cacheKey(), which differs between icons made separately even when their pixels agree.
class TestTrayIconPicture : public QObject
{
    Q_OBJECT

private slots:
    void colourChartOfTheWorkedExample_data();
    void colourChartOfTheWorkedExample();
    void colourChartHasItsRingInsideTheEdge();
    void monoChartIsBlackAndWhiteOnly();
    void noFiguresGiveRingsAndTheGlyph();
    void glyphHasItsHighlightedForm();
    void colorMarker_data();
    void colorMarker();
    void samePictureKeepsTheIcon();
    void chartThatLooksTheSameInTheTrayKeepsTheIcon_data();
    void chartThatLooksTheSameInTheTrayKeepsTheIcon();
};

void TestTrayIconPicture::colourChartOfTheWorkedExample_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QColor>("colour");

    // Each slice is probed 40 sixteenths, or 2.5 degrees, inside its edges, where the colour is
    // still pure. The edges are the running sums from 1440: 2880, 4320, 6480 and 7200.
    QTest::newRow("free from 12 o'clock") << 1440.0 + 40 << QColor(Qt::green);
    QTest::newRow("free, middle") << 2160.0 << QColor(Qt::green);
    QTest::newRow("free up to 9 o'clock") << 2880.0 - 40 << QColor(Qt::green);
    QTest::newRow("inactive from 9 o'clock") << 2880.0 + 40 << QColor(Qt::blue);
    QTest::newRow("inactive up to 6 o'clock") << 4320.0 - 40 << QColor(Qt::blue);
    QTest::newRow("active from 6 o'clock") << 4320.0 + 40 << QColor(Qt::yellow);
    QTest::newRow("active for 2160") << 6480.0 - 40 << QColor(Qt::yellow);
    QTest::newRow("wired after active") << 6480.0 + 40 << QColor(Qt::red);
    // 7200 is one full turn past 1440, so the last slice ends where the first began; sine and
    // cosine take angles beyond 5760 as they are.
    QTest::newRow("wired up to 12 o'clock") << 7200.0 - 40 << QColor(Qt::red);
}

void TestTrayIconPicture::colourChartOfTheWorkedExample()
{
    QFETCH(double, angle);
    QFETCH(QColor, colour);
    const QImage chart = RenderColorTrayChart(PieSliceSpans(WorkedExample)).toImage();
    QCOMPARE(chart.size(), QSize(64, 64));
    QCOMPARE(ColourAt(chart, angle), colour);
}

void TestTrayIconPicture::colourChartHasItsRingInsideTheEdge()
{
    const QImage chart = RenderColorTrayChart(PieSliceSpans(WorkedExample)).toImage();
    // The last point is the middle of the top row: the pie stops one pixel short of the edge, so
    // it is clear there too, not just in the corners.
    for (const QPoint corner : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 63), QPoint(63, 63), QPoint(32, 0)})
        QCOMPARE(chart.pixelColor(corner).alpha(), 0);
    // Left of 12 o'clock the pie is green, up to its edge at y = 1; the ring
    // at y = 3 darkens it, and inside the ring it is pure green again.
    QCOMPARE(chart.pixelColor(30, 1).green(), 255);
    QVERIFY(chart.pixelColor(30, 3).green() < 160);
    // Red stays at 0 while green drops, so the ring is a dark line over the green and brings in no
    // colour of its own.
    QCOMPARE(chart.pixelColor(30, 3).red(), 0);
    QCOMPARE(chart.pixelColor(30, 5), QColor(Qt::green));
}

void TestTrayIconPicture::monoChartIsBlackAndWhiteOnly()
{
    const QImage chart = RenderMonoTrayChart(PieSliceSpans(WorkedExample)).toImage();
    QCOMPARE(chart.size(), QSize(32, 32));
    // Antialiased edges blend black, white and transparent, never a colour.
    for (int y = 0; y < chart.height(); ++y) {
        for (int x = 0; x < chart.width(); ++x) {
            const QColor pixel = chart.pixelColor(x, y);
            // Fully transparent pixels are skipped, as their colour does not show. The message
            // names the place and value of the first pixel that is not grey.
            QVERIFY2(pixel.alpha() == 0 || (pixel.red() == pixel.green() && pixel.green() == pixel.blue()),
                     qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(pixel.name(QColor::HexArgb))));
        }
    }
    QCOMPARE(chart.pixelColor(0, 0).alpha(), 0);
    // 2160 is the middle of the free slice, which runs from 1440 to 2880. It is the white one; the
    // other three are black.
    QCOMPARE(ColourAt(chart, 2160), QColor(Qt::white));
    // One angle in wired, one in inactive, the border of inactive and active, and one in active.
    // Pure black on that border means that no line parts the black slices.
    for (const double angle : {1440.0 - 100, 3000.0, 4320.0, 6000.0})
        QCOMPARE(ColourAt(chart, angle), QColor(Qt::black));
    // The ring closes the white slice off from the transparent outside.
    QCOMPARE(chart.pixelColor(12, 8), QColor(Qt::white));
    // Further up in the same white slice: the ring there has to be dark and opaque, or the white
    // would run out into a light panel.
    QVERIFY(chart.pixelColor(12, 2).value() < 64);
    QCOMPARE(chart.pixelColor(12, 2).alpha(), 255);
}

void TestTrayIconPicture::noFiguresGiveRingsAndTheGlyph()
{
    const QImage colour = RenderColorTrayChart(PieSliceSpans(StatsMap())).toImage();
    QCOMPARE(colour.size(), QSize(64, 64));
    // Without spans the drawing functions still give a picture of the full size: the ring around a
    // clear middle.
    QCOMPARE(colour.pixelColor(32, 32).alpha(), 0);
    QVERIFY(colour.pixelColor(32, 3).alpha() > 0);
    const QImage mono = RenderMonoTrayChart(PieSliceSpans(StatsMap())).toImage();
    QCOMPARE(mono.size(), QSize(32, 32));
    QCOMPARE(mono.pixelColor(16, 16).alpha(), 0);
    QCOMPARE(mono.pixelColor(16, 2), QColor(Qt::black));

    for (const bool monoColor : {false, true}) {
        // The icon, unlike the drawing functions, falls back to the glyph when there are no spans,
        // in colour and in black and white alike.
        QCOMPARE(Picture(TrayChartIcon(PieSliceSpans(StatsMap()), monoColor)), Resource(QStringLiteral(":/app16.png")));
        // Figures that are all zero yield no spans either and end in the same glyph.
        QCOMPARE(Picture(TrayChartIcon(PieSliceSpans({{StatsKey::Free, 0}, {StatsKey::Used, 0}}), monoColor)),
                 Resource(QStringLiteral(":/app16.png")));
    }
    QCOMPARE(Picture(TrayChartIcon(PieSliceSpans(WorkedExample), false)).size(), QSize(64, 64));
    QCOMPARE(Picture(TrayChartIcon(PieSliceSpans(WorkedExample), true)).size(), QSize(32, 32));
}

void TestTrayIconPicture::glyphHasItsHighlightedForm()
{
    const QIcon glyph = GlyphIcon();
    QCOMPARE(Picture(glyph), Resource(QStringLiteral(":/app16.png")));
    QCOMPARE(Picture(glyph, QIcon::Selected), Resource(QStringLiteral(":/app16_invert.png")));
    // Guards the two comparisons above: they would also pass if both resources failed to load,
    // since null images are equal, but this one would not.
    QVERIFY(Picture(glyph) != Picture(glyph, QIcon::Selected));
}

void TestTrayIconPicture::colorMarker_data()
{
    QTest::addColumn<QColor>("color");
    QTest::newRow("free") << QColor(Qt::green);
    QTest::newRow("active") << QColor(Qt::yellow);
    QTest::newRow("inactive") << QColor(Qt::blue);
    QTest::newRow("wired") << QColor(Qt::red);
}

void TestTrayIconPicture::colorMarker()
{
    QFETCH(QColor, color);
    const QImage image = ColorMarker(color).pixmap(16, 16).toImage();
    QCOMPARE(image.size(), QSize(16, 16));
    QCOMPARE(image.pixelColor(8, 8), color);
    // The grey edge runs through pixels 3 and 13, with the colour between them and clear pixels
    // from 2 and 14 outwards.
    QCOMPARE(image.pixelColor(3, 3), QColor(Qt::gray));
    QCOMPARE(image.pixelColor(13, 13), QColor(Qt::gray));
    QCOMPARE(image.pixelColor(2, 8).alpha(), 0);
    QCOMPARE(image.pixelColor(14, 8).alpha(), 0);

    // Drawn anew for a screen of twice the density, with an edge as wide.
    const QPixmap sharp = ColorMarker(color).pixmap(QSize(16, 16), 2.0);
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
    const QImage dense = sharp.toImage();
    QCOMPARE(dense.size(), QSize(32, 32));
    QCOMPARE(dense.pixelColor(16, 16), color);
    // Pixels 3 and 13 of the ordinary marker become 6 and 7, and 26 and 27: twice the pixels, the
    // same width in points.
    for (const int edge : {6, 7, 26, 27})
        QCOMPARE(dense.pixelColor(edge, 16), QColor(Qt::gray));
    QCOMPARE(dense.pixelColor(8, 16), color);
    QCOMPARE(dense.pixelColor(5, 16).alpha(), 0);
}

void TestTrayIconPicture::samePictureKeepsTheIcon()
{
    TrayChart chart;
    // The last argument is the side of the tray picture in pixels. With 0 it is unknown, and a
    // change of a single sixteenth is enough for a new icon.
    const qint64 first = chart.For(PieSliceSpans(WorkedExample), false, 0).cacheKey();
    StatsMap nudged = WorkedExample;
    // A page moves from wired to free: no slice moves a sixteenth.
    nudged[StatsKey::Free] = GiB + 4096;
    nudged[StatsKey::Wired] = GiB / 2 - 4096;
    nudged[StatsKey::Used] = 3 * GiB - 4096;
    QCOMPARE(chart.For(PieSliceSpans(nudged), false, 0).cacheKey(), first);
    QCOMPARE(Picture(chart.For(PieSliceSpans(nudged), false, 0)),
             Picture(QIcon(RenderColorTrayChart(PieSliceSpans(WorkedExample)))));

    // Half the circle is free now: the spans are 2880, 1440, 0 and a remaining 1440, against 1440,
    // 1440, 2160 and 720 before.
    const StatsMap moreFree{{StatsKey::Free, 2 * GiB}, {StatsKey::Inactive, GiB}, {StatsKey::Used, 2 * GiB}};
    QVERIFY(chart.For(PieSliceSpans(moreFree), false, 0).cacheKey() != first);
    QCOMPARE(Picture(chart.For(PieSliceSpans(moreFree), false, 0)),
             Picture(QIcon(RenderColorTrayChart(PieSliceSpans(moreFree)))));
    // The figures are those of the last call and only the colour setting differs, so the setting
    // has to be part of what decides on a new icon.
    const qint64 mono = chart.For(PieSliceSpans(moreFree), true, 0).cacheKey();
    QCOMPARE(Picture(chart.For(PieSliceSpans(moreFree), true, 0)),
             Picture(QIcon(RenderMonoTrayChart(PieSliceSpans(moreFree)))));
    // A repeated call in black and white keeps its icon, just as in colour.
    QCOMPARE(chart.For(PieSliceSpans(moreFree), true, 0).cacheKey(), mono);
    // Losing the figures replaces the chart last shown with the glyph; the next line checks a new
    // TrayChart, which has no earlier icon to fall back on.
    QCOMPARE(Picture(chart.For(PieSliceSpans(StatsMap()), true, 0)), Resource(QStringLiteral(":/app16.png")));
    QCOMPARE(Picture(TrayChart().For(PieSliceSpans(StatsMap()), false, 0)), Resource(QStringLiteral(":/app16.png")));
}

void TestTrayIconPicture::chartThatLooksTheSameInTheTrayKeepsTheIcon_data()
{
    // The side of the tray picture in pixels, or 0 if it is not known.
    QTest::addColumn<int>("shownSide");
    QTest::addColumn<qlonglong>("moreFree");
    QTest::addColumn<bool>("monoColor");
    // Whether the second call is expected to return the icon of the first.
    QTest::addColumn<bool>("kept");
    // A MiB of 4 GiB is 1.4 sixteenths of a degree: the free slice's span
    // grows by one.
    QTest::newRow("a sixteenth in a 22 pixel tray") << 22 << qlonglong(1 << 20) << false << true;
    QTest::newRow("a sixteenth, black and white, 22 pixels") << 22 << qlonglong(1 << 20) << true << true;
    // The same change as in the first row, but without a size there is no telling whether it would
    // show, so the icon is made anew.
    QTest::newRow("a sixteenth in a tray of unknown size") << 0 << qlonglong(1 << 20) << false << false;
    QTest::newRow("a tenth of the circle in a 22 pixel tray") << 22 << GiB * 2 / 5 << false << false;
    // A smaller tray hides more, but not this much: the icon must still change at 16 pixels.
    QTest::newRow("a tenth of the circle in a 16 pixel tray") << 16 << GiB * 2 / 5 << false << false;
}

void TestTrayIconPicture::chartThatLooksTheSameInTheTrayKeepsTheIcon()
{
    QFETCH(int, shownSide);
    QFETCH(qlonglong, moreFree);
    QFETCH(bool, monoColor);
    QFETCH(bool, kept);
    TrayChart chart;
    // Only the key is kept, as a number to compare with after the second call.
    const qint64 first = chart.For(PieSliceSpans(WorkedExample), monoColor, shownSide).cacheKey();
    StatsMap moved = WorkedExample;
    moved[StatsKey::Free] = GiB + moreFree;
    moved[StatsKey::Wired] = GiB / 2 - moreFree;
    const QIcon& next = chart.For(PieSliceSpans(moved), monoColor, shownSide);
    QCOMPARE(next.cacheKey() == first, kept);
    // What the tray gets is the picture of the figures it last took.
    const StatsMap& pictured = kept ? WorkedExample : moved;
    QCOMPARE(Picture(next), Picture(TrayChartIcon(PieSliceSpans(pictured), monoColor)));
}

// Pixmaps and icons need the GUI application that this macro sets up before the tests run.
QTEST_MAIN(TestTrayIconPicture)
#include "tst_trayiconpicture.moc"
