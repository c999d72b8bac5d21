// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/MemoryHistory.h"
#include "settings/SamplingInterval.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The first three figures are fixed fillers; free serves as a mark by which a test can tell one
// moment from another.
MemoryMoment MomentAt(qint64 steadyMsecs, quint64 free = 0)
{
    return MemoryMoment{steadyMsecs, 1, 2, 3, free};
}

}

// The ring of the last ten minutes that the program keeps from its start.
class TestMemoryHistory : public QObject
{
    Q_OBJECT

private slots:
    void sampleKeepsTheFourFigures();
    void tenMinutesFitAtTheFastestInterval_data();
    void tenMinutesFitAtTheFastestInterval();
    void memoryStaysTheSameHoweverLongItRuns();
    void forcedSampleReplacesTheOneJustBefore();
};

void TestMemoryHistory::sampleKeepsTheFourFigures()
{
    MemoryHistory history;
    // The spy has to be connected before Record(), or it would miss the signal.
    QSignalSpy recorded(&history, &MemoryHistory::Recorded);
    // This overload of Record() is given no time and stamps the moment itself, so the stamp is
    // checked to lie between two readings of the same clock.
    const qint64 before = MemoryHistory::SteadyNow();
    history.Record(StatsMap{{StatsKey::Wired, 10},
                            {StatsKey::Active, 20},
                            {StatsKey::Inactive, 30},
                            {StatsKey::Free, 40},
                            {StatsKey::Used, 60}});
    QCOMPARE(recorded.count(), 1);
    QCOMPARE(history.Moments().Size(), 1);
    const MemoryMoment& moment = history.Moments().Newest();
    QCOMPARE(moment.wired, quint64(10));
    QCOMPARE(moment.active, quint64(20));
    QCOMPARE(moment.inactive, quint64(30));
    QCOMPARE(moment.free, quint64(40));
    // 10 + 20 + 30 + 40; adding Used as well would count memory twice and give 160.
    QCOMPARE(moment.Total(), quint64(100));
    QVERIFY(moment.steadyMsecs >= before);
    QVERIFY(moment.steadyMsecs <= MemoryHistory::SteadyNow());
}

void TestMemoryHistory::tenMinutesFitAtTheFastestInterval_data()
{
    QTest::addColumn<int>("interval");
    QTest::newRow("fastest") << FastSamplingMilliseconds;
    // A timer that comes a little early every time.
    QTest::newRow("fastest, early") << FastSamplingMilliseconds - 30;
    QTest::newRow("slowest") << SlowSamplingMilliseconds;
}

void TestMemoryHistory::tenMinutesFitAtTheFastestInterval()
{
    QFETCH(int, interval);
    MemoryHistory history;
    // Three spans of made-up time, so the earliest moments are long out of the span by the time of
    // the checks. Nothing waits, as each moment carries its own time.
    const qint64 end = 3 * MomentRing<MemoryMoment>::SpanMsecs;
    for (qint64 at = 0; at <= end; at += interval)
        history.Record(MomentAt(at));
    const MomentRing<MemoryMoment>& moments = history.Moments();
    const qint64 newest = moments.Newest().steadyMsecs;
    // The last sample is the largest multiple of the interval not past the end, so it may fall
    // short of it by less than one interval.
    QVERIFY(newest > end - interval);
    // Samples lie a whole interval apart, so the oldest one kept may miss the full span by up to
    // one interval.
    QVERIFY2(newest - moments.At(0).steadyMsecs >= MomentRing<MemoryMoment>::SpanMsecs - interval,
             qPrintable(QStringLiteral("only %1 ms kept").arg(newest - moments.At(0).steadyMsecs)));
    // Even steps from oldest to newest show that no regular sample, even an early one, was taken
    // for a forced one and replaced its predecessor.
    for (int index = 1; index < moments.Size(); ++index)
        QCOMPARE(moments.At(index).steadyMsecs - moments.At(index - 1).steadyMsecs, qint64(interval));
}

void TestMemoryHistory::memoryStaysTheSameHoweverLongItRuns()
{
    MemoryHistory history;
    for (qint64 at = 0; at < 100 * MomentRing<MemoryMoment>::SpanMsecs; at += FastSamplingMilliseconds)
        history.Record(MomentAt(at));
    // After a hundred spans at the fastest interval the ring is exactly full and has not grown.
    QCOMPARE(history.Moments().Size(), MomentRing<MemoryMoment>::Capacity);
    QCOMPARE(history.Moments().Capacity * int(sizeof(MemoryMoment)) < 64 * 1024, true);
}

void TestMemoryHistory::forcedSampleReplacesTheOneJustBefore()
{
    MemoryHistory history;
    history.Record(MomentAt(10000, 1));
    // A changed preference samples at once, half a second later.
    history.Record(MomentAt(10500, 2));
    // 500 ms apart, the second moment takes the first one's place, with its time as well as its
    // figures.
    QCOMPARE(history.Moments().Size(), 1);
    QCOMPARE(history.Moments().Newest().free, quint64(2));
    QCOMPARE(history.Moments().Newest().steadyMsecs, qint64(10500));
    // 1500 ms after the moment that was kept, this one is far enough away to be added.
    history.Record(MomentAt(12000, 3));
    QCOMPARE(history.Moments().Size(), 2);
    QCOMPARE(history.Moments().At(0).free, quint64(2));
    QCOMPARE(history.Moments().At(1).free, quint64(3));
}

// The spy and signals need no screen, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestMemoryHistory)
#include "tst_memoryhistory.moc"
