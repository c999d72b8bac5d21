/*
 * Starts several copies of the real program in one sandbox and judges them by exit code, window
 * and stored start count. The first copy keeps running; a later one hands over its command line
 * and ends, and EndOf turns that end into a text to compare. The tests bring the running copy into
 * a known state first, such as hidden, killed or stopped, because the later start's result depends
 * on it.
 */
#include "DisplayProbe.h"
#include "ProgramSandbox.h"
#include "app/SettingsKeys.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {

// A later start exits with 0 when a running copy took its command line and with 1 when none
// answered.
const QString Delivered = QStringLiteral("exit 0");
const QString NotDelivered = QStringLiteral("exit 1");

// Use it only while the copy runs: QProcess reports 0 after that, and kill() with 0 signals the
// test's own process group.
pid_t Pid(const QProcess* copy)
{
    return static_cast<pid_t>(copy->processId());
}

}

// One running copy per user: later starts of the real program hand their
// command line to it, however the running copy was started, killed or frozen.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void laterStartShowsHiddenWindow_data();
    void laterStartShowsHiddenWindow();
    void quitOptionAloneEndsFirstStartSilently();
    void quitOptionWithAnotherArgumentRuns();
    void startAfterKilledCopyTakesOver();
    void simultaneousStartsLeaveOneCopy();
    void frozenCopyMakesLaterStartFail();

private:
    std::unique_ptr<ProgramSandbox> sandbox;
};

void TestSingleInstance::initTestCase()
{
    QVERIFY2(DisplayReachable(), "needs DISPLAY of an X server (scripts/kestrova test starts one) and x11-utils");
}

void TestSingleInstance::init()
{
    sandbox = std::make_unique<ProgramSandbox>();
}

void TestSingleInstance::cleanup()
{
    sandbox.reset();
}

void TestSingleInstance::laterStartShowsHiddenWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no arguments") << QStringList();
    QTest::newRow("two arguments") << QStringList{QStringLiteral("open"), QStringLiteral("now")};
    // Alone, -q ends a first start, but with a copy running it shows the window like other
    // arguments.
    QTest::newRow("sole -q while a copy runs") << QStringList{QStringLiteral("-q")};
}

void TestSingleInstance::laterStartShowsHiddenWindow()
{
    QFETCH(QStringList, arguments);
    sandbox->StorePreferences({{SettingsKey::HideAtStartUp, true}});
    QProcess* first = sandbox->Start();
    // The stored count shows that start-up has come far enough. Without this wait, a window that
    // is merely not mapped yet would pass as hidden.
    QTRY_COMPARE_WITH_TIMEOUT(sandbox->StoredStartCount(), 1, StartLimitMilliseconds);
    QVERIFY(StaysUnmapped(first->processId(), 1000));

    QCOMPARE(EndOf(sandbox->Start(arguments)), Delivered);
    QCOMPARE(AwaitWindow(first), WindowMapped);
    // A start that only delivered built no main window of its own.
    QCOMPARE(sandbox->StoredStartCount(), 1);
}

void TestSingleInstance::quitOptionAloneEndsFirstStartSilently()
{
    // Watching begins before the start, since a window shown for a moment would be gone by the
    // time the process has ended.
    MapWatch watch;
    QVERIFY(watch.Start());

    QCOMPARE(EndOf(sandbox->Start({QStringLiteral("-q")})), QStringLiteral("exit 0"));
    QVERIFY(watch.Sync());
    QVERIFY(!watch.SawMap());
    const QDir config(sandbox->ConfigHome());
    // The empty list rules out a settings folder and a lock as well as a settings file.
    QCOMPARE(config.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestSingleInstance::quitOptionWithAnotherArgumentRuns()
{
    QProcess* copy = sandbox->Start({QStringLiteral("-q"), QStringLiteral("later")});
    QCOMPARE(AwaitWindow(copy), WindowMapped);
    QCOMPARE(copy->state(), QProcess::Running);
    QCOMPARE(sandbox->StoredStartCount(), 1);
}

void TestSingleInstance::startAfterKilledCopyTakesOver()
{
    QProcess* killed = sandbox->Start();
    QCOMPARE(AwaitWindow(killed), WindowMapped);
    // kill() sends SIGKILL, which no process can handle, so the copy cannot tidy up after itself.
    killed->kill();
    QCOMPARE(EndOf(killed), QStringLiteral("killed by signal %1").arg(SIGKILL));

    // The dead copy's lock and socket are still on disk; neither may hold up its successor.
    QProcess* successor = sandbox->Start();
    QCOMPARE(AwaitWindow(successor), WindowMapped);
    QCOMPARE(successor->state(), QProcess::Running);
    // Shows that the successor accepts deliveries, which its window alone would not prove.
    QCOMPARE(EndOf(sandbox->Start()), Delivered);
}

void TestSingleInstance::simultaneousStartsLeaveOneCopy()
{
    // Started without a wait in between, so that the copies race each other.
    std::vector<QProcess*> starts;
    for (int i = 0; i < 20; ++i)
        starts.push_back(sandbox->Start());
    const auto ended = [&starts] {
        return int(std::count_if(starts.begin(), starts.end(),
                                 [](const QProcess* start) { return start->state() == QProcess::NotRunning; }));
    };
    // The wait also ends if all 20 have ended; the exact comparison then fails. With 19 ended one
    // copy is left, which the uses of *survivor rely on.
    QTRY_VERIFY_WITH_TIMEOUT(ended() >= 19, StartLimitMilliseconds);
    QCOMPARE(ended(), 19);

    const auto survivor = std::find_if(starts.begin(), starts.end(),
                                       [](const QProcess* start) { return start->state() == QProcess::Running; });
    for (QProcess* start : starts) {
        if (start != *survivor)
            QCOMPARE(EndOf(start), Delivered);
    }
    QCOMPARE(AwaitWindow(*survivor), WindowMapped);
    QCOMPARE((*survivor)->state(), QProcess::Running);
}

void TestSingleInstance::frozenCopyMakesLaterStartFail()
{
    // A stopped process keeps its lock and its socket but answers nothing, so the later start can
    // neither take over nor deliver.
    QProcess* frozen = sandbox->Start();
    QCOMPARE(AwaitWindow(frozen), WindowMapped);
    ::kill(Pid(frozen), SIGSTOP);

    QElapsedTimer waited;
    waited.start();
    QCOMPARE(EndOf(sandbox->Start()), NotDelivered);
    // The program gives up after its 5-second time-out, not before, not much later.
    const qint64 elapsed = waited.elapsed();
    // The lower bound leaves half a second of tolerance below the 5 seconds; the upper one allows
    // for a slow machine.
    QVERIFY2(elapsed >= 4500 && elapsed < 15000, qPrintable(QStringLiteral("gave up after %1 ms").arg(elapsed)));

    // The thawed copy finds the abandoned connection first and must survive it.
    ::kill(Pid(frozen), SIGCONT);
    QCOMPARE(EndOf(sandbox->Start()), Delivered);
    QCOMPARE(frozen->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
