// SPDX-License-Identifier: GPL-3.0-or-later
#include "DetailsFixtures.h"

#include "details/DetailsRefresher.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// A reading that counts itself and tells where it ran.
struct CountedReading
{
    // Raised after the delay, so it counts finished readings, not started ones. It is atomic
    // because the test's thread looks at it while another thread writes it.
    std::atomic<int> count{0};
    // Set before the delay and null until then, which lets a test see that a reading is under way.
    std::atomic<QThread*> lastThread{nullptr};
    // Not atomic, so it has to be set before Start() lets another thread read it.
    std::chrono::milliseconds delay{0};

    // The function returned keeps a pointer to this object, so the reading must outlive the
    // refresher: the tests declare it first.
    std::function<DetailsSnapshot()> Function()
    {
        return [this] {
            lastThread = QThread::currentThread();
            std::this_thread::sleep_for(delay);
            DetailsSnapshot snapshot;
            // The count doubles as the time stamp, so a delivered snapshot tells which reading it
            // came from: 1 for the first, 2 for the second.
            snapshot.steadyMsecs = ++count;
            return snapshot;
        };
    }
};

// Linux keeps one directory per thread of the process under this path, so the number of entries is
// the number of threads.
int ThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Qt may end a thread of its own meanwhile, so a refresher that left none
// behind leaves at most as many threads as there were before it.
QByteArray ThreadsLeft(int before)
{
    return QByteArray::number(ThreadCount()) + " threads, " + QByteArray::number(before) + " before";
}

}

// Follows a DetailsRefresher from construction through start, stop and restart to destruction.
// Most tests hand it a CountedReading, whose count tells what was read while the signal spy tells
// what was delivered; the two differ when a reading is dropped. The last test uses the fixture
// files instead.
class TestDetailsRefresher : public QObject
{
    Q_OBJECT

private slots:
    void ReadsNothingBeforeStart();
    void ReadsAtOnceOffGuiThread();
    void DeliversOnGuiThread();
    void ReadsAgainAfterInterval();
    void ReadsNothingAfterStop();
    void DropsReadingUnderWayAtStop();
    void StartsAgainAfterStop();
    void JoinsOnDestruction();
    void ReadsFilesUnderSources();
};

void TestDetailsRefresher::ReadsNothingBeforeStart()
{
    CountedReading reading;
    // Counted before the refresher exists, so a thread started by its constructor would show up
    // below.
    const int threadsBefore = ThreadCount();
    DetailsRefresher refresher(reading.Function());
    QSignalSpy refreshed(&refresher, &DetailsRefresher::Refreshed);
    QTest::qWait(300);
    QCOMPARE(reading.count.load(), 0);
    QCOMPARE(refreshed.count(), 0);
    QVERIFY(!refresher.IsRunning());
    QVERIFY2(ThreadCount() <= threadsBefore, ThreadsLeft(threadsBefore));
}

void TestDetailsRefresher::ReadsAtOnceOffGuiThread()
{
    CountedReading reading;
    DetailsRefresher refresher(reading.Function());
    QSignalSpy refreshed(&refresher, &DetailsRefresher::Refreshed);
    refresher.Start();
    QVERIFY(refresher.IsRunning());
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, 1000);
    // The outer first() picks the emission, the inner one its first argument, which the spy keeps
    // as a QVariant.
    QCOMPARE(refreshed.first().first().value<DetailsSnapshot>().steadyMsecs, 1);
    QVERIFY(reading.lastThread.load() != nullptr);
    QVERIFY(reading.lastThread.load() != QThread::currentThread());
}

void TestDetailsRefresher::DeliversOnGuiThread()
{
    CountedReading reading;
    DetailsRefresher refresher(reading.Function());
    QThread* deliveredIn = nullptr;
    // A direct connection runs the lambda in whichever thread emits. The default connection would
    // queue a signal from another thread to this object's thread, and the test would pass for the
    // wrong reason.
    connect(
        &refresher, &DetailsRefresher::Refreshed, this, [&deliveredIn] { deliveredIn = QThread::currentThread(); },
        Qt::DirectConnection);
    refresher.Start();
    QTRY_VERIFY_WITH_TIMEOUT(deliveredIn != nullptr, 1000);
    QCOMPARE(deliveredIn, QThread::currentThread());
}

void TestDetailsRefresher::ReadsAgainAfterInterval()
{
    CountedReading reading;
    DetailsRefresher refresher(reading.Function());
    QSignalSpy refreshed(&refresher, &DetailsRefresher::Refreshed);
    refresher.Start();
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 2, 4000);
    QCOMPARE(refreshed.at(1).first().value<DetailsSnapshot>().steadyMsecs, 2);
}

void TestDetailsRefresher::ReadsNothingAfterStop()
{
    CountedReading reading;
    const int threadsBefore = ThreadCount();
    DetailsRefresher refresher(reading.Function());
    QSignalSpy refreshed(&refresher, &DetailsRefresher::Refreshed);
    refresher.Start();
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, 1000);
    refresher.Stop();
    QVERIFY(!refresher.IsRunning());
    // The thread may still be ending when Stop() returns, so the count gets up to 2 s to fall
    // back.
    QTRY_VERIFY2_WITH_TIMEOUT(ThreadCount() <= threadsBefore, ThreadsLeft(threadsBefore), 2000);
    // Stop() must hold over time: for another 2.5 s neither count may move from 1.
    QTest::qWait(2500);
    QCOMPARE(reading.count.load(), 1);
    QCOMPARE(refreshed.count(), 1);
}

void TestDetailsRefresher::DropsReadingUnderWayAtStop()
{
    CountedReading reading;
    reading.delay = std::chrono::milliseconds(300);
    DetailsRefresher refresher(reading.Function());
    QSignalSpy refreshed(&refresher, &DetailsRefresher::Refreshed);
    refresher.Start();
    // The thread is noted before the 300 ms sleep, so Stop() comes while the reading is still
    // under way.
    QTRY_VERIFY_WITH_TIMEOUT(reading.lastThread.load() != nullptr, 1000);
    refresher.Stop();
    QTRY_COMPARE_WITH_TIMEOUT(reading.count.load(), 1, 2000);
    // The stopped reading runs to its end and counts 1. The extra 200 ms let a delivery still in
    // the event queue arrive, and there must be none.
    QTest::qWait(200);
    QCOMPARE(refreshed.count(), 0);
}

void TestDetailsRefresher::StartsAgainAfterStop()
{
    CountedReading reading;
    DetailsRefresher refresher(reading.Function());
    QSignalSpy refreshed(&refresher, &DetailsRefresher::Refreshed);
    refresher.Start();
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, 1000);
    refresher.Stop();
    refresher.Start();
    // The spy goes on from 1, so 2 means one new delivery. The reading's own count of 2 shows that
    // the restart read afresh instead of sending the old snapshot again.
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 2, 1000);
    QCOMPARE(reading.count.load(), 2);
}

void TestDetailsRefresher::JoinsOnDestruction()
{
    CountedReading reading;
    reading.delay = std::chrono::milliseconds(200);
    const int threadsBefore = ThreadCount();
    {
        DetailsRefresher refresher(reading.Function());
        refresher.Start();
        QTRY_VERIFY_WITH_TIMEOUT(reading.lastThread.load() != nullptr, 1000);
        // Stopped and restarted while the first reading sleeps, so the refresher is destroyed at
        // the end of this scope with a dropped reading perhaps still running and a new one begun.
        refresher.Stop();
        refresher.Start();
    }
    // Joined: no reading runs on after the refresher, on a reading it owns.
    const int readings = reading.count.load();
    // Longer than the 200 ms delay, so a reading left running would finish within this wait and
    // raise the count.
    QTest::qWait(300);
    QCOMPARE(reading.count.load(), readings);
    QVERIFY2(ThreadCount() <= threadsBefore, ThreadsLeft(threadsBefore));
}

// Everything under the fixture roots, the user session's pressure found
// from the fake proc root's own cgroup.
void TestDetailsRefresher::ReadsFilesUnderSources()
{
    DetailsSources sources;
    sources.procRoot = DetailsFixture(QStringLiteral("proc"));
    sources.cgroupRoot = DetailsFixture(QStringLiteral("cgroup"));
    DetailsRefresher refresher(sources);
    QSignalSpy refreshed(&refresher, &DetailsRefresher::Refreshed);
    refresher.Start();
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, 1000);
    const DetailsSnapshot snapshot = refreshed.first().first().value<DetailsSnapshot>();
    QVERIFY(snapshot.pressure.has_value());
    QCOMPARE(snapshot.pressure->some.avg10, 12.5);
    QVERIFY(snapshot.sessionPressure.has_value());
    QCOMPARE(snapshot.sessionPressure->some.avg10, 0.41);
    QCOMPARE(snapshot.processes.size(), 6);
    // 150000 kB in bytes, 153600000. Comparing with an optional makes a missing figure fail too,
    // instead of being dereferenced.
    QCOMPARE(snapshot.processes.first().proportional, std::optional<quint64>(150000 * 1024));
}

// Waits and spies need an event loop, but no display.
QTEST_GUILESS_MAIN(TestDetailsRefresher)
#include "tst_detailsrefresher.moc"
