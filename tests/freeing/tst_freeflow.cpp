/*
 * Follows freeing runs through the main window, from the request and its warning to the amount
 * shown, with shell scripts in place of the real tools. One script prints a memory report from a
 * file beside it; the other plays the freeing tool and can swap that file, so the figures before
 * and after a run are under the test's control. A run is taken as ended when the stored run count
 * goes up, and most cases wait for that before they read the labels. Settings, report files and
 * the freeing script are put back before each test, because the cases change or remove them.
 */
#include "FakeResource.h"
#include "ModalWatcher.h"
#include "ToolProbe.h"
#include "freeing/RunCounterKeys.h"
#include "freeing/WorkerThread.h"
#include "mainwindow/MainDialog.h"
#include "mainwindow/MainWindowKeys.h"
#include "stats/FormatSizeString.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMovie>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Turns the page counts of the fake report into the bytes the labels show: 250000 pages are
// 1024000000 bytes.
constexpr qint64 PageSize = 4096;

// Builds the report with carriage returns between its lines and a newline at the end. The free
// count is the one figure that varies, so a change in the result comes from it alone.
QByteArray Report(qint64 freePages)
{
    return "Pages free: " + QByteArray::number(freePages) + ".\rPages active: 400000.\r"
           "Pages inactive: 300000.\rPages wired down: 75000.\n";
}

// The tool that ends: the figures change as if it had freed memory, then it
// reports. What the report becomes is put beside it as "report.after".
const QByteArray EndingTool = "mv \"${0%/*}/report.after\" \"${0%/*}/report\" 2>/dev/null; echo done";

// Puts a line with the shell's process id in front of the given script. The file is appended to,
// so its lines count the starts; when the rest uses exec, the id stays valid for the program that
// replaces the shell.
QByteArray RecordingTool(const QString& starts, const QByteArray& rest)
{
    return "echo $$ >> '" + starts.toUtf8() + "'; " + rest;
}



// Looks a child up by object name and type. The result is null when there is no match, and the
// callers use it without a check, so the names must follow the form.
template <typename T>
T* Find(const MainDialog& window, const char* name)
{
    return window.findChild<T*>(QLatin1String(name));
}

qlonglong EndedRuns()
{
    return QSettings().value(RunCounterKey::ExecCount, 0).toLongLong();
}

// The number is the total since the settings were cleared, not the runs of one window, so a test
// that goes on with a second window keeps counting up.
void WaitForEndedRuns(qlonglong runs)
{
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), runs, 10000);
}

// Every height a window is given while it lives.
class ResizeRecorder : public QObject
{
public:
    // The list belongs to the caller and must outlive the recorder. Qt drops the event filter by
    // itself when the recorder is destroyed.
    ResizeRecorder(QWidget& watched, QList<int>& seen)
        : heights(seen)
    {
        watched.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            heights << static_cast<QResizeEvent*>(event)->size().height();
        // The base class returns false, so the window still gets the resize it was about to
        // handle.
        return QObject::eventFilter(watched, event);
    }

private:
    QList<int>& heights;
};

// Relative luminance as used for web contrast: each channel is made linear, then weighted. The
// weights add up to 1, so black gives 0 and white gives 1.
double Luminance(QRgb pixel)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        // Dark values take the straight part of the curve: 10 / 255 is about 0.0392 and falls in
        // it, 11 / 255 is about 0.0431 and takes the power.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

// The strongest contrast between the text drawn in a picture and the
// background it is drawn on.
double TextContrast(const QImage& picture, QRgb background)
{
    const double back = Luminance(background);
    double strongest = 1.0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const double front = Luminance(picture.pixel(x, y));
            // The lighter of the two goes on top, so the ratio is at least 1 for equal colours and
            // 1.05 / 0.05 = 21 for black on white. Taking the maximum passes over the paler pixels
            // at the edges of letters.
            strongest = std::max(strongest, (std::max(front, back) + 0.05) / (std::min(front, back) + 0.05));
        }
    }
    return strongest;
}

// Calls the slot by name through the meta-object, which also reaches slots that are not public. An
// unknown name fails the test here.
void Invoke(MainDialog& window, const char* slot)
{
    QVERIFY(QMetaObject::invokeMethod(&window, slot));
}

}

// One freeing run in the main window against fake tools in the bundle.
class TestFreeFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void warningOnlyOnFirstRequest_data();
    void warningOnlyOnFirstRequest();
    void amountFreedNeverBelowZero_data();
    void amountFreedNeverBelowZero();
    void runShowsTheWaitAndDisablesTheButton();
    void autoHideHidesOnce();
    void autoHideCanBeCancelled();
    void resultHiddenByResetAndByANewRequest();
    void abortShowsNotAvailableAndAFreshWorker();
    void toolThatCannotStartFails();
    void toolLineDecidesWhetherAnythingWasFreed_data();
    void toolLineDecidesWhetherAnythingWasFreed();
    void failureShowsNothingFreedBehindTheBox();
    void failureBoxIsReadable_data();
    void failureBoxIsReadable();
    void heightThroughARunNeverOvershoots();
    void toolThatWritesEarlyEndsTheRun();
    void requestDuringARunLeavesItAlone();

private:
    // Replaced before each test, which deletes the previous folder with the files recorded in it.
    std::unique_ptr<QTemporaryDir> scratch;
    QString starts;
};

void TestFreeFlow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Brindlecove"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
    // A fixed locale keeps number formats from depending on the machine's own settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The script finds the report in its own folder by cutting the last part off its path, and
    // prints whatever the file holds at that moment.
    QVERIFY(InstallFakeProgram(QStringLiteral("osascript"), "cat \"${0%/*}/report\" 2>/dev/null"));
}

void TestFreeFlow::init()
{
    scratch = std::make_unique<QTemporaryDir>();
    starts = scratch->filePath(QStringLiteral("starts"));
    QSettings().clear();
    // Most cases are about the run, not the warning before it.
    QSettings().setValue(MainWindowKey::Warning, true);
    // The usual run goes from 250000 to 500000 free pages, a gain of 1024000000 bytes.
    QVERIFY(WriteResource(QStringLiteral("report"), Report(250000)));
    QVERIFY(WriteResource(QStringLiteral("report.after"), Report(500000)));
    // Installed again for each test, since some cases put another script in its place or remove
    // it.
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), RecordingTool(starts, EndingTool)));
}

void TestFreeFlow::warningOnlyOnFirstRequest_data()
{
    AddWaysOfClosing();
}

void TestFreeFlow::warningOnlyOnFirstRequest()
{
    QFETCH(QString, closedBy);
    QFETCH(bool, ticked);
    // Takes back what init() stored, so the first request meets a user who has not been warned
    // yet.
    QSettings().remove(MainWindowKey::Warning);

    ModalWatcher watcher([&](QWidget* dialog) {
        dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxDoNotShow"))->setChecked(ticked);
        CloseAs(dialog, closedBy);
    });
    {
        MainDialog window;
        window.OnFreeMem();
        QCOMPARE(watcher.shown, QStringList{QStringLiteral("Kestrova")});
        WaitForEndedRuns(1);
        // One line means one start: the run goes ahead however the warning was closed.
        QCOMPARE(ReadWhenThere(starts).count('\n'), 1);

        window.OnFreeMem();
        // The first run has used up report.after, so the script's move fails quietly here and the
        // run still ends with its echo.
        WaitForEndedRuns(2);
        // Within one window the warning is not repeated, even when the box was left unticked.
        QCOMPARE(watcher.shown.size(), 1);
    }
    // The choice is read after the window is gone, as the next start would find it.
    QCOMPARE(QSettings().value(MainWindowKey::Warning).toBool(), ticked);

    // After a restart it comes back unless it was ticked.
    MainDialog window;
    window.OnFreeMem();
    WaitForEndedRuns(3);
    // The watcher has been counting since the first window, so an unticked box gives 2 and a
    // ticked one stays at 1.
    QCOMPARE(watcher.shown.size(), ticked ? 1 : 2);
}

void TestFreeFlow::amountFreedNeverBelowZero_data()
{
    QTest::addColumn<qint64>("freePagesAfter");
    QTest::addColumn<qint64>("shownBytes");

    // 500000 - 250000 pages at 4096 bytes are 1024000000 bytes.
    QTest::newRow("more free") << qint64(500000) << qint64(250000) * PageSize;
    QTest::newRow("unchanged") << qint64(250000) << qint64(0);
    // The difference would be -150000 pages; the amount shown stops at 0.
    QTest::newRow("less free") << qint64(100000) << qint64(0);
}

void TestFreeFlow::amountFreedNeverBelowZero()
{
    QFETCH(qint64, freePagesAfter);
    QFETCH(qint64, shownBytes);
    QVERIFY(WriteResource(QStringLiteral("report.after"), Report(freePagesAfter)));

    MainDialog window;
    window.OnFreeMem();
    WaitForEndedRuns(1);
    QCOMPARE(Find<QLabel>(window, "labelReturned")->text(), FormatSizeString(shownBytes));
    QCOMPARE(Find<QLabel>(window, "labelJustFreed")->text(), QStringLiteral("Just freed:"));
    QVERIFY(!Find<QWidget>(window, "widgetResult")->isHidden());
    // The free figure is not held at its old value: with fewer free pages it goes down although
    // the amount freed reads 0.
    QCOMPARE(Find<QLabel>(window, "labelFree")->text(), FormatSizeString(freePagesAfter * PageSize));
}

void TestFreeFlow::runShowsTheWaitAndDisablesTheButton()
{
    // The script would sleep for a minute, so the run stays open until the test aborts it.
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), RecordingTool(starts, "exec sleep 60")));
    MainDialog window;
    window.SetStyle(0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int idleHeight = window.height();

    // The click is served from the event loop, never inside the click.
    Find<QPushButton>(window, "pushButtonGo")->click();
    // Still hidden right after click() returns, which shows that the request was put off to the
    // event loop.
    QVERIFY(Find<QLabel>(window, "labelWait")->isHidden());
    QTRY_VERIFY(!Find<QLabel>(window, "labelWait")->isHidden());
    QCOMPARE(window.findChild<QMovie*>()->state(), QMovie::Running);
    QVERIFY(!Find<QPushButton>(window, "pushButtonGo")->isEnabled());
    // The label becomes visible before the layout has settled, so the height is polled for
    // separately.
    QTRY_VERIFY(window.height() > idleHeight);

    Invoke(window, "Abort");
    // An aborted run raises the count too, so the same wait serves here.
    WaitForEndedRuns(1);
    QVERIFY(Find<QLabel>(window, "labelWait")->isHidden());
    QCOMPARE(window.findChild<QMovie*>()->state(), QMovie::NotRunning);
    QVERIFY(Find<QPushButton>(window, "pushButtonGo")->isEnabled());
}

void TestFreeFlow::autoHideHidesOnce()
{
    MainDialog window;
    window.SetAutoHide(true);
    window.show();
    window.OnFreeMem();
    WaitForEndedRuns(1);
    QTRY_VERIFY_WITH_TIMEOUT(window.isHidden(), 5000);

    // The hide belongs to the run that ended. Shown again without a new run, the window must stay.
    window.show();
    QTest::qWait(1500);
    QVERIFY(window.isVisible());
}

void TestFreeFlow::autoHideCanBeCancelled()
{
    MainDialog window;
    window.SetAutoHide(true);
    window.show();
    window.OnFreeMem();
    WaitForEndedRuns(1);
    // Comes straight after the run ends, before the delayed hide has had its turn, and must call
    // that hide off.
    window.SetAutoHide(false);
    // Turned on again it starts no hide by itself.
    window.SetAutoHide(true);
    QTest::qWait(1500);
    QVERIFY(window.isVisible());
}

void TestFreeFlow::resultHiddenByResetAndByANewRequest()
{
    MainDialog window;
    auto* result = Find<QWidget>(window, "widgetResult");
    window.OnFreeMem();
    WaitForEndedRuns(1);
    QVERIFY(!result->isHidden());
    Invoke(window, "Reset");
    QVERIFY(result->isHidden());

    window.OnFreeMem();
    WaitForEndedRuns(2);
    QVERIFY(!result->isHidden());
    // A script that does not end keeps the next run open, so no new result can bring the widget
    // back before it is checked.
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), "exec sleep 60"));
    window.OnFreeMem();
    // Checked without waiting: the old result has to be gone when the request returns.
    QVERIFY(result->isHidden());
    Invoke(window, "Abort");
    // The run is ended before the window is destroyed.
    WaitForEndedRuns(3);
}

void TestFreeFlow::abortShowsNotAvailableAndAFreshWorker()
{
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), RecordingTool(starts, "exec sleep 60")));
    MainDialog window;
    // Becomes null when the worker object is deleted, which lets the test see that the old worker
    // went away and was not reused.
    QPointer<WorkerThread> first = window.findChild<WorkerThread*>();
    window.OnFreeMem();
    // The abort should hit a running tool, so the test waits until the script has written its
    // process id.
    QTRY_VERIFY_WITH_TIMEOUT(!ReadWhenThere(starts).isEmpty(), 10000);

    Invoke(window, "Abort");
    WaitForEndedRuns(1);
    QCOMPARE(Find<QLabel>(window, "labelReturned")->text(), QStringLiteral("N/A"));
    QVERIFY(!Find<QWidget>(window, "widgetResult")->isHidden());
    QVERIFY(Find<QPushButton>(window, "pushButtonGo")->isEnabled());
    QTRY_VERIFY(ProcessGone(ReadWhenThere(starts)));
    // The old worker may be deleted later from the event loop, so this is polled, and the count of
    // workers is checked after it.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(window.findChildren<WorkerThread*>().size(), 1);

    // The fresh worker serves the next request.
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), EndingTool));
    window.OnFreeMem();
    WaitForEndedRuns(2);
    // The aborted run left the report as it was, so this run still goes from 250000 to 500000
    // pages.
    QCOMPARE(Find<QLabel>(window, "labelReturned")->text(), FormatSizeString(250000 * PageSize));

    // A stray timeout after the run only stops the timer.
    Invoke(window, "Abort");
    // With no run going on, an abort must not replace the worker or leave a second one.
    QCOMPARE(window.findChildren<WorkerThread*>().size(), 1);
}

void TestFreeFlow::toolThatCannotStartFails()
{
    // init() puts the tool back for the next test.
    QVERIFY(QFile::remove(WorkerThread::ToolPath()));
    QString text;
    ModalWatcher watcher([&](QWidget* box) {
        text = qobject_cast<QMessageBox*>(box)->text();
        PressButton(box, QMessageBox::Ok);
    });
    MainDialog window;
    window.OnFreeMem();
    WaitForEndedRuns(1);
    QTRY_COMPARE(watcher.shown, QStringList{QStringLiteral("Failed")});
    QCOMPARE(text, QStringLiteral("Failed to free memory."));
    QVERIFY(Find<QPushButton>(window, "pushButtonGo")->isEnabled());
    // The amount is not shown as 0: a failed run has no figure at all.
    QCOMPARE(Find<QLabel>(window, "labelReturned")->text(), QStringLiteral("N/A"));
}

// The figures after each run say 1 GB more is free; only the tool knows
// whether it gave that back or other programs did.
void TestFreeFlow::toolLineDecidesWhetherAnythingWasFreed_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("freed");

    // The freed figure is the same in the rows built on this head and equals the change in the
    // report, so the rest of the line has to decide.
    const QByteArray head = "freed=1024000000 cache_released=";
    QTest::newRow("complete") << head + "1024000000 method=memory-pressure result=complete" << true;
    // Being stopped does not rule out an amount: cache was released before the floor was reached.
    QTest::newRow("stopped at the floor")
        << head + "5634703360 method=memory-pressure result=stopped rule=available-floor" << true;
    QTest::newRow("out of reach") << head + "0 method=memory-pressure result=stopped rule=out-of-reach" << false;
    // A positive release is not enough here: with this rule the run counts as having freed
    // nothing.
    QTest::newRow("out of reach while others freed")
        << head + "4096 method=memory-pressure result=stopped rule=out-of-reach" << false;
    QTest::newRow("nothing to do") << head + "0 method=cgroup-reclaim result=nothing-to-do reason=little-cache"
                                   << false;
    QTest::newRow("busy") << head + "0 method=memory-pressure result=busy" << false;
    // The released figure can be negative and then counts as nothing freed, like 0.
    QTest::newRow("stopped without releasing")
        << head + "-285216768 method=memory-pressure result=stopped rule=deadline" << false;
    QTest::newRow("complete without releasing") << head + "0 method=memory-pressure result=complete" << false;
    // A line without the known fields leaves the decision to the figures before and after the run.
    QTest::newRow("a line of another form") << QByteArray("done") << true;
}

void TestFreeFlow::toolLineDecidesWhetherAnythingWasFreed()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, freed);
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"),
                               "mv \"${0%/*}/report.after\" \"${0%/*}/report\"; echo '" + line + "'"));

    MainDialog window;
    window.OnFreeMem();
    WaitForEndedRuns(1);
    QCOMPARE(Find<QLabel>(window, "labelReturned")->text(),
             freed ? FormatSizeString(250000 * PageSize) : QStringLiteral("N/A"));
    QVERIFY(!Find<QWidget>(window, "widgetResult")->isHidden());
    // The free figure follows the new report in both cases; the tool's line affects the amount
    // freed alone.
    QCOMPARE(Find<QLabel>(window, "labelFree")->text(), FormatSizeString(500000 * PageSize));
}

// A tool that gives up says why on its standard error, which nobody reads.
void TestFreeFlow::failureShowsNothingFreedBehindTheBox()
{
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"),
                               "mv \"${0%/*}/report.after\" \"${0%/*}/report\"; echo 'tarnwell: no' >&2; exit 1"));
    QString resultBehindTheBox;
    // The callback is built before the window exists, so it goes through this pointer, which is
    // set before the run starts.
    MainDialog* shown = nullptr;
    ModalWatcher watcher([&](QWidget* box) {
        // The box may open before the result is shown, so the callback polls with events running
        // while the box stays open.
        QTRY_VERIFY(!shown->findChild<QWidget*>(QStringLiteral("widgetResult"))->isHidden());
        resultBehindTheBox = shown->findChild<QLabel*>(QStringLiteral("labelReturned"))->text();
        PressButton(box, QMessageBox::Ok);
    });
    MainDialog window;
    shown = &window;
    window.OnFreeMem();
    WaitForEndedRuns(1);
    QTRY_COMPARE(watcher.shown, QStringList{QStringLiteral("Failed")});
    QCOMPARE(resultBehindTheBox, QStringLiteral("N/A"));
    QCOMPARE(Find<QLabel>(window, "labelReturned")->text(), QStringLiteral("N/A"));

    // The next run that frees shows its amount again.
    QVERIFY(WriteResource(QStringLiteral("report"), Report(250000)));
    QVERIFY(WriteResource(QStringLiteral("report.after"), Report(500000)));
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), EndingTool));
    window.OnFreeMem();
    WaitForEndedRuns(2);
    QCOMPARE(Find<QLabel>(window, "labelReturned")->text(), FormatSizeString(250000 * PageSize));
}

void TestFreeFlow::failureBoxIsReadable_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("style");
    QTest::newRow("Classic") << QStringLiteral(":/mac.qss") << 0;
    QTest::newRow("Dark && Translucent") << QStringLiteral(":/mac_dark.qss") << 1;
}

// The main window's rules for its own labels stay out of a box it owns.
void TestFreeFlow::failureBoxIsReadable()
{
    QFETCH(QString, sheet);
    QFETCH(int, style);
    QFile file(sheet);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Set on the whole application, so it reaches the message box as well as the main window.
    qApp->setStyleSheet(QString::fromLatin1(file.readAll()));
    QVERIFY(QFile::remove(WorkerThread::ToolPath()));

    double contrast = 0;
    ModalWatcher watcher([&](QWidget* box) {
        // The object name Qt gives to the text label of a message box.
        auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const QImage boxPicture = box->grab().toImage();
        // The background is sampled one pixel in from the left edge at half height, away from the
        // text and the buttons.
        contrast = TextContrast(text->grab().toImage(), boxPicture.pixel(1, boxPicture.height() / 2));
        PressButton(box, QMessageBox::Ok);
    });
    MainDialog window;
    window.SetStyle(style);
    window.OnFreeMem();
    WaitForEndedRuns(1);
    QTRY_COMPARE(watcher.shown, QStringList{QStringLiteral("Failed")});
    // Taken off before the check, so that a failure cannot leave the sheet on for later tests.
    qApp->setStyleSheet(QString());
    // 4.5 is the least contrast the web accessibility guidelines ask for normal text.
    QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
}

// Every size the window takes from the request to the result is the size of
// the wait or of the result: none holds both.
void TestFreeFlow::heightThroughARunNeverOvershoots()
{
    // The half second keeps the wait on show long enough for its layout to settle before the
    // result replaces it.
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), "sleep 0.5; " + EndingTool));
    MainDialog window;
    window.SetStyle(0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int idleHeight = window.height();

    QList<int> heights;
    // Attached after the window has been shown, so the sizes it took on opening are not in the
    // list.
    ResizeRecorder recorder(window, heights);
    window.OnFreeMem();
    // Read directly after the request, which must have brought the window to its waiting size by
    // the time it returns.
    const int waitHeight = window.height();
    WaitForEndedRuns(1);
    QTRY_VERIFY(!heights.isEmpty() && heights.last() != waitHeight);
    const int resultHeight = heights.last();
    // Leaves time for a late resize to be recorded, which would otherwise slip past the loop.
    QTest::qWait(200);

    QVERIFY(waitHeight > idleHeight);
    QVERIFY(resultHeight > idleHeight);
    for (int height : std::as_const(heights))
        QVERIFY2(height == waitHeight || height == resultHeight, qPrintable(QString::number(height)));
    QCOMPARE(window.height(), resultHeight);
}

void TestFreeFlow::toolThatWritesEarlyEndsTheRun()
{
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), RecordingTool(starts, "echo early; exec sleep 60")));
    MainDialog window;
    window.OnFreeMem();
    WaitForEndedRuns(1);
    // The report is unchanged, so the difference is 0. It is shown as an amount and not as N/A,
    // since the tool did not fail.
    QCOMPARE(Find<QLabel>(window, "labelReturned")->text(), FormatSizeString(0));
    // The script would sleep on after its first output, so the worker has to stop it.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessGone(ReadWhenThere(starts)), 10000);
}

void TestFreeFlow::requestDuringARunLeavesItAlone()
{
    // This case needs the warning, because its first extra request comes while that dialog is
    // open.
    QSettings().remove(MainWindowKey::Warning);
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), RecordingTool(starts, "exec sleep 60")));
    MainDialog window;
    // A request from the menu while the warning is still open.
    ModalWatcher watcher([&](QWidget* dialog) {
        // Must neither open a second warning nor start a run of its own.
        window.OnFreeMem();
        PressButton(dialog, QMessageBox::Ok);
    });
    window.OnFreeMem();
    QTRY_VERIFY_WITH_TIMEOUT(!ReadWhenThere(starts).isEmpty(), 10000);
    window.OnFreeMem();
    // Gives a wrongly started second tool time to write its line before the lines are counted.
    QTest::qWait(300);
    QCOMPARE(watcher.shown.size(), 1);
    QCOMPARE(ReadWhenThere(starts).count('\n'), 1);
    // The ignored request must not bring the window out of its waiting state.
    QVERIFY(!Find<QPushButton>(window, "pushButtonGo")->isEnabled());
    QVERIFY(!Find<QLabel>(window, "labelWait")->isHidden());

    Invoke(window, "Abort");
    WaitForEndedRuns(1);
}

QTEST_MAIN(TestFreeFlow)
#include "tst_freeflow.moc"
