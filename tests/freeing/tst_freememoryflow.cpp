// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeResource.h"
#include "freeing/FreeMemoryFlow.h"
#include "freeing/RunOutcome.h"
#include "stats/StatsMap.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

// Drives a FreeMemoryFlow through whole runs, with a shell script installed as the tool and a
// lambda supplying the memory statistics. A data row gives the script, whether to abort, and the
// outcome to expect. The test method starts the flow, lets the event loop turn until RunEnded
// arrives, and compares the fields of the outcome it carried. ToolReport is declared a metatype
// because a test data column can hold a type of one's own only once Qt's meta-type system knows
// it.
Q_DECLARE_METATYPE(ToolReport)

namespace {

constexpr qint64 FreeAtTheRequest = 1 << 30;
constexpr qint64 Rise = 1 << 20;

}

// The flow of a run on its own, beside a bare widget where the program has
// its main window: whatever the worker tells of a run, the run ends once,
// in one outcome.
class TestFreeMemoryFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachRunEndsInOneOutcome_data();
    void eachRunEndsInOneOutcome();
};

void TestFreeMemoryFlow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Brindlecove"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
    // QSettings without arguments finds its store by the organization and application names, so
    // both must be set before this line.
    QSettings().clear();
}

void TestFreeMemoryFlow::eachRunEndsInOneOutcome_data()
{
    QTest::addColumn<QByteArray>("tool");
    QTest::addColumn<bool>("aborted");
    QTest::addColumn<ToolReport>("report");
    QTest::addColumn<bool>("failed");

    QTest::newRow("the tool says nothing of its own")
        << QByteArray("echo done") << false << ToolReport::Unknown << false;
    QTest::newRow("the tool freed") << QByteArray(
        "echo 'freed=4096 cache_released=4096 method=memory-pressure result=complete'")
                                    << false << ToolReport::Unknown << false;
    QTest::newRow("the tool found another run")
        << QByteArray("echo 'freed=0 cache_released=0 method=memory-pressure result=busy'") << false << ToolReport::Busy
        << false;
    QTest::newRow("the tool ends with a status") << QByteArray("exit 3") << false << ToolReport::Unknown << true;
    // The sleep outlasts the ten seconds the test waits, so an end within that time comes from the
    // abort.
    QTest::newRow("the run is aborted") << QByteArray("exec sleep 60") << true << ToolReport::Unknown << false;
}

void TestFreeMemoryFlow::eachRunEndsInOneOutcome()
{
    QFETCH(QByteArray, tool);
    QFETCH(bool, aborted);
    QFETCH(ToolReport, report);
    QFETCH(bool, failed);
    QVERIFY(InstallFakeProgram(QStringLiteral("tarnwell"), tool));

    // Each sample finds more free than the one before it.
    StatsMap stats{{StatsKey::Free, FreeAtTheRequest - Rise}};
    QWidget window;
    // Declared after stats and window, so it is destroyed before them, while what its sampler
    // refers to still exists.
    FreeMemoryFlow flow(
        &window,
        [&stats]() -> const StatsMap& {
            stats[StatsKey::Free] = stats.value(StatsKey::Free).toLongLong() + Rise;
            return stats;
        },
        true);
    int started = 0;
    QList<RunOutcome> ended;
    connect(&flow, &FreeMemoryFlow::RunStarted, this, [&started] { ++started; });
    connect(&flow, &FreeMemoryFlow::RunEnded, this, [&ended](const RunOutcome& outcome) { ended << outcome; });

    flow.OnFreeMem();
    QCOMPARE(started, 1);
    QVERIFY(flow.IsRunning());
    if (aborted)
        flow.Abort();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    // Whatever else the worker had to tell of the run comes to nothing more.
    QTest::qWait(200);
    QCOMPARE(ended.size(), 1);

    const RunOutcome& outcome = ended.first();
    QCOMPARE(outcome.report, report);
    QCOMPARE(outcome.failure.has_value(), failed);
    QCOMPARE(outcome.bTerminated, aborted);
    // The first sample gives 2^30 and the second 2^30 + 2^20, so neighbouring samples differ by
    // 2^20; one more sample taken in between would make it 2^21. The failed and aborted rows must
    // measure this too.
    QCOMPARE(outcome.freedBytes, Rise);
    QVERIFY(!flow.IsRunning());
}

QTEST_MAIN(TestFreeMemoryFlow)
#include "tst_freememoryflow.moc"
