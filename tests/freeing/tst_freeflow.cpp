// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleTree.h"
#include "FakeResource.h"
#include "InLanguage.h"
#include "ModalWatcher.h"
#include "ProcessProbe.h"
#include "ToolProbe.h"
#include "freeing/RunCounterKeys.h"
#include "freeing/WorkerThread.h"
#include "mainwindow/MainDialog.h"
#include "mainwindow/MainWindowKeys.h"
#include "stats/FormatSizeString.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMovie>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <algorithm>
#include <cmath>

namespace {

// Turns the page counts of the fake reports into the bytes the window shows: 250000 pages are
// 1024000000 bytes.
constexpr qint64 PageSize = 4096;

// Only the free pages vary, the other figures are constant. The difference between two reports is
// therefore just the difference in free pages, which the tests use as the amount freed.
QByteArray Report(qint64 freePages)
{
    return "Pages free: " + QByteArray::number(freePages)
        + ".\rPages active: 400000.\r"
          "Pages inactive: 300000.\rPages wired down: 75000.\n";
}

// The tool that ends: the figures change as if it had freed memory, then it
// reports. What the report becomes is put beside it as "report.after".
const QByteArray EndingTool = "mv \"${0%/*}/report.after\" \"${0%/*}/report\" 2>/dev/null; echo done";

// Each start appends the shell's process id as one line before the rest runs, so the number of
// lines is the number of starts. When the rest ends in "exec sleep 60", the sleep keeps that id
// and can be looked up by it.
QByteArray RecordingTool(const QString& starts, const QByteArray& rest)
{
    return "echo $$ >> '" + starts.toUtf8() + "'; " + rest;
}

// The window's parts that the tests read and press, found by the names the
// style sheets select on. A test first compares Missing() with the empty
// text, so that a window without one of them fails at the test's line.
struct Controls
{
    // The lookup happens once, here. The pointers belong to the window and are valid only while it
    // lives, so the tests make the window first.
    explicit Controls(const MainDialog& window)
        : returned(window.findChild<QLabel*>(QStringLiteral("labelReturned")))
        , justFreed(window.findChild<QLabel*>(QStringLiteral("labelJustFreed")))
        , free(window.findChild<QLabel*>(QStringLiteral("labelFree")))
        , wait(window.findChild<QLabel*>(QStringLiteral("labelWait")))
        , result(window.findChild<QWidget*>(QStringLiteral("widgetResult")))
        , go(window.findChild<QPushButton*>(QStringLiteral("pushButtonGo")))
    {}

    // The names of the parts the window lacks.
    QString Missing() const
    {
        // Collects all the absent names, so that one failing comparison lists them together.
        QStringList missing;
        const std::pair<const QObject*, const char*> parts[] = {
            {returned, "labelReturned"}, {justFreed, "labelJustFreed"}, {free, "labelFree"},
            {wait, "labelWait"},         {result, "widgetResult"},      {go, "pushButtonGo"}};
        for (const auto& [part, name] : parts) {
            if (!part)
                missing << QLatin1String(name);
        }
        return missing.join(QLatin1String(", "));
    }

    QLabel* returned;
    QLabel* justFreed;
    QLabel* free;
    QLabel* wait;
    QWidget* result;
    QPushButton* go;
};

// The tests take a rise of this count as the end of a run. It rises for aborted and failed runs
// too, and init() clears it, so the first run in a test brings it to 1.
qlonglong EndedRuns()
{
    return QSettings().value(RunCounterKey::ExecCount, 0).toLongLong();
}

// How long a run may take to be counted: ample for the fake tools.
constexpr int RunEndTimeout = 10000;

// Every height a window is given while it lives.
class ResizeRecorder : public QObject
{
public:
    // The list is kept by reference and must outlive the recorder. Recording starts with
    // construction, so sizes taken earlier are not in the list.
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
        // Passes the event on, so the window is laid out as it would be without the recorder.
        return QObject::eventFilter(watched, event);
    }

private:
    QList<int>& heights;
};

// Perceived brightness of a colour, from 0 for black to 1 for white. Each channel is first turned
// from its stored value into linear light; the weights add up to 1, with green counting most and
// blue least.
double Luminance(QRgb pixel)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

// The strongest contrast between the text drawn in a picture and the
// background it is drawn on.
double TextContrast(const QImage& picture, QRgb background)
{
    const double back = Luminance(background);
    // 1.0 is the contrast of a colour with itself, so a picture in the background colour alone
    // gives 1.
    double strongest = 1.0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const double front = Luminance(picture.pixel(x, y));
            // The lighter goes over the darker, so the ratio is at least 1 for dark text on light
            // and for light on dark. The 0.05 keeps black from dividing by zero: white against
            // black gives 1.05 / 0.05 = 21. The maximum is taken because the blurred edges of
            // letters are weaker than their cores.
            strongest = std::max(strongest, (std::max(front, back) + 0.05) / (std::min(front, back) + 0.05));
        }
    }
    return strongest;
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
    void failureSaysWhy_data();
    void failureSaysWhy();
    void toolLineDecidesWhetherAnythingWasFreed_data();
    void toolLineDecidesWhetherAnythingWasFreed();
    void reasonFitsTheWindow_data();
    void reasonFitsTheWindow();
    void returnFreesAgainAfterARun_data();
    void returnFreesAgainAfterARun();
    void failureShowsNothingFreedBehindTheBox();
    void failureBoxIsReadable_data();
    void failureBoxIsReadable();
    void heightThroughARunNeverOvershoots();
    void toolThatWritesEarlyEndsTheRun();
    void requestDuringARunLeavesItAlone();

private:
    // Replaced in init(), which gives every test and data row an empty directory.
    std::unique_ptr<QTemporaryDir> scratch;
    // The file in which a recording tool leaves its process ids. It does not exist until such a
    // tool has started.
    QString starts;
};

void TestFreeFlow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Brindlecove"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
    // A fixed locale keeps the texts compared here from depending on the settings of the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(InstallFakeProgram(QStringLiteral("osascript"), "cat \"${0%/*}/report\" 2>/dev/null"));
}

void TestFreeFlow::init()
{
    scratch = std::make_unique<QTemporaryDir>();
    starts = scratch->filePath(QStringLiteral("starts"));
    // Clears the run count, the flags and the counters of the row before, so EndedRuns() starts at
    // 0.
    QSettings().clear();
    // Most cases are about the run, not the warning before it.
    QSettings().setValue(MainWindowKey::NoWarning, true);
    // Before a run 250000 pages are free, after it 500000, so a run with the ending tool frees
    // 250000. That tool moves "report.after" away, so a second run finds the figures unchanged
    // unless the test writes both files again.
    QVERIFY(WriteResource(QStringLiteral("report"), Report(250000)));
    QVERIFY(WriteResource(QStringLiteral("report.after"), Report(500000)));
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
    // Takes back what init() stored, as this test needs the warning.
    QSettings().remove(MainWindowKey::NoWarning);

    ModalWatcher watcher([&](QWidget* dialog) {
        auto* doNotShow = dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxDoNotShow"));
        if (doNotShow)
            doNotShow->setChecked(ticked);
        // A window without the check box is not answered, which then shows up in
        // watcher.unanswered.
        return doNotShow && CloseAs(dialog, closedBy);
    });
    {
        MainDialog window;
        window.OnFreeMem();
        // Can be checked right after the call, because the warning is modal and has been answered
        // by the time the request returns.
        QCOMPARE(watcher.shown, QStringList{QStringLiteral("Kestrova")});
        QCOMPARE(watcher.unanswered, QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
        // One line means one start: however the warning was closed, the run goes ahead.
        QCOMPARE(ReadWhenThere(starts).count('\n'), 1);

        window.OnFreeMem();
        QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 2LL, RunEndTimeout);
        // The second request in the same window goes without the warning, ticked or not.
        QCOMPARE(watcher.shown.size(), 1);
    }
    // Looked up after the first window is gone, as the next one will find it. Only the tick may be
    // remembered across a restart, not the mere fact that the warning was shown.
    QCOMPARE(QSettings().value(MainWindowKey::NoWarning).toBool(), ticked);

    // After a restart it comes back unless it was ticked.
    MainDialog window;
    window.OnFreeMem();
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 3LL, RunEndTimeout);
    // Ticked, the total stays at the one warning of the first window; unticked, the new window
    // adds a second.
    QCOMPARE(watcher.shown.size(), ticked ? 1 : 2);
    QCOMPARE(watcher.unanswered, QStringList());
}

void TestFreeFlow::amountFreedNeverBelowZero_data()
{
    QTest::addColumn<qint64>("freePagesAfter");
    QTest::addColumn<qint64>("shownBytes");

    // 500000 - 250000 leaves 250000 pages, or 1024000000 bytes. In the last row 100000 - 250000 is
    // negative, which must show as zero and not as a negative amount.
    QTest::newRow("more free") << qint64(500000) << qint64(250000) * PageSize;
    QTest::newRow("unchanged") << qint64(250000) << qint64(0);
    QTest::newRow("less free") << qint64(100000) << qint64(0);
}

void TestFreeFlow::amountFreedNeverBelowZero()
{
    QFETCH(qint64, freePagesAfter);
    QFETCH(qint64, shownBytes);
    QVERIFY(WriteResource(QStringLiteral("report.after"), Report(freePagesAfter)));

    MainDialog window;
    const Controls controls(window);
    QCOMPARE(controls.Missing(), QString());
    window.OnFreeMem();
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
    QCOMPARE(controls.returned->text(), FormatSizeString(shownBytes));
    QCOMPARE(controls.justFreed->text(), QStringLiteral("Just freed:"));
    QVERIFY(!controls.result->isHidden());
    // The free figure follows the new report even where the amount freed is held at zero.
    QCOMPARE(controls.free->text(), FormatSizeString(freePagesAfter * PageSize));
}

void TestFreeFlow::runShowsTheWaitAndDisablesTheButton()
{
    // The sleep keeps the run going until Abort, so the waiting state can be looked at without
    // haste.
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), RecordingTool(starts, "exec sleep 60")));
    MainDialog window;
    const Controls controls(window);
    QCOMPARE(controls.Missing(), QString());
    window.SetStyle(0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Measured before the request, to see the window grow when the wait appears.
    const int idleHeight = window.height();

    // The click is served from the event loop, never inside the click.
    controls.go->click();
    // Checked at once, before the event loop has had a turn; the next line then lets it run.
    QVERIFY(controls.wait->isHidden());
    QTRY_VERIFY(!controls.wait->isHidden());
    const QMovie* movie = window.findChild<QMovie*>();
    QVERIFY(movie);
    QCOMPARE(movie->state(), QMovie::Running);
    QVERIFY(!controls.go->isEnabled());
    // Polled, because the new height comes with a later layout pass and not with the wait itself.
    QTRY_VERIFY(window.height() > idleHeight);

    // Called by name through the meta-object, so the slot need not be public. invokeMethod returns
    // false for an unknown name, which fails here.
    QVERIFY(QMetaObject::invokeMethod(&window, "Abort"));
    // An aborted run is counted like any other, and the window must be back in its idle state by
    // then.
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
    QVERIFY(controls.wait->isHidden());
    QCOMPARE(movie->state(), QMovie::NotRunning);
    QVERIFY(controls.go->isEnabled());
}

void TestFreeFlow::autoHideHidesOnce()
{
    MainDialog window;
    window.SetAutoHide(true);
    window.show();
    window.OnFreeMem();
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
    // The hide does not have to come with the end of the run, so it is waited for on its own.
    QTRY_VERIFY_WITH_TIMEOUT(window.isHidden(), 5000);

    window.show();
    // Time enough for a second hide to show itself: one run may hide the window once, and a user
    // who brings it back keeps it.
    QTest::qWait(1500);
    QVERIFY(window.isVisible());
}

void TestFreeFlow::autoHideCanBeCancelled()
{
    MainDialog window;
    window.SetAutoHide(true);
    window.show();
    window.OnFreeMem();
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
    // Comes after the run has ended but before its hide, which must be dropped here.
    window.SetAutoHide(false);
    // Turned on again it starts no hide by itself.
    window.SetAutoHide(true);
    QTest::qWait(1500);
    QVERIFY(window.isVisible());
}

void TestFreeFlow::resultHiddenByResetAndByANewRequest()
{
    MainDialog window;
    const Controls controls(window);
    QCOMPARE(controls.Missing(), QString());
    QWidget* result = controls.result;
    window.OnFreeMem();
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
    QVERIFY(!result->isHidden());
    QVERIFY(QMetaObject::invokeMethod(&window, "Reset"));
    // Checked without waiting: Reset has to hide the result before it returns.
    QVERIFY(result->isHidden());

    window.OnFreeMem();
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 2LL, RunEndTimeout);
    QVERIFY(!result->isHidden());
    // A tool that does not end keeps a new result from appearing, so the check after the request
    // sees the old one being hidden.
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), "exec sleep 60"));
    window.OnFreeMem();
    QVERIFY(result->isHidden());
    // Ends the run, so that the window is not destroyed with a tool still at work.
    QVERIFY(QMetaObject::invokeMethod(&window, "Abort"));
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 3LL, RunEndTimeout);
}

void TestFreeFlow::abortShowsNotAvailableAndAFreshWorker()
{
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), RecordingTool(starts, "exec sleep 60")));
    MainDialog window;
    const Controls controls(window);
    QCOMPARE(controls.Missing(), QString());
    // A QPointer becomes null when its object is deleted, which shows later that the aborted
    // worker is really gone.
    QPointer<WorkerThread> first = window.findChild<WorkerThread*>();
    window.OnFreeMem();
    // The process id in the file proves that the tool is running. An abort before that would test
    // something else and leave no id to look up.
    QTRY_VERIFY_WITH_TIMEOUT(!ReadWhenThere(starts).isEmpty(), 10000);

    QVERIFY(QMetaObject::invokeMethod(&window, "Abort"));
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
    QCOMPARE(controls.returned->text(), QStringLiteral("N/A"));
    QVERIFY(!controls.result->isHidden());
    QVERIFY(controls.go->isEnabled());
    // The abort has to end the tool's process as well, not just stop waiting for it.
    QTRY_VERIFY(HasEnded(ProcessId(ReadWhenThere(starts))));
    QTRY_VERIFY(first.isNull());
    // Exactly one: the old worker is deleted and a single new one has taken its place.
    QCOMPARE(window.findChildren<WorkerThread*>().size(), 1);

    // The fresh worker serves the next request.
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), EndingTool));
    window.OnFreeMem();
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 2LL, RunEndTimeout);
    // The aborted tool never moved "report.after", so this run still finds it and frees 500000 -
    // 250000 pages.
    QCOMPARE(controls.returned->text(), FormatSizeString(250000 * PageSize));

    // A stray timeout after the run only stops the timer.
    QVERIFY(QMetaObject::invokeMethod(&window, "Abort"));
    QCOMPARE(window.findChildren<WorkerThread*>().size(), 1);
}

// An empty body stands for a tool that is not there at all. The other rows cover a file without
// the execute bit, an exit status and a signal.
void TestFreeFlow::failureSaysWhy_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QFile::Permissions>("permissions");
    QTest::addColumn<QString>("reason");

    const QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QTest::newRow("missing") << QByteArray() << runnable << QStringLiteral("The freeing tool is missing.");
    QTest::newRow("not executable") << QByteArray("echo done") << (QFile::ReadOwner | QFile::WriteOwner)
                                    << QStringLiteral("The freeing tool could not be started.");
    // What the tool writes to its standard error must not turn up in the reason; only the status
    // does.
    QTest::newRow("ends with a status") << QByteArray("echo 'tarnwell: no' >&2; exit 3") << runnable
                                        << QStringLiteral("The freeing tool ended with status 3.");
    QTest::newRow("killed") << QByteArray("kill -KILL $$") << runnable
                            << QStringLiteral("The freeing tool was killed by signal 9.");
}

void TestFreeFlow::failureSaysWhy()
{
    QFETCH(QByteArray, body);
    QFETCH(QFile::Permissions, permissions);
    QFETCH(QString, reason);
    if (body.isEmpty()) {
        QVERIFY(QFile::remove(WorkerThread::ToolPath()));
    } else {
        QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), body));
        // Set after installing, so the row's permissions are the ones that count when the tool is
        // started.
        QVERIFY(QFile::setPermissions(WorkerThread::ToolPath(), permissions));
    }
    QString text;
    QString informative;
    bool oneLine = false;
    ModalWatcher watcher([&](QWidget* box) {
        if (const auto* message = qobject_cast<QMessageBox*>(box)) {
            text = message->text();
            informative = message->informativeText();
        }
        // The label is found by its text, as the box gives no name to rely on here. If none
        // matches, oneLine stays false and the test fails.
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() == informative)
                oneLine = label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(informative);
        }
        return PressButton(box, QMessageBox::Ok);
    });
    MainDialog window;
    const Controls controls(window);
    QCOMPARE(controls.Missing(), QString());
    window.OnFreeMem();
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
    // Waited for separately, since the run may be counted before its box appears.
    QTRY_COMPARE(watcher.shown, QStringList{QStringLiteral("Failed")});
    QCOMPARE(watcher.unanswered, QStringList());
    QCOMPARE(text, QStringLiteral("Failed to free memory."));
    QCOMPARE(informative, reason);
    QVERIFY(oneLine);
    QVERIFY(controls.go->isEnabled());
    // With no run that worked there is no amount, and a zero would claim that there was one.
    QCOMPARE(controls.returned->text(), QStringLiteral("N/A"));
}

// The figures after each run say 1 GB more is free, unless the row says
// otherwise; only the tool knows whether it gave that back or others did.
void TestFreeFlow::toolLineDecidesWhetherAnythingWasFreed_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qint64>("freePagesAfter");
    QTest::addColumn<QString>("shown");

    // The amount comes from the reports, 250000 pages more. The rows vary cache_released widely to
    // show that this number decides whether an amount is shown, but is not the amount.
    const QString amount = FormatSizeString(250000 * PageSize);
    const QByteArray head = "freed=1024000000 cache_released=";
    QTest::newRow("complete") << head + "1024000000 method=memory-pressure result=complete" << qint64(500000) << amount;
    QTest::newRow("stopped at the floor")
        << head + "5634703360 method=memory-pressure result=stopped rule=available-floor" << qint64(500000) << amount;
    QTest::newRow("no progress after releasing some")
        << head + "41943040 method=memory-pressure result=stopped rule=no-progress" << qint64(500000) << amount;
    // Free pages fall from 250000 to 200000 although the tool released something. That is an
    // amount of zero, not one of the "Nothing" reasons.
    QTest::newRow("released, but others took it back at once")
        << QByteArray("freed=0 cache_released=1024000000 method=memory-pressure result=complete") << qint64(200000)
        << FormatSizeString(0);
    QTest::newRow("out of reach") << head + "0 method=memory-pressure result=stopped rule=out-of-reach"
                                  << qint64(500000) << QStringLiteral("Nothing: out of reach above the safety floor");
    // 4096 bytes were released, yet the rule wins: out of reach gives its reason even when
    // cache_released is above zero.
    QTest::newRow("out of reach while others freed")
        << head + "4096 method=memory-pressure result=stopped rule=out-of-reach" << qint64(500000)
        << QStringLiteral("Nothing: out of reach above the safety floor");
    QTest::newRow("little cache") << head + "0 method=cgroup-reclaim result=nothing-to-do reason=little-cache"
                                  << qint64(500000) << QStringLiteral("Nothing: little to give back");
    QTest::newRow("already free") << head + "0 method=memory-pressure result=nothing-to-do reason=already-free"
                                  << qint64(500000) << QStringLiteral("Nothing: enough is already free");
    QTest::newRow("nothing asked") << head + "0 method=memory-pressure result=nothing-to-do reason=nothing-asked"
                                   << qint64(500000) << QStringLiteral("Nothing: no amount was asked for");
    QTest::newRow("busy") << head + "0 method=memory-pressure result=busy" << qint64(500000)
                          << QStringLiteral("Nothing: another run is under way");
    // A negative cache_released means the cache grew during the run, and counts as nothing given
    // back, like the zero in the next row.
    QTest::newRow("stopped without releasing")
        << head + "-285216768 method=memory-pressure result=stopped rule=deadline" << qint64(500000)
        << QStringLiteral("Nothing: none was given back");
    QTest::newRow("complete without releasing") << head + "0 method=memory-pressure result=complete" << qint64(500000)
                                                << QStringLiteral("Nothing: none was given back");
    // A line without the expected fields decides nothing, so the difference between the reports is
    // shown, as it is for the plain "done" of the ending tool.
    QTest::newRow("a line of another form") << QByteArray("done") << qint64(500000) << amount;
}

void TestFreeFlow::toolLineDecidesWhetherAnythingWasFreed()
{
    QFETCH(QByteArray, line);
    QFETCH(qint64, freePagesAfter);
    QFETCH(QString, shown);
    QVERIFY(WriteResource(QStringLiteral("report.after"), Report(freePagesAfter)));
    // The figures change before the line is printed, so they are in place when the window reads
    // them after the run. The line stands in single quotes and must not contain one.
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"),
                               "mv \"${0%/*}/report.after\" \"${0%/*}/report\"; echo '" + line + "'"));

    MainDialog window;
    const Controls controls(window);
    QCOMPARE(controls.Missing(), QString());
    window.OnFreeMem();
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
    QCOMPARE(controls.returned->text(), shown);
    QVERIFY(!controls.result->isHidden());
    // The free figure comes from the new report in every row, whether or not the tool is credited
    // with the change.
    QCOMPARE(controls.free->text(), FormatSizeString(freePagesAfter * PageSize));
    // A screen reader reads the result with the words above it.
    QCOMPARE(AccessibleName(controls.returned), QStringLiteral("Just freed: ") + shown);
    QCOMPARE(LabelledBy(controls.returned), QStringList{QStringLiteral("Just freed:")});
}

void TestFreeFlow::reasonFitsTheWindow_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QByteArray>("ending");

    // What follows "result=" in the tool's line. Two languages, two sheets and six endings make 24
    // rows.
    const QByteArray endings[] = {"busy",
                                  "nothing-to-do reason=nothing-asked",
                                  "nothing-to-do reason=little-cache",
                                  "nothing-to-do reason=already-free",
                                  "stopped rule=out-of-reach",
                                  "stopped rule=deadline"};
    for (const QString& language : {QStringLiteral("en_US"), QStringLiteral("de_DE")}) {
        for (const QString& sheet : {QStringLiteral(":/mac.qss"), QStringLiteral(":/mac_dark.qss")}) {
            for (const QByteArray& ending : endings)
                QTest::addRow("%s, %s, %s", qPrintable(language), qPrintable(sheet), ending.constData())
                    << language << sheet << ending;
        }
    }
}

// A reason is longer than any amount, German's longest: it wraps inside
// the window's width, is shown whole, and leaves the window as wide as it was.
void TestFreeFlow::reasonFitsTheWindow()
{
    QFETCH(QString, language);
    QFETCH(QString, sheet);
    QFETCH(QByteArray, ending);

    // Declared before the window, so it outlives it and the window's texts are made in the row's
    // language.
    const InLanguage inLanguage(language);
    QVERIFY(inLanguage.loaded);
    QFile file(sheet);
    QVERIFY(file.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromLatin1(file.readAll()));
    // Runs on every way out, including the early return of a failed check, so the sheet does not
    // leak into later tests.
    const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    // This tool moves no report and releases nothing, so it is the ending alone that picks the
    // text.
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"),
                               "echo 'freed=0 cache_released=0 method=memory-pressure result=" + ending + "'"));

    MainDialog window;
    const Controls controls(window);
    QCOMPARE(controls.Missing(), QString());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int idleWidth = window.width();
    window.OnFreeMem();
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
    auto* returned = controls.returned;
    QTRY_VERIFY(returned->isVisible());
    // Waits until the window has settled at its layout's size; measured earlier, the label could
    // still have its old height.
    QTRY_COMPARE(window.size(), window.sizeHint());

    // The prefix shows that the translation was really used, as an English text in a German row
    // would be shorter and prove little.
    QVERIFY2(returned->text().startsWith(language == QLatin1String("de_DE") ? u"Nichts: " : u"Nothing: "),
             qPrintable(returned->text()));
    QCOMPARE(window.width(), idleWidth);
    // The height the wrapped text takes at the label's present width. A smaller label would cut
    // off its last lines.
    const int needed = returned->heightForWidth(returned->width());
    QVERIFY2(returned->height() >= needed,
             qPrintable(QStringLiteral("%1 high, needs %2").arg(returned->height()).arg(needed)));
    QVERIFY(returned->geometry().right() < window.width());
    // Smaller than an amount, the same size as the words above it.
    QCOMPARE(returned->font().pointSizeF(), controls.justFreed->font().pointSizeF());
}

void TestFreeFlow::returnFreesAgainAfterARun_data()
{
    QTest::addColumn<bool>("aborted");
    QTest::newRow("run that ended") << false;
    QTest::newRow("run that was aborted") << true;
}

// The button is the window's one control that takes the keyboard: after a
// run it has the focus again, and Return starts the next run.
void TestFreeFlow::returnFreesAgainAfterARun()
{
    QFETCH(bool, aborted);
    // Without an abort the row uses the tool from init(), which ends by itself.
    if (aborted)
        QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), RecordingTool(starts, "exec sleep 60")));
    MainDialog window;
    const Controls controls(window);
    QCOMPARE(controls.Missing(), QString());
    window.show();
    // Active, not merely exposed: focusWidget() is null while no window of the application is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* button = controls.go;
    QCOMPARE(QApplication::focusWidget(), button);

    // Sent to whatever has the focus and not to the button by name, so a focus in the wrong place
    // fails the test.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (aborted) {
        // The abort waits for the tool to be running, as before that there would be no run to
        // abort.
        QTRY_VERIFY_WITH_TIMEOUT(!ReadWhenThere(starts).isEmpty(), 10000);
        QVERIFY(QMetaObject::invokeMethod(&window, "Abort"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
    QVERIFY(button->isEnabled());
    // The button is disabled during a run, and a disabled widget loses the focus, so it has to be
    // given back on purpose.
    QCOMPARE(QApplication::focusWidget(), button);

    // The second run must end by itself in both rows. Where the first run has already moved
    // "report.after", the tool's mv fails quietly and it still prints its line.
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), EndingTool));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 2LL, RunEndTimeout);
    QCOMPARE(QApplication::focusWidget(), button);
}

// A tool that gives up says why on its standard error, which nobody reads.
void TestFreeFlow::failureShowsNothingFreedBehindTheBox()
{
    // The reports say that 250000 pages became free, but the tool exits with 1. The window must
    // then show "N/A" and not credit the failed tool with the change.
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"),
                               "mv \"${0%/*}/report.after\" \"${0%/*}/report\"; echo 'tarnwell: no' >&2; exit 1"));
    MainDialog window;
    const Controls controls(window);
    QCOMPARE(controls.Missing(), QString());
    bool resultShownBehindTheBox = false;
    QString resultBehindTheBox;
    ModalWatcher watcher([&](QWidget* box) {
        // Runs the event loop while the box is open, so the result has to appear without waiting
        // for the answer. If it does not come in time, the flag stays false.
        resultShownBehindTheBox = QTest::qWaitFor([&] { return !controls.result->isHidden(); });
        // Copied before the box is answered, as the text could be set differently afterwards.
        resultBehindTheBox = controls.returned->text();
        return PressButton(box, QMessageBox::Ok);
    });
    window.OnFreeMem();
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
    QTRY_COMPARE(watcher.shown, QStringList{QStringLiteral("Failed")});
    QCOMPARE(watcher.unanswered, QStringList());
    QVERIFY(resultShownBehindTheBox);
    QCOMPARE(resultBehindTheBox, QStringLiteral("N/A"));
    QCOMPARE(controls.returned->text(), QStringLiteral("N/A"));

    // The next run that frees shows its amount again.
    QVERIFY(WriteResource(QStringLiteral("report"), Report(250000)));
    QVERIFY(WriteResource(QStringLiteral("report.after"), Report(500000)));
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), EndingTool));
    window.OnFreeMem();
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 2LL, RunEndTimeout);
    QCOMPARE(controls.returned->text(), FormatSizeString(250000 * PageSize));
}

void TestFreeFlow::failureBoxIsReadable_data()
{
    // Each row pairs an application sheet with the window style that goes with it, as both act on
    // the colours of the box.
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
    qApp->setStyleSheet(QString::fromLatin1(file.readAll()));
    // A missing tool is the simplest way to a failure box; init() installs it again for the next
    // row.
    QVERIFY(QFile::remove(WorkerThread::ToolPath()));

    // Starts below any real contrast, so a box whose text was not found cannot pass.
    double contrast = 0;
    ModalWatcher watcher([&](QWidget* box) {
        // Without its text the box has no contrast to speak of, and the
        // test fails at its comparison.
        if (auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            // The background is sampled one pixel in from the left edge, halfway down, where there
            // is no text.
            const QImage boxPicture = box->grab().toImage();
            contrast = TextContrast(text->grab().toImage(), boxPicture.pixel(1, boxPicture.height() / 2));
        }
        return PressButton(box, QMessageBox::Ok);
    });
    MainDialog window;
    window.SetStyle(style);
    window.OnFreeMem();
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
    QTRY_COMPARE(watcher.shown, QStringList{QStringLiteral("Failed")});
    QCOMPARE(watcher.unanswered, QStringList());
    // Taken off before the last check, which may return early, so that a poor contrast does not
    // leave the sheet on for other tests.
    qApp->setStyleSheet(QString());
    QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
}

// Every size the window takes from the request to the result is the size of
// the wait or of the result: none holds both.
void TestFreeFlow::heightThroughARunNeverOvershoots()
{
    // The half second keeps the wait on screen long enough for the window to be laid out with it
    // before the result comes.
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), "sleep 0.5; " + EndingTool));
    MainDialog window;
    window.SetStyle(0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int idleHeight = window.height();

    QList<int> heights;
    // Attached once the window is shown, so the sizes of its first layout are not among the
    // recorded ones.
    ResizeRecorder recorder(window, heights);
    window.OnFreeMem();
    // Read straight after the request, which must already have given the window its height for the
    // wait.
    const int waitHeight = window.height();
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
    // The layout for the result may follow the count, so the last height is polled until it is no
    // longer that of the wait. This relies on the two heights being different.
    QTRY_VERIFY(!heights.isEmpty() && heights.last() != waitHeight);
    const int resultHeight = heights.last();
    // Leaves time for a late resize, which would otherwise escape the loop below.
    QTest::qWait(200);

    QVERIFY(waitHeight > idleHeight);
    QVERIFY(resultHeight > idleHeight);
    // A layout that held the wait and the result together, even for a moment, would leave a third
    // height in the list.
    for (int height : std::as_const(heights))
        QVERIFY2(height == waitHeight || height == resultHeight, qPrintable(QString::number(height)));
    QCOMPARE(window.height(), resultHeight);
}

void TestFreeFlow::toolThatWritesEarlyEndsTheRun()
{
    // The tool writes a line and then goes on for a minute. The first output must end the run, not
    // the end of the process.
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), RecordingTool(starts, "echo early; exec sleep 60")));
    MainDialog window;
    const Controls controls(window);
    QCOMPARE(controls.Missing(), QString());
    window.OnFreeMem();
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
    // This tool moves no report, so the figures before and after are equal and the amount is zero.
    QCOMPARE(controls.returned->text(), FormatSizeString(0));
    // Far sooner than the 60 seconds of the sleep, so the process has to be ended by the
    // application and cannot have finished by itself.
    QTRY_VERIFY_WITH_TIMEOUT(HasEnded(ProcessId(ReadWhenThere(starts))), 10000);
}

void TestFreeFlow::requestDuringARunLeavesItAlone()
{
    // The warning is needed here, as the first extra request is made while it is open.
    QSettings().remove(MainWindowKey::NoWarning);
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), RecordingTool(starts, "exec sleep 60")));
    MainDialog window;
    const Controls controls(window);
    QCOMPARE(controls.Missing(), QString());
    // A request from the menu while the warning is still open.
    ModalWatcher watcher([&](QWidget* dialog) {
        // A nested call from inside the warning's own event loop. It must open no second warning
        // and start no run.
        window.OnFreeMem();
        return PressButton(dialog, QMessageBox::Ok);
    });
    window.OnFreeMem();
    QTRY_VERIFY_WITH_TIMEOUT(!ReadWhenThere(starts).isEmpty(), 10000);
    // The second extra request comes while the tool is running.
    window.OnFreeMem();
    // Gives a wrongly started second tool time to write its process id before the lines are
    // counted.
    QTest::qWait(300);
    QCOMPARE(watcher.shown.size(), 1);
    QCOMPARE(watcher.unanswered, QStringList());
    QCOMPARE(ReadWhenThere(starts).count('\n'), 1);
    // The button and the wait must still be in their running state, so the extra requests have not
    // reset the window either.
    QVERIFY(!controls.go->isEnabled());
    QVERIFY(!controls.wait->isHidden());

    QVERIFY(QMetaObject::invokeMethod(&window, "Abort"));
    // Only the one run that was started is counted; the ignored requests add nothing.
    QTRY_COMPARE_WITH_TIMEOUT(EndedRuns(), 1LL, RunEndTimeout);
}

// Creates the QApplication and runs the slots in the order of their declaration. They share the
// stored settings and the installed tools, which is why init() sets both up again each time.
QTEST_MAIN(TestFreeFlow)
#include "tst_freeflow.moc"
