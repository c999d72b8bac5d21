// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/DarkPalette.h"
#include "details/DetailsWindow.h"
#include "details/HistoryChart.h"
#include "details/MemoryHistory.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <cmath>

namespace {

constexpr quint64 GiB = quint64(1) << 30;
constexpr qint64 MinuteMsecs = 60 * 1000;
// Any moment of the steady clock will do: the chart's right edge is its
// newest moment.
constexpr qint64 Start = 5'000'000;

QString SheetText(const QString& path)
{
    QFile sheet(path);
    return sheet.open(QIODevice::ReadOnly) ? QString::fromLatin1(sheet.readAll()) : QStringLiteral("missing");
}

// The pixel at logical x and y of a grab, whatever its density.
QColor PixelAt(const QImage& grab, qreal x, qreal y)
{
    const qreal ratio = grab.devicePixelRatio();
    return grab.pixelColor(int(std::floor(x * ratio)), int(std::floor(y * ratio)));
}

}

// The history as the details window draws it, in both styles and at the
// screen's density (this test runs at 1x and at 2x): the four areas where
// the figures put them, in the pie chart's colours, over the window's
// ground.
class TestHistoryChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void areasLieWhereTheFiguresSay_data();
    void areasLieWhereTheFiguresSay();
    void edgesFallOnTheScreensPixels();
    void hoverTellsTheFiguresOfThatMoment();
    void pressureLineOnItsOwnScale_data();
    void pressureLineOnItsOwnScale();

private:
    HistoryChart* ShownChart(MemoryHistory& history, int style);

    QTemporaryDir emptyRoot;
    std::unique_ptr<DetailsWindow> window;
};

void TestHistoryChart::initTestCase()
{
    QVERIFY(emptyRoot.isValid());
}

void TestHistoryChart::cleanup()
{
    window.reset();
    qApp->setStyleSheet(QString());
}

// The chart inside a details window of the style, as the program shows it:
// the program's style sheet is the whole application's.
HistoryChart* TestHistoryChart::ShownChart(MemoryHistory& history, int style)
{
    qApp->setStyleSheet(SheetText(style == 0 ? QStringLiteral(":/mac.qss") : QStringLiteral(":/mac_dark.qss")));
    window = std::make_unique<DetailsWindow>(&history, DetailsSources{emptyRoot.path(), emptyRoot.path()});
    window->SetStyle(style);
    window->resize(460, 740);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window->findChild<HistoryChart*>();
}

void TestHistoryChart::areasLieWhereTheFiguresSay_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("classic") << 0;
    QTest::newRow("dark") << 1;
}

void TestHistoryChart::areasLieWhereTheFiguresSay()
{
    QFETCH(int, style);
    // One, two, three and four tenths of the total, for the last five
    // minutes: the first five are before the program started.
    MemoryHistory history;
    for (qint64 at = 0; at <= 5 * MinuteMsecs; at += 2000)
        history.Record(MemoryMoment{Start + at, 1 * GiB, 2 * GiB, 3 * GiB, 4 * GiB});
    HistoryChart* chart = ShownChart(history, style);
    QVERIFY(chart);
    const QImage grab = chart->grab().toImage();
    QCOMPARE(grab.devicePixelRatio(), chart->devicePixelRatioF());
    const QRectF plot = chart->PlotArea();
    QVERIFY2(plot.height() > 60, qPrintable(QString::number(plot.height())));

    const qreal x = plot.left() + plot.width() * 0.75;
    const auto heightAt = [&plot](double share) { return plot.bottom() - share * plot.height(); };
    QCOMPARE(PixelAt(grab, x, heightAt(0.05)), QColor(Qt::red));
    QCOMPARE(PixelAt(grab, x, heightAt(0.2)), QColor(Qt::yellow));
    QCOMPARE(PixelAt(grab, x, heightAt(0.45)), QColor(Qt::blue));
    QCOMPARE(PixelAt(grab, x, heightAt(0.8)), QColor(Qt::green));
    // Free reaches the top: the total, not "Used", is the scale.
    QCOMPARE(PixelAt(grab, x, plot.top() + 1), QColor(Qt::green));
    // Before the program's start lies the ground of the window's style.
    const QColor ground = style == 0 ? window->palette().color(QPalette::Base) : DarkPalette().color(QPalette::Base);
    QCOMPARE(PixelAt(grab, plot.left() + plot.width() * 0.25, heightAt(0.5)), ground);
}

// An edge on the screen's pixel grid has rows on either side that are each
// wholly one colour; at 2x that edge lies half a logical pixel off the
// logical grid, where a chart drawn at 1x and blown up blends two rows.
void TestHistoryChart::edgesFallOnTheScreensPixels()
{
    MemoryHistory history;
    HistoryChart* chart = ShownChart(history, 0);
    QVERIFY(chart);
    const QRectF plot = chart->PlotArea();
    const qreal ratio = chart->devicePixelRatioF();
    // Wired up to 41 device pixels above the plot's bottom.
    const qreal wiredHeight = 41 / ratio;
    const qreal wiredShare = wiredHeight / plot.height();
    const quint64 total = quint64(1) << 40;
    const quint64 wired = quint64(std::llround(wiredShare * double(total)));
    for (qint64 at = 0; at <= 10 * MinuteMsecs; at += 2000)
        history.Record(MemoryMoment{Start + at, wired, total - wired, 0, 0});
    const QImage grab = chart->grab().toImage();
    const int edge = int(std::lround((plot.bottom() - wiredHeight) * ratio));
    const int x = int((plot.left() + plot.width() / 2) * ratio);
    QCOMPARE(grab.pixelColor(x, edge), QColor(Qt::red));
    QCOMPARE(grab.pixelColor(x, edge - 1), QColor(Qt::yellow));
}

void TestHistoryChart::hoverTellsTheFiguresOfThatMoment()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    MemoryHistory history;
    HistoryChart* chart = ShownChart(history, 0);
    QVERIFY(chart);
    history.Record(MemoryMoment{Start, 1 * GiB, 2 * GiB, 3 * GiB, 4 * GiB});
    history.Record(MemoryMoment{Start + 4 * MinuteMsecs, 4 * GiB, 3 * GiB, 2 * GiB, 1 * GiB});
    const QRectF plot = chart->PlotArea();
    // Four minutes before the newest moment.
    const qreal earlier = plot.right() - plot.width() * 0.4;
    QCOMPARE(chart->FiguresAt(earlier).split(QLatin1Char('\n')),
             QStringList({QStringLiteral("4 min 0 s ago"), QStringLiteral("Free: 4.00 GB"),
                          QStringLiteral("Inactive: 3.00 GB"), QStringLiteral("Active: 2.00 GB"),
                          QStringLiteral("Wired: 1.00 GB")}));
    QVERIFY(chart->FiguresAt(plot.right()).startsWith(QStringLiteral("0 s ago\nFree: 1.00 GB\n")));
    // Before the first moment the program was not running.
    QCOMPARE(chart->FiguresAt(plot.left() + 10), QString());

    // The pointer over the chart shows them.
    QTest::mouseMove(chart, QPoint(int(earlier), int(plot.center().y())));
    QTRY_COMPARE(QToolTip::text(), chart->FiguresAt(int(earlier)));
}

void TestHistoryChart::pressureLineOnItsOwnScale_data()
{
    areasLieWhereTheFiguresSay_data();
}

// The pressure's line lies at its share of the plot's height, 0 to 100 %,
// whatever the memory figures, in the text colour of the window's style.
void TestHistoryChart::pressureLineOnItsOwnScale()
{
    QFETCH(int, style);
    MemoryHistory history;
    for (qint64 at = 0; at <= 10 * MinuteMsecs; at += 2000)
        history.Record(MemoryMoment{Start + at, 1 * GiB, 2 * GiB, 3 * GiB, 4 * GiB});
    HistoryChart* chart = ShownChart(history, style);
    QVERIFY(chart);
    // A quarter for the last two minutes, which the window was open for.
    MomentRing<PressureMoment> pressure;
    for (qint64 at = 8 * MinuteMsecs; at <= 10 * MinuteMsecs; at += 2000)
        pressure.Record(PressureMoment{Start + at, 25.0});
    chart->SetPressure(&pressure);
    const QImage grab = chart->grab().toImage();
    const QRectF plot = chart->PlotArea();
    const QColor line = chart->palette().color(QPalette::Text);
    const qreal x = plot.right() - plot.width() * 0.1;
    const qreal y = plot.bottom() - plot.height() * 0.25;
    QList<int> rows;
    for (qreal row = plot.top(); row < plot.bottom(); row += 1.0 / grab.devicePixelRatio()) {
        if (PixelAt(grab, x, row) == line)
            rows << int(std::floor(row));
    }
    QVERIFY2(!rows.isEmpty(), "no line");
    QVERIFY2(rows.first() >= y - 2 && rows.last() <= y + 2,
             qPrintable(QStringLiteral("line from %1 to %2, not at %3").arg(rows.first()).arg(rows.last()).arg(y)));
    // Where the window was closed there is none.
    QVERIFY(PixelAt(grab, plot.left() + plot.width() / 2, y) != line);
}

QTEST_MAIN(TestHistoryChart)
#include "tst_historychart.moc"
