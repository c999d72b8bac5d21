// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleTree.h"
#include "FakeResource.h"
#include "InLanguage.h"
#include "VmStatReport.h"
#include "freeing/RunCounterKeys.h"
#include "freeing/WorkerThread.h"
#include "mainwindow/MainDialog.h"
#include "mainwindow/MainWindowKeys.h"
#include "stats/StatsMap.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QMovie>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTranslator>

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// What each figure's tool tip says, in each language.
QString FigureToolTip(const QString& language, const QString& figure)
{
    // Keyed by the label's object name. The texts must match the window's word for word, so a
    // reworded tool tip has to be changed here as well. The maps are static and built once, on the
    // first call.
    static const QMap<QString, QString> english{
        {u"labelFree"_s, u"Memory that holds nothing at all (MemFree)."_s},
        {u"labelWired"_s, u"The kernel's own memory and what cannot be paged out: the rest of the total."_s},
        {u"labelActive"_s,
         u"Programs' memory and recently used file cache, and what of the inactive lists cannot be given back."_s},
        {u"labelInactive"_s,
         u"Memory not used lately that freeing can give back: file cache, and programs' memory "
         u"as far as swap has room."_s},
        {u"labelUsed"_s, u"Wired, active and inactive together, page cache included: all but the free memory."_s},
    };
    // What the window must show once its German translation is loaded. It needs the same keys as
    // the English map; a key missing here would come back as the "no tool tip" text and fail the
    // comparison.
    static const QMap<QString, QString> german{
        {u"labelFree"_s, u"Speicher, der gar nichts enthält (MemFree)."_s},
        {u"labelWired"_s,
         u"Der eigene Speicher des Kernels und was nicht ausgelagert werden kann: der Rest des Gesamtspeichers."_s},
        {u"labelActive"_s,
         u"Speicher der Programme und kürzlich benutzter Dateicache, dazu was von den inaktiven "
         u"Listen nicht zurückgegeben werden kann."_s},
        {u"labelInactive"_s,
         u"Länger nicht benutzter Speicher, den das Freigeben zurückgeben kann: Dateicache und "
         u"Speicher der Programme, soweit die Auslagerung Platz hat."_s},
        {u"labelUsed"_s,
         u"Fest belegt, aktiv und inaktiv zusammen, Seitencache eingeschlossen: alles außer dem freien Speicher."_s},
    };
    // A language other than de_DE falls to the English map. An unknown figure yields a text that
    // names it, so a mistyped object name shows up in the failure message instead of comparing two
    // empty strings.
    return (language == QLatin1String("de_DE") ? german : english).value(figure, u"no tool tip for "_s + figure);
}

// Prints whatever report the test has put beside it.
const QByteArray ReportInterpreter = "cat \"${0%/*}/report\" 2>/dev/null";

// What the label shows; for a label the window lacks, a text that says so,
// which no figure compares equal to.
QString LabelText(const MainDialog& window, const char* name)
{
    // findChild searches the whole widget tree by object name, so renaming a label in the window
    // breaks these tests at run time, not at compile time.
    const auto* label = window.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// The six figures as shown, from free to total.
QStringList Figures(const MainDialog& window)
{
    // The order is fixed here and shared with WorkedExampleFigures and the expected lists in
    // absurdReportsLeaveSoundFigures_data(); change them together.
    QStringList shown;
    for (const char* name : {"labelFree", "labelInactive", "labelActive", "labelWired", "labelUsed", "labelTotal"})
        shown << LabelText(window, name);
    return shown;
}

const QStringList WorkedExampleFigures{"1.03 GB", "1.14 GB", "1.53 GB", "293.0 MB", "2.96 GB", "3.99 GB"};

// Delivers one mouse event straight to the window, before returning and without moving the real
// pointer. button is the one that caused the event and held the ones still down: a move has no
// button but a held one, a release has a button and nothing held. The global position is worked
// out from where the window stands at the time of the call.
void SendMouse(QWidget& window, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, const QPointF& local)
{
    QMouseEvent event(type, local, window.mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(&window, &event);
}

// grab() has the window paint itself into a picture on the spot, so the colour reflects the hover
// state of this moment and no wait for the screen is needed.
QColor CircleColourShown(MainDialog& window)
{
    // Inside the close circle, clear of the cross drawn through its centre.
    return window.grab().toImage().pixelColor(6, 11);
}

// Compares exactly, so pixels blended with the background at the rim of the pie do not count. The
// bounds found from it can therefore fall a little short of the pie's real size.
bool IsSliceColour(QRgb pixel)
{
    const QColor colour(pixel);
    return colour == Qt::green || colour == Qt::blue || colour == Qt::yellow || colour == Qt::red;
}

// The bounds of the slice colours within the grabbed picture of a window, in
// logical pixels.
QRectF SlicesShown(const QPixmap& grabbed)
{
    // The image is scanned in device pixels. Uniting with a still empty rectangle gives the other
    // one, so the first hit sets the bounds; without any hit they stay empty and a size check on
    // them fails.
    const QImage image = grabbed.toImage();
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (IsSliceColour(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    // Brings the bounds back to logical pixels: 132 device pixels at a ratio of 2 become 66.
    // Dividing a QPoint or QSize rounds to whole numbers, so the result can be off by a fraction
    // of a pixel.
    const qreal ratio = grabbed.devicePixelRatio();
    return QRectF(bounds.topLeft() / ratio, bounds.size() / ratio);
}

// Sends the enter event by hand, so the test does not depend on where the pointer is. The point
// (30, 30) lies outside the close square, which shows that hovering anywhere on the window counts,
// not just over the circle.
void Hover(MainDialog& window)
{
    QEnterEvent enter(QPointF(30, 30), QPointF(30, 30), window.mapToGlobal(QPointF(30, 30)));
    QApplication::sendEvent(&window, &enter);
}

// Ends what Hover() began, again without moving the pointer.
void Leave(MainDialog& window)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&window, &leave);
}

// The settings file itself: what a crash would leave.
int StartCountOnDisk()
{
    // Reads the file past QSettings on purpose: QSettings objects of one process share their
    // unsaved values, so asking one would show a new count before it is written.
    QFile file(QSettings().fileName());
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Matches a whole line made of the key and digits. A missing file, a missing line or a value
    // that is not a plain number gives -1, which no expected count equals.
    const auto match = QRegularExpression(QStringLiteral("^StartCount=(\\d+)$"), QRegularExpression::MultilineOption)
                           .match(QString::fromLatin1(file.readAll()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Builds a report of four page counts, in the order free, inactive, active, wired. Lines are
// parted by carriage returns and end with a full stop, the form of the other reports written here.
// One page counts as 4096 bytes, so 10 free pages show as 40 KB.
QByteArray Report(qlonglong freePages, qlonglong inactivePages, qlonglong activePages, qlonglong wiredPages)
{
    return "Pages free: " + QByteArray::number(freePages) + ".\rPages inactive: " + QByteArray::number(inactivePages)
        + ".\rPages active: " + QByteArray::number(activePages)
        + ".\rPages wired down: " + QByteArray::number(wiredPages) + ".\n";
}

// Counts the paintings of every label of a window.
// Which labels paint, and whether the window lays itself out again.
class DrawingWatch : public QObject
{
public:
    // Watches the labels that exist at this moment; one created later goes unseen. Construct it
    // after the window has settled, or the first paintings are recorded too, and after the window
    // itself, so that it is destroyed first.
    explicit DrawingWatch(QWidget& watched)
        : window(&watched)
    {
        window->installEventFilter(this);
        for (QLabel* label : window->findChildren<QLabel*>())
            label->installEventFilter(this);
    }
    // A set has no fixed order, so the names are sorted to compare with a list, which must be
    // alphabetical as well. A label painted several times appears once.
    QStringList Painted() const
    {
        QStringList names = painted.values();
        names.sort();
        return names;
    }
    bool LaidOut() const { return laidOut; }

protected:
    // The window's events are checked for a layout request alone, the labels' for painting, so a
    // painting of the window itself is not recorded. Once set, laidOut stays set.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window)
            laidOut = laidOut || event->type() == QEvent::LayoutRequest;
        else if (event->type() == QEvent::Paint)
            painted.insert(watched->objectName());
        // False lets the event go on to its receiver; true would swallow the paintings and layouts
        // that are being observed.
        return false;
    }

private:
    QWidget* window;
    QSet<QString> painted;
    bool laidOut = false;
};

// Keyed by object name, so labels that share a name, or have none, would overwrite each other and
// just the last would be compared.
QMap<QString, QRect> LabelGeometries(const QWidget& window)
{
    QMap<QString, QRect> geometries;
    for (const QLabel* label : window.findChildren<QLabel*>())
        geometries.insert(label->objectName(), label->geometry());
    return geometries;
}

// One pass is not enough: handling a layout request can post repaints, and these can post more
// events. Each round delivers what is posted and then runs the event loop for 20 ms, so the whole
// takes at least 100 ms.
void SettleLayoutAndPaint()
{
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents();
        QTest::qWait(20);
    }
}

// Yields an empty string when the resource cannot be opened, and applying that amounts to having
// no style sheet.
QString StyleSheet()
{
    QFile sheet(QStringLiteral(":/mac.qss"));
    return sheet.open(QIODevice::ReadOnly) ? QString::fromLatin1(sheet.readAll()) : QString();
}

// What the window's own pixels on the screen hold.
QImage OnScreen(const MainDialog& window)
{
    // Grabs from the screen instead of calling window.grab(), which would paint the window afresh
    // and so hide stale pixels left by a partial repaint. One common format keeps the comparison
    // to the colours.
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

}

// Drives a real MainDialog whose samples come from a fake osascript that prints a report file. A
// test writes the report, builds the window or calls UpdateStats(), and reads the child widgets by
// their object names. The window takes its first sample while it is built, so a report meant for
// that sample must be written beforehand.
class TestMainDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void sampleFillsTheLabels();
    void eachSampleIsReportedOnceItIsShown();
    void emptyReportOnFirstSampleShowsZeros();
    void hiddenWindowKeepsItsChartUnlessForced();
    void shownWindowShowsTheWholeChart();
    void dragMovesTheWindow_data();
    void dragMovesTheWindow();
    void closeCircleOnlyWhenFramelessAndHovered();
    void releaseInTheSquareHides_data();
    void releaseInTheSquareHides();
    void styleChoosesOneWaitIndicator();
    void stateSurvivesARestart();
    void startCountWaitsForTheWindow_data();
    void figuresKeepTheirPlaces_data();
    void figuresKeepTheirPlaces();
    void chartIsDrawnOnlyForNewSpans();
    void repaintOfNewFiguresShowsWhatANewWindowShows();
    void runEndsComeInThroughTheWindow();
    void startCountWaitsForTheWindow();
    void figuresAreNamedForScreenReaders_data();
    void figuresAreNamedForScreenReaders();
    void namesFollowTheFigures();
    void figuresSayWhatTheyHold_data();
    void figuresSayWhatTheyHold();
    void nothingIsBadlyNamed_data();
    void nothingIsBadlyNamed();
    void positionOnNoScreenFallsBackToThePrimary_data();
    void positionOnNoScreenFallsBackToThePrimary();
    void absurdReportsLeaveSoundFigures_data();
    void absurdReportsLeaveSoundFigures();
    void outputWithoutPauseKeepsTheFigures();

private:
    // The close circle's fill, compared exactly with the pixel that CircleColourShown() picks.
    const QColor circleGrey{165, 165, 165};
};

void TestMainDialog::initTestCase()
{
    // The organisation and application names decide which file a plain QSettings() opens, so they
    // are set before init() clears it. The locale is pinned because the expected figures are
    // written with English decimal points.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Brindlecove"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Installed once for the whole run; tests then change what it prints by replacing the report
    // file. A test that swaps the interpreter itself must put this one back.
    QVERIFY(InstallFakeProgram(QStringLiteral("osascript"), ReportInterpreter));
}

void TestMainDialog::init()
{
    // Runs before each data row too, so a row starts without a stored position or start count and
    // with the worked example as its report.
    QSettings().clear();
    QVERIFY(WriteResource(QStringLiteral("report"), VmStatReport(QStringLiteral("worked-example"))));
}

void TestMainDialog::sampleFillsTheLabels()
{
    // No UpdateStats() is needed here: the constructor has already taken a sample and filled the
    // labels.
    MainDialog window;
    QCOMPARE(LabelText(window, "labelFree"), QStringLiteral("1.03 GB"));
    QCOMPARE(LabelText(window, "labelInactive"), QStringLiteral("1.14 GB"));
    QCOMPARE(LabelText(window, "labelActive"), QStringLiteral("1.53 GB"));
    QCOMPARE(LabelText(window, "labelWired"), QStringLiteral("293.0 MB"));
    QCOMPARE(LabelText(window, "labelUsed"), QStringLiteral("2.96 GB"));
    QCOMPARE(LabelText(window, "labelTotal"), QStringLiteral("3.99 GB"));

    // A report without the free line keeps the free figure it had.
    QVERIFY(WriteResource(QStringLiteral("report"), "Pages active: 1.\rPages inactive: 2.\rPages wired down: 3.\n"));
    window.UpdateStats();
    QCOMPARE(LabelText(window, "labelFree"), QStringLiteral("1.03 GB"));
    // Used is recomputed from the counts that did arrive: 1 + 2 + 3 pages of 4096 bytes are 24576
    // bytes, or 24 KB.
    QCOMPARE(LabelText(window, "labelUsed"), QStringLiteral("24 KB"));
}

void TestMainDialog::eachSampleIsReportedOnceItIsShown()
{
    MainDialog window;
    QCOMPARE(window.Stats().value(StatsKey::FormattedFree).toString(), QStringLiteral("1.03 GB"));

    // Leaves out the inactive and wired lines, so those two keep the values of the first sample.
    QVERIFY(WriteResource(QStringLiteral("report"), "Pages free: 10.\rPages active: 1.\n"));
    QStringList shownWhenReported;
    StatsMap reported;
    // The connection is direct, as both objects live in this thread, so the labels are read at the
    // very moment of the signal. Emitting it before the labels are filled would record the old
    // texts.
    connect(&window, &MainDialog::StatsUpdated, this, [&](const StatsMap& stats) {
        shownWhenReported << LabelText(window, "labelFree") << LabelText(window, "labelTotal");
        reported = stats;
    });
    window.UpdateStats();
    // The total is 1.44 GB because the kept 1.14 GB inactive and 293.0 MB wired still count; the
    // 40 KB free and 4 KB active hardly matter.
    QCOMPARE(shownWhenReported, (QStringList{"40 KB", "1.44 GB"}));
    QCOMPARE(reported, window.Stats());
    QCOMPARE(reported.value(StatsKey::Free).toLongLong(), 40960);
    QCOMPARE(reported.value(StatsKey::FormattedFree).toString(), QStringLiteral("40 KB"));
}

void TestMainDialog::emptyReportOnFirstSampleShowsZeros()
{
    // Must come before the window is built, since the case is a first sample with no earlier
    // figures to fall back on.
    QVERIFY(WriteResource(QStringLiteral("report"), QByteArray()));
    MainDialog window;
    for (const char* label : {"labelFree", "labelInactive", "labelActive", "labelWired", "labelUsed"})
        QCOMPARE(LabelText(window, label), QStringLiteral("0 bytes"));
    // The total is not merely the sum of the other labels: it shows 5.1 MB while the five of them
    // show nothing.
    QCOMPARE(LabelText(window, "labelTotal"), QStringLiteral("5.1 MB"));
    auto* pieChart = window.findChild<QLabel*>(QStringLiteral("labelPieChart"));
    QVERIFY(pieChart);
    // The chart must still be drawn at its full size when the four counts that divide it are all
    // zero.
    QCOMPARE(pieChart->pixmap().size(), QSize(72, 72));
}

void TestMainDialog::hiddenWindowKeepsItsChartUnlessForced()
{
    MainDialog window;
    auto* chart = window.findChild<QLabel*>(QStringLiteral("labelPieChart"));
    QVERIFY(chart);
    // A pixmap's cache key changes when it is replaced or painted on, so an equal key later means
    // that the chart was not drawn again.
    const qint64 first = chart->pixmap().cacheKey();
    QVERIFY(!chart->pixmap().isNull());

    QVERIFY(WriteResource(QStringLiteral("report"),
                          "Pages free: 1.\rPages active: 1.\rPages inactive: 1.\rPages wired down: 1.\n"));
    // With false a hidden window spares itself the drawing, yet its labels still take the new
    // figures: one page shows as 4 KB.
    window.UpdateStats(false);
    QCOMPARE(chart->pixmap().cacheKey(), first);
    QCOMPARE(LabelText(window, "labelFree"), QStringLiteral("4 KB"));

    // The report is the same as before. True has the chart drawn although the window is hidden, so
    // it catches up with the sample that was skipped.
    window.UpdateStats(true);
    const qint64 forced = chart->pixmap().cacheKey();
    QVERIFY(forced != first);

    // Shown, the chart follows every sample that changes it.
    window.show();
    // Being visible is not enough for a new drawing: the report has not changed since the forced
    // one, so the picture must stay.
    window.UpdateStats(false);
    QCOMPARE(chart->pixmap().cacheKey(), forced);
    // Three free pages instead of one change the proportions of the slices, and a visible window
    // must then draw without being forced.
    QVERIFY(WriteResource(QStringLiteral("report"),
                          "Pages free: 3.\rPages active: 1.\rPages inactive: 1.\rPages wired down: 1.\n"));
    window.UpdateStats(false);
    QVERIFY(chart->pixmap().cacheKey() != forced);
}

// What the user sees, not just the picture handed to the label: the whole
// 66-pixel pie, as sharp as the screen allows.
void TestMainDialog::shownWindowShowsTheWholeChart()
{
    MainDialog window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.UpdateStats();
    // Measures the pie in a painting of the whole window, so a label too small for its picture,
    // which would crop it, is noticed.
    const QRectF shown = SlicesShown(window.grab());
    // 62 instead of 66 leaves room for the blended rim that IsSliceColour() does not count. The
    // check below on width against height catches a pie cut off on one side.
    QVERIFY2(shown.width() >= 62 && shown.height() >= 62,
             qPrintable(QStringLiteral("pie shown as %1 x %2").arg(shown.width()).arg(shown.height())));
    QVERIFY(qAbs(shown.width() - shown.height()) <= 1);

    auto* pieChart = window.findChild<QLabel*>(QStringLiteral("labelPieChart"));
    QVERIFY(pieChart);
    const QPixmap chart = pieChart->pixmap();
    // The chart must be drawn at the window's own pixel ratio, or it would be scaled and blurred.
    // Its logical size stays 72 by 72 whatever the ratio.
    QCOMPARE(chart.devicePixelRatio(), window.devicePixelRatioF());
    QCOMPARE(chart.deviceIndependentSize(), QSizeF(72, 72));
}

void TestMainDialog::dragMovesTheWindow_data()
{
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("moved");

    QTest::newRow("left, title bar") << false << Qt::LeftButton << QPoint(30, 20);
    QTest::newRow("left, frameless") << true << Qt::LeftButton << QPoint(-15, 40);
    // The expected shift is zero; the test still moves the pointer for this row.
    QTest::newRow("right does not drag") << true << Qt::RightButton << QPoint(0, 0);
}

void TestMainDialog::dragMovesTheWindow()
{
    QFETCH(bool, frameless);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, moved);

    MainDialog window;
    // Set before show(), because changing the flags of a visible window hides it.
    if (frameless)
        window.setWindowFlags(Qt::WindowSystemMenuHint | Qt::FramelessWindowHint);
    window.move(200, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Read back instead of assumed, since a window manager may place the window elsewhere than at
    // (200, 200).
    const QPoint start = window.pos();

    SendMouse(window, QEvent::MouseButtonPress, button, button, QPointF(50, 50));
    // For the right button the pointer moves by (30, 20) although no shift is expected; with the
    // row's own zero shift the test would pass without proving anything.
    const QPointF target = QPointF(50, 50) + QPointF(button == Qt::LeftButton ? moved : QPoint(30, 20));
    SendMouse(window, QEvent::MouseMove, Qt::NoButton, button, target);
    // The window must follow by just the pointer's distance: a frameless window at (200, 200)
    // dragged by (-15, 40) ends at (185, 240).
    QCOMPARE(window.pos(), start + moved);
}

void TestMainDialog::closeCircleOnlyWhenFramelessAndHovered()
{
    MainDialog window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // With a title bar the window already has a way to be closed, so hovering must not bring up
    // the circle.
    Hover(window);
    QVERIFY(CircleColourShown(window) != circleGrey);
    Leave(window);

    // Changing the flags hides the window, hence the second show(). The next check makes sure that
    // the frameless window starts without a circle.
    window.setWindowFlags(Qt::WindowSystemMenuHint | Qt::FramelessWindowHint);
    window.show();
    QVERIFY(CircleColourShown(window) != circleGrey);
    Hover(window);
    QCOMPARE(CircleColourShown(window), circleGrey);
    Leave(window);
    QVERIFY(CircleColourShown(window) != circleGrey);

    // A drag counts as hovering too.
    SendMouse(window, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(50, 50));
    SendMouse(window, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPointF(60, 60));
    QCOMPARE(CircleColourShown(window), circleGrey);
}

void TestMainDialog::releaseInTheSquareHides_data()
{
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<bool>("hidden");

    QTest::newRow("frameless, in the circle") << true << Qt::LeftButton << QPointF(10, 10) << true;
    // This point is outside the round circle but inside the square around it, so the row pins the
    // clickable area to the square.
    QTest::newRow("frameless, corner of the square") << true << Qt::LeftButton << QPointF(4.5, 4.5) << true;
    QTest::newRow("frameless, outside") << true << Qt::LeftButton << QPointF(30, 30) << false;
    QTest::newRow("frameless, right button") << true << Qt::RightButton << QPointF(10, 10) << false;
    QTest::newRow("title bar") << false << Qt::LeftButton << QPointF(10, 10) << false;
}

void TestMainDialog::releaseInTheSquareHides()
{
    QFETCH(bool, frameless);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPointF, at);
    QFETCH(bool, hidden);

    MainDialog window;
    if (frameless)
        window.setWindowFlags(Qt::WindowSystemMenuHint | Qt::FramelessWindowHint);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Sends a release with no press before it: the window must decide by the button and place of
    // the release alone.
    SendMouse(window, QEvent::MouseButtonRelease, button, Qt::NoButton, at);
    QCOMPARE(window.isHidden(), hidden);
}

void TestMainDialog::styleChoosesOneWaitIndicator()
{
    MainDialog window;
    window.SetStyle(0);
    window.SetStyle(2);
    auto movies = window.findChildren<QMovie*>();
    // The first style's movie must be gone as soon as SetStyle() returns, since no event loop runs
    // in between to carry out a deferred deletion.
    QCOMPARE(movies.size(), 1);
    QCOMPARE(movies.first()->fileName(), QStringLiteral(":/wait_indicator_dark.gif"));
    auto* wait = window.findChild<QLabel*>(QStringLiteral("labelWait"));
    QVERIFY(wait);
    QCOMPARE(wait->movie(), movies.first());

    window.SetStyle(0);
    movies = window.findChildren<QMovie*>();
    QCOMPARE(movies.size(), 1);
    QCOMPARE(movies.first()->fileName(), QStringLiteral(":/wait_indicator.gif"));
    // The wait label is not showing, so its animation must stand still.
    QCOMPARE(movies.first()->state(), QMovie::NotRunning);

    // Restyled while the indicator shows, the new one plays at once.
    window.show();
    wait->show();
    window.SetStyle(1);
    const QMovie* restyled = window.findChild<QMovie*>();
    QVERIFY(restyled);
    QCOMPARE(restyled->state(), QMovie::Running);
}

void TestMainDialog::stateSurvivesARestart()
{
    {
        QSettings settings;
        // The stored x is 0, which must be taken as a real coordinate and not as a missing value.
        // The scope writes the settings before the window is built.
        settings.setValue(MainWindowKey::Position, QPoint(0, 250));
        settings.setValue(MainWindowKey::NoWarning, true);
        settings.setValue(RunCounterKey::StartCount, 15);
    }
    {
        MainDialog window;
        QCOMPARE(window.pos(), QPoint(0, 250));
        // Polled, because the count is raised some time after the constructor returns, whereas the
        // position is there at once.
        QTRY_COMPARE(QSettings().value(RunCounterKey::StartCount).toInt(), 16);
        // The window is destroyed at the end of this scope and must have stored its last position
        // by then; the checks below read it back.
        window.move(123, 45);
    }
    QSettings settings;
    QCOMPARE(settings.value(MainWindowKey::Position).toPoint(), QPoint(123, 45));
    QCOMPARE(settings.value(MainWindowKey::NoWarning).toBool(), true);
}

void TestMainDialog::startCountWaitsForTheWindow_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown at start-up") << true;
    QTest::newRow("hidden at start-up") << false;
}

// Writing the settings flushes them to the disk, which must not hold back
// the window: the count goes out once the window is on the screen, or once
// start-up is over when the window stays hidden.
void TestMainDialog::startCountWaitsForTheWindow()
{
    QFETCH(bool, shown);
    QSettings().setValue(RunCounterKey::StartCount, 4);
    // Makes sure that the starting value has reached the file, so that the 4 found further down
    // means "not yet raised".
    QCOMPARE(StartCountOnDisk(), 4);

    MainDialog window;
    window.setVisible(shown);
    // No events have been handled since the window was built, so neither building nor showing it
    // may have written the count directly.
    QCOMPARE(StartCountOnDisk(), 4);
    if (shown) {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isVisible());
    }
    // The hidden row gets here without waiting for a window: the event loop that the polling runs
    // must be enough to bring the count out.
    QTRY_COMPARE(StartCountOnDisk(), 5);
}

void TestMainDialog::figuresKeepTheirPlaces_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Only the free figure changes, and with it the total.
    const QByteArray fewKilobytes = Report(1, 300000, 400000, 75000);
    const QByteArray mostMegabytes = Report(262143, 300000, 400000, 75000);
    const QByteArray noBytes = Report(0, 300000, 400000, 75000);
    const QByteArray manyGigabytes = Report(250000000, 300000, 400000, 75000);
    for (const QString& language : {QStringLiteral("en_US"), QStringLiteral("de_DE")}) {
        QTest::addRow("%s, kilobytes to the longest megabytes", qPrintable(language))
            << language << fewKilobytes << mostMegabytes;
        QTest::addRow("%s, bytes to gigabytes", qPrintable(language)) << language << noBytes << manyGigabytes;
        QTest::addRow("%s, gigabytes to kilobytes", qPrintable(language)) << language << manyGigabytes << fewKilobytes;
    }
}

// A figure whose text changes width moves nothing: the window keeps its
// size, every label its place, and only the labels whose text changed are
// painted again.
void TestMainDialog::figuresKeepTheirPlaces()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    // Has to exist before the window is built, so that the window comes up in that language, and
    // to stay alive until the test ends.
    const InLanguage inLanguage(language);
    QVERIFY(inLanguage.loaded);
    // The style sheet belongs to the whole application and would carry over into later tests. The
    // guard clears it even when a failed check returns early.
    const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });

    QVERIFY(WriteResource(QStringLiteral("report"), before));
    MainDialog window;
    // As at start-up: the style sheet, with its larger font, comes after
    // the window is built.
    qApp->setStyleSheet(StyleSheet());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SettleLayoutAndPaint();
    const QString freeBefore = LabelText(window, "labelFree");
    const QSize size = window.size();
    const QMap<QString, QRect> geometries = LabelGeometries(window);

    // Created after the window has settled, so what it records comes from the new sample alone.
    DrawingWatch drawing(window);
    QVERIFY(WriteResource(QStringLiteral("report"), after));
    window.UpdateStats();
    SettleLayoutAndPaint();
    // Guards the test itself: had the text not changed, unmoved labels would prove nothing.
    QVERIFY(LabelText(window, "labelFree") != freeBefore);
    QCOMPARE(window.size(), size);
    QCOMPARE(LabelGeometries(window), geometries);
    // Neither the new figures nor the new chart ask for a new layout.
    QVERIFY(!drawing.LaidOut());
    // In alphabetical order, as Painted() sorts. The other figures keep their values and so must
    // not be painted.
    QCOMPARE(drawing.Painted(),
             (QStringList{QStringLiteral("labelFree"), QStringLiteral("labelPieChart"), QStringLiteral("labelTotal")}));
    // Nothing is cut off.
    for (const char* name : {"labelFree", "labelWired", "labelActive", "labelInactive", "labelUsed", "labelTotal"}) {
        const QLabel* label = window.findChild<QLabel*>(QLatin1String(name));
        QVERIFY2(label, name);
        // The places were set aside before the text grew, so a figure that outgrows its label
        // would be clipped without moving anything; the size hint reveals that.
        QVERIFY2(label->width() >= label->sizeHint().width() && label->height() >= label->sizeHint().height(), name);
    }
}

// Samples that move no slice by a sixteenth of a degree leave the chart as
// it was drawn; a sample that moves one draws it again.
// The worker's end of a run reaches the window's own slots, which hand it on
// to the flow of the run.
void TestMainDialog::runEndsComeInThroughTheWindow()
{
    // disconnect() returns true only if that very connection existed, so the wiring is checked
    // without starting a run. Connecting the worker to a lambda or to another object instead would
    // make these checks fail.
    MainDialog window;
    auto* worker = window.findChild<WorkerThread*>();
    QVERIFY(worker);
    QVERIFY(QObject::disconnect(worker, &QThread::finished, &window, &MainDialog::OnFinished));
    QVERIFY(QObject::disconnect(worker, &WorkerThread::terminated, &window, &MainDialog::OnTerminated));
    QVERIFY(QObject::disconnect(worker, &WorkerThread::Failed, &window, &MainDialog::OnFailed));
}

// A sample repaints only the figures that changed, over the background that
// the window draws itself only where its sheet gives it one, which the
// classic sheet does not: what the screen then shows is what a window shown
// with those figures first shows.
void TestMainDialog::repaintOfNewFiguresShowsWhatANewWindowShows()
{
    const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    // As the application applies a style: its sheet, then the window's own part.
    const auto shown = [](MainDialog& window) {
        qApp->setStyleSheet(QString());
        qApp->setStyleSheet(StyleSheet());
        window.SetStyle(0);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    };

    MainDialog repainted;
    QVERIFY(shown(repainted));
    SettleLayoutAndPaint();
    DrawingWatch drawing(repainted);
    // Written after the first window has been shown and before the second is built: the first has
    // to repaint to these figures, the second starts with them.
    QVERIFY(WriteResource(QStringLiteral("report"), VmStatReport(QStringLiteral("quarters"))));
    repainted.UpdateStats();
    SettleLayoutAndPaint();
    // Confirms that the first window did repaint a figure, without which comparing the pixels
    // would say nothing about repainting.
    QVERIFY(drawing.Painted().contains(QStringLiteral("labelFree")));

    MainDialog fresh;
    QVERIFY(shown(fresh));
    SettleLayoutAndPaint();
    // Compares the text first, so that differing figures are not mistaken for a fault in the
    // painting.
    QCOMPARE(LabelText(fresh, "labelFree"), LabelText(repainted, "labelFree"));
    QCOMPARE(OnScreen(repainted), OnScreen(fresh));
}

// Free and inactive together stay at 550000 pages in the three reports, so the total is steady and
// only the border between two slices moves. A full circle has 5760 sixteenths of a degree, so with
// about 1025000 pages one sixteenth is some 178 pages: 20 pages stay below it, while 250000 move
// the border by about 88 degrees.
void TestMainDialog::chartIsDrawnOnlyForNewSpans()
{
    QVERIFY(WriteResource(QStringLiteral("report"), Report(249980, 300020, 400000, 75000)));
    MainDialog window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.UpdateStats();
    auto* chart = window.findChild<QLabel*>(QStringLiteral("labelPieChart"));
    QVERIFY(chart);
    const qint64 drawn = chart->pixmap().cacheKey();

    // 20 pages of over a million move no slice, but change the text.
    QVERIFY(WriteResource(QStringLiteral("report"), Report(250000, 300000, 400000, 75000)));
    const QString freeBefore = LabelText(window, "labelFree");
    window.UpdateStats();
    // The new text shows that the sample was taken, so the unchanged chart is due to the unchanged
    // slices and not to a report that was ignored.
    QVERIFY(LabelText(window, "labelFree") != freeBefore);
    QCOMPARE(chart->pixmap().cacheKey(), drawn);

    QVERIFY(WriteResource(QStringLiteral("report"), Report(500000, 50000, 400000, 75000)));
    window.UpdateStats();
    QVERIFY(chart->pixmap().cacheKey() != drawn);
}

void TestMainDialog::figuresAreNamedForScreenReaders_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("labelledBy");

    // Stored as an int, since the role column is an int and the test casts the role it finds
    // likewise.
    const int text = QAccessible::StaticText;
    const auto row = [](const char* language, const char* object, int role, const QString& name,
                        const QString& description, const QStringList& labelledBy) {
        QTest::addRow("%s, %s", language, object) << QString::fromLatin1(language) << QString::fromLatin1(object)
                                                  << role << name << description << labelledBy;
    };
    // A screen reader reads a figure's tool tip as its description.
    row("en_US", "labelFree", text, u"Free: 1.03 GB"_s, FigureToolTip(u"en_US"_s, u"labelFree"_s), {u"Free:"_s});
    row("en_US", "labelWired", text, u"Wired: 293.0 MB"_s, FigureToolTip(u"en_US"_s, u"labelWired"_s), {u"Wired:"_s});
    row("en_US", "labelActive", text, u"Active: 1.53 GB"_s, FigureToolTip(u"en_US"_s, u"labelActive"_s),
        {u"Active:"_s});
    row("en_US", "labelInactive", text, u"Inactive: 1.14 GB"_s, FigureToolTip(u"en_US"_s, u"labelInactive"_s),
        {u"Inactive:"_s});
    row("en_US", "labelUsed", text, u"Used: 2.96 GB"_s, FigureToolTip(u"en_US"_s, u"labelUsed"_s), {u"Used:"_s});
    // The total carries its name within its own text, so it has no label beside it and no
    // description.
    row("en_US", "labelTotal", text, u"Total: 3.99 GB"_s, {}, {});
    row("en_US", "labelPieChart", QAccessible::Graphic,
        u"Memory chart: free 1.03 GB, inactive 1.14 GB, active 1.53 GB, wired 293.0 MB"_s, {}, {});
    row("en_US", "labelWait", QAccessible::Animation, u"Freeing memory, please wait"_s, {}, {});
    row("en_US", "pushButtonGo", QAccessible::Button, u"Free Memory"_s,
        u"Asks the system to give inactive memory back"_s, {});

    // The German rows also check the decimal comma, which must appear in the spoken names just as
    // in the visible figures.
    row("de_DE", "labelFree", text, u"Frei: 1,03 GB"_s, FigureToolTip(u"de_DE"_s, u"labelFree"_s), {u"Frei:"_s});
    row("de_DE", "labelWired", text, u"Fest belegt: 293,0 MB"_s, FigureToolTip(u"de_DE"_s, u"labelWired"_s),
        {u"Fest belegt:"_s});
    row("de_DE", "labelActive", text, u"Aktiv: 1,53 GB"_s, FigureToolTip(u"de_DE"_s, u"labelActive"_s), {u"Aktiv:"_s});
    row("de_DE", "labelInactive", text, u"Inaktiv: 1,14 GB"_s, FigureToolTip(u"de_DE"_s, u"labelInactive"_s),
        {u"Inaktiv:"_s});
    row("de_DE", "labelUsed", text, u"Belegt: 2,96 GB"_s, FigureToolTip(u"de_DE"_s, u"labelUsed"_s), {u"Belegt:"_s});
    row("de_DE", "labelTotal", text, u"Gesamt: 3,99 GB"_s, {}, {});
    row("de_DE", "labelPieChart", QAccessible::Graphic,
        u"Speicherdiagramm: frei 1,03 GB, inaktiv 1,14 GB, aktiv 1,53 GB, fest belegt 293,0 MB"_s, {}, {});
    row("de_DE", "labelWait", QAccessible::Animation, u"Speicher wird freigegeben, bitte warten"_s, {}, {});
    row("de_DE", "pushButtonGo", QAccessible::Button, u"Speicher freigeben"_s,
        u"Bittet das System, inaktiven Speicher zurückzugeben"_s, {});
}

// What a screen reader says of each figure and control: what it is and,
// for a figure, how much, with the label beside a figure as its label.
void TestMainDialog::figuresAreNamedForScreenReaders()
{
    QFETCH(QString, language);
    QFETCH(QString, object);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QStringList, labelledBy);
    // Loaded before the window is built, so that the names are compared in the row's language.
    const InLanguage shown(language);
    QVERIFY(shown.loaded);

    MainDialog window;
    // Gives the wait label its movie. Qt reports a label as an animation because of the movie it
    // holds, so the labelWait rows depend on this call.
    window.SetStyle(0);
    auto* widget = window.findChild<QWidget*>(object);
    QVERIFY(widget);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    // Checked before use, as Qt returns null for a widget it has no accessible interface for.
    QVERIFY(face);
    QCOMPARE(int(face->role()), role);
    QCOMPARE(AccessibleName(widget), name);
    QCOMPARE(AccessibleDescription(widget), description);
    QCOMPARE(LabelledBy(widget), labelledBy);
}

void TestMainDialog::namesFollowTheFigures()
{
    MainDialog window;
    // Changes the figures after the names were first set; names written just once, while the
    // window is built, would still tell the old values.
    QVERIFY(WriteResource(QStringLiteral("report"), Report(500000, 50000, 400000, 75000)));
    window.UpdateStats();
    // The expected name is put together from what the label shows now, so what is checked is that
    // the two agree, not a particular number.
    QCOMPARE(AccessibleName(window.findChild<QLabel*>(u"labelFree"_s)), u"Free: "_s + LabelText(window, "labelFree"));
    QCOMPARE(AccessibleName(window.findChild<QLabel*>(u"labelTotal"_s)),
             u"Total: "_s + LabelText(window, "labelTotal"));
    QCOMPARE(AccessibleName(window.findChild<QLabel*>(u"labelPieChart"_s)),
             u"Memory chart: free %1, inactive %2, active %3, wired %4"_s.arg(
                 LabelText(window, "labelFree"), LabelText(window, "labelInactive"), LabelText(window, "labelActive"),
                 LabelText(window, "labelWired")));
    // Rules out that the sample went unnoticed and the old name merely matched the old figure:
    // 500000 pages are about 1.91 GB.
    QVERIFY(LabelText(window, "labelFree") != u"1.03 GB"_s);
}

void TestMainDialog::figuresSayWhatTheyHold_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("toolTip");
    // Pairs each figure with the object name of the label beside it, which follows no pattern:
    // used belongs to plain "label". The total is left out because it has no such label.
    const QList<std::pair<const char*, const char*>> labels{{"labelFree", "label_2"},
                                                            {"labelWired", "label_3"},
                                                            {"labelActive", "label_4"},
                                                            {"labelInactive", "label_5"},
                                                            {"labelUsed", "label"}};
    for (const char* language : {"en_US", "de_DE"}) {
        for (const auto& [figure, name] : labels) {
            QTest::addRow("%s, %s", language, figure)
                << QString::fromLatin1(language) << QString::fromLatin1(figure) << QString::fromLatin1(name)
                << FigureToolTip(QString::fromLatin1(language), QString::fromLatin1(figure));
        }
    }
}

// Each figure and the name beside it say in one line what the figure holds
// on Linux, where the names come from another system.
void TestMainDialog::figuresSayWhatTheyHold()
{
    QFETCH(QString, language);
    QFETCH(QString, figure);
    QFETCH(QString, name);
    QFETCH(QString, toolTip);
    const InLanguage shown(language);
    QVERIFY(shown.loaded);
    MainDialog window;
    const auto* figureLabel = window.findChild<QLabel*>(figure);
    const auto* nameLabel = window.findChild<QLabel*>(name);
    QVERIFY(figureLabel);
    QVERIFY(nameLabel);
    // Both halves of a line must carry the same text, so that the explanation appears whichever of
    // them the pointer rests on.
    QCOMPARE(figureLabel->toolTip(), toolTip);
    QCOMPARE(nameLabel->toolTip(), toolTip);
}

void TestMainDialog::nothingIsBadlyNamed_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("waiting");
    for (const char* language : {"en_US", "de_DE"}) {
        QTest::addRow("%s, idle", language) << QString::fromLatin1(language) << false;
        QTest::addRow("%s, waiting", language) << QString::fromLatin1(language) << true;
    }
}

// The whole shown window, as an AT-SPI client walks it.
void TestMainDialog::nothingIsBadlyNamed()
{
    QFETCH(QString, language);
    QFETCH(bool, waiting);
    const InLanguage shown(language);
    QVERIFY(shown.loaded);

    MainDialog window;
    window.SetStyle(0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* wait = window.findChild<QLabel*>(u"labelWait"_s);
    QVERIFY(wait);
    // Set in both directions, so the idle rows do not rely on how the window starts and the
    // waiting rows include the indicator in the walk.
    wait->setVisible(waiting);
    QCOMPARE(BadlyNamed(&window), QStringList());
}

void TestMainDialog::positionOnNoScreenFallsBackToThePrimary_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<bool>("kept");

    QTest::newRow("on the screen") << QPoint(40, 30) << true;
    QTest::newRow("left of every screen") << QPoint(-5000, 100) << false;
    QTest::newRow("far below every screen") << QPoint(100, 40000) << false;
}

void TestMainDialog::positionOnNoScreenFallsBackToThePrimary()
{
    QFETCH(QPoint, stored);
    QFETCH(bool, kept);
    // Stored before the window is built, because the constructor is what reads the position.
    QSettings().setValue(MainWindowKey::Position, stored);
    MainDialog window;
    // A position on a screen must come back exactly. For the others just the top left corner has
    // to lie within the primary screen's usable area; where in it is left open.
    if (kept)
        QCOMPARE(window.pos(), stored);
    else
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(window.pos()));
}

void TestMainDialog::absurdReportsLeaveSoundFigures_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QStringList>("shown");

    // The most pages whose bytes a 64-bit count still holds.
    const qlonglong mostPages = std::numeric_limits<qlonglong>::max() / 4096;
    // Used and the total stay at the largest count instead of turning negative.
    const QString largest = QStringLiteral("8,388,608.000 TB");
    QTest::newRow("largest counts") << Report(mostPages, mostPages, mostPages, mostPages) << QStringList(6, largest);
    // A count of zero is a real value and replaces the earlier figure, unlike a line that is
    // absent, which leaves the figure as it was.
    QTest::newRow("largest free count") << Report(mostPages, 0, 0, 0)
                                        << QStringList{largest, "0 bytes", "0 bytes", "0 bytes", "0 bytes", largest};
    // This row and the next expect the six figures of the previous sample, free included, as if
    // the report had not come.
    QTest::newRow("negative count") << Report(-1, 300000, 400000, 75000) << WorkedExampleFigures;
    QTest::newRow("count of more bytes than 64 bits hold")
        << Report(250000, 300000, mostPages + 1, 75000) << WorkedExampleFigures;
}

void TestMainDialog::absurdReportsLeaveSoundFigures()
{
    QFETCH(QByteArray, report);
    QFETCH(QStringList, shown);
    MainDialog window;
    // Makes sure that the worked example is showing first, since two rows expect precisely these
    // figures to remain.
    QCOMPARE(Figures(window), WorkedExampleFigures);
    QVERIFY(WriteResource(QStringLiteral("report"), report));
    window.UpdateStats();
    QCOMPARE(Figures(window), shown);
}

// An interpreter that writes without pause, far past any report's length, is
// given up on in time, and the figures shown stay those of the last sample.
void TestMainDialog::outputWithoutPauseKeepsTheFigures()
{
    // Built while the normal interpreter is still installed, so there is a last good sample to
    // keep.
    MainDialog window;
    const auto restore = qScopeGuard([] { InstallFakeProgram(QStringLiteral("osascript"), ReportInterpreter); });
    // 100 MB, no more than a sample that kept it all could bear; should the
    // sample never give up, the interpreter ends itself after 10 s, so that
    // the test fails where it checks instead of hanging.
    QVERIFY(InstallFakeProgram(QStringLiteral("osascript"),
                               "(sleep 10; kill -9 0) & yes 'Pages free: 262144.' | head -c 100000000"));
    QElapsedTimer waited;
    waited.start();
    window.UpdateStats();
    // UpdateStats() returns only when the sample is over, so this measures how long it blocks. The
    // limit lies well below the 10 s after which the interpreter ends itself, so a sample that
    // merely waited for that fails here.
    QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(Figures(window), WorkedExampleFigures);
}

// QTEST_MAIN creates the QApplication that the windows, the style sheets and the screen grabs
// need; a variant without one could not build a MainDialog.
QTEST_MAIN(TestMainDialog)
#include "tst_maindialog.moc"
