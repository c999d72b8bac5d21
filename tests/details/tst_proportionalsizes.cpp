// SPDX-License-Identifier: GPL-3.0-or-later
#include "DetailsFixtures.h"

#include "details/ProcessScan.h"
#include "details/ProportionalSizes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Checks when a process's PSS is read anew and when the last reading is shown again.
// ProportionalSizes gets a list of entries, a time and a function that reads one pid; CountedRead
// provides that function and notes the pids asked for, so the tests see both the figures and the
// order of the readings. What was read, and how much budget is spent, lives on in the
// ProportionalSizes object, so the refreshes within a test build on each other and can't be
// reordered. The last test takes the same rules through ScanTopProcesses, with files that change
// between two scans.
constexpr quint64 MiB = 1024 * 1024;
// An arbitrary starting time in milliseconds. Times are handed in and not taken from a clock, so
// ten seconds pass without waiting, and a clock can go back.
constexpr qint64 ReadAt = 1000000;

// Replaces the whole content. The file is closed on return, so the next scan finds the text
// written out.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

// The PSS stays unset, for Fill to supply.
ProcessEntry Entry(qint64 pid, quint64 residentMiB)
{
    ProcessEntry entry;
    entry.pid = pid;
    entry.resident = residentMiB * MiB;
    return entry;
}

// A reading of each process's PSS as a third of its resident memory, or
// none for the processes refused, that notes which processes it read.
struct CountedRead
{
    // Stays in force across refreshes, unlike the list of pids read, which the helper Fill empties
    // before each one.
    QList<qint64> refused;
    QList<qint64> read;

    // The returned function holds a pointer to this object, which must outlive it, and its own
    // copy of the entries, so changes made while the list is being filled don't reach it.
    ProportionalSizes::Read Function(const QList<ProcessEntry>& entries)
    {
        return [this, entries](qint64 pid) -> std::optional<quint64> {
            // Noted before the refusal, so a reading that yields nothing is seen by the tests too.
            read.append(pid);
            if (refused.contains(pid))
                return std::nullopt;
            const auto entry = std::find_if(entries.begin(), entries.end(),
                                            [pid](const ProcessEntry& each) { return each.pid == pid; });
            // Relies on the pid being in the list: the function may only be used for the entries
            // it was made from.
            return entry->resident / 3;
        };
    }
};

// Fills entries at nowMsecs; the processes read come in read.
QList<ProcessEntry> Fill(ProportionalSizes& sizes, QList<ProcessEntry> entries, qint64 nowMsecs, CountedRead& read)
{
    // Leaves only this refresh's readings for the test to compare.
    read.read.clear();
    sizes.Fill(entries, nowMsecs, read.Function(entries));
    return entries;
}

}

class TestProportionalSizes : public QObject
{
    Q_OBJECT

private slots:
    void KeepsReadingWhileGood_data();
    void KeepsReadingWhileGood();
    void ReadsOldestFirstWithinBudget();
    void ReadsNewProcessPastBudget();
    void SpendsNoBudgetOnRefusedProcess();
    void ReadsAgainProcessThatLeftList();
    void ScanReadsAnewOnlyWhenStale_data();
    void ScanReadsAnewOnlyWhenStale();
};

void TestProportionalSizes::KeepsReadingWhileGood_data()
{
    QTest::addColumn<quint64>("residentMiB");
    QTest::addColumn<qint64>("laterMsecs");
    QTest::addColumn<bool>("readAnew");
    QTest::newRow("the next refresh") << quint64(1000) << qint64(2000) << false;
    // A reading is good for less than 10 s: at 9999 ms it is kept, at 10000 ms it is replaced.
    QTest::newRow("just under 10 s") << quint64(1000) << qint64(9999) << false;
    QTest::newRow("10 s old") << quint64(1000) << qint64(10000) << true;
    // With a negative age nothing can be said about how old the reading is, so it isn't kept.
    QTest::newRow("the clock gone back") << quint64(1000) << qint64(-1) << true;
    // A hundredth of 1000 MiB is 10 MiB, and the bound itself is still good: 1010 and 990 keep the
    // reading, 1011 and 989 don't.
    QTest::newRow("resident up by a hundredth") << quint64(1010) << qint64(2000) << false;
    QTest::newRow("resident up by more") << quint64(1011) << qint64(2000) << true;
    QTest::newRow("resident down by a hundredth") << quint64(990) << qint64(2000) << false;
    QTest::newRow("resident down by more") << quint64(989) << qint64(2000) << true;
}

// Read first with 1000 MiB resident, so a PSS of 1000/3 MiB.
void TestProportionalSizes::KeepsReadingWhileGood()
{
    QFETCH(quint64, residentMiB);
    QFETCH(qint64, laterMsecs);
    QFETCH(bool, readAnew);
    ProportionalSizes sizes;
    CountedRead read;
    const QList<ProcessEntry> first = Fill(sizes, {Entry(42, 1000)}, ReadAt, read);
    QCOMPARE(read.read, QList<qint64>{42});
    QCOMPARE(first.first().proportional, std::optional<quint64>(1000 * MiB / 3));
    const QList<ProcessEntry> later = Fill(sizes, {Entry(42, residentMiB)}, ReadAt + laterMsecs, read);
    QCOMPARE(read.read, readAnew ? QList<qint64>{42} : QList<qint64>{});
    // A reading that is kept is shown as it was, not scaled to the new resident size: at 1010 MiB
    // resident the PSS is still 1000/3 MiB.
    QCOMPARE(later.first().proportional, std::optional<quint64>((readAnew ? residentMiB : 1000) * MiB / 3));
}

// Three processes of 600 MiB listed one refresh after the other, so read
// at three moments; then all have grown: a refresh's 1 GiB reads the two
// oldest, and the youngest shows its last PSS.
void TestProportionalSizes::ReadsOldestFirstWithinBudget()
{
    ProportionalSizes sizes;
    CountedRead read;
    Fill(sizes, {Entry(1, 600)}, ReadAt, read);
    Fill(sizes, {Entry(1, 600), Entry(2, 600)}, ReadAt + 2000, read);
    // The youngest reading is listed first, so the order of the list and the order of age differ.
    // Processes 1 and 2 are unchanged and only 4 s and 2 s old, which leaves 3 as the one to read.
    Fill(sizes, {Entry(3, 600), Entry(1, 600), Entry(2, 600)}, ReadAt + 4000, read);
    QCOMPARE(read.read, QList<qint64>{3});
    // Growing from 600 to 700 MiB makes each reading stale. The two that are read come to 1400
    // MiB, so the second is expected even though it doesn't fit whole into the 1024 MiB.
    const QList<ProcessEntry> grown = Fill(sizes, {Entry(3, 700), Entry(2, 700), Entry(1, 700)}, ReadAt + 6000, read);
    QCOMPARE(read.read, (QList<qint64>{1, 2}));
    QCOMPARE(grown[0].proportional, std::optional<quint64>(600 * MiB / 3));
    QCOMPARE(grown[1].proportional, std::optional<quint64>(700 * MiB / 3));
    QCOMPARE(grown[2].proportional, std::optional<quint64>(700 * MiB / 3));
    // Processes 1 and 2 were read 2 s ago at this size and are good, so the budget goes to the one
    // left waiting.
    Fill(sizes, {Entry(3, 700), Entry(2, 700), Entry(1, 700)}, ReadAt + 8000, read);
    QCOMPARE(read.read, QList<qint64>{3});
}

// A process of 3 GiB spends three refreshes' budget: the next refresh
// reads no stale PSS, but a process new to the list all the same.
void TestProportionalSizes::ReadsNewProcessPastBudget()
{
    ProportionalSizes sizes;
    CountedRead read;
    Fill(sizes, {Entry(1, 3072)}, ReadAt, read);
    // 128 MiB more is past a hundredth of 3072, which is about 31 MiB, so process 1 is stale by
    // its growth and yet must wait.
    const QList<ProcessEntry> next = Fill(sizes, {Entry(1, 3200), Entry(2, 100)}, ReadAt + 2000, read);
    QCOMPARE(read.read, QList<qint64>{2});
    // While it waits, the process shows its earlier PSS of 1024 MiB and not an empty figure.
    QCOMPARE(next[0].proportional, std::optional<quint64>(3072 * MiB / 3));
    QCOMPARE(next[1].proportional, std::optional<quint64>(100 * MiB / 3));
    Fill(sizes, {Entry(1, 3200), Entry(2, 100)}, ReadAt + 4000, read);
    QCOMPARE(read.read, QList<qint64>{});
    // The 3072 MiB took up the budget of the first refresh and of the two after it. This is the
    // fourth, and the reading is just 6 s old, so it is the growth that has it read now.
    Fill(sizes, {Entry(1, 3200), Entry(2, 100)}, ReadAt + 6000, read);
    QCOMPARE(read.read, QList<qint64>{1});
}

// Another user's process refuses its PSS at once, without a walk over its
// pages: it is asked again each refresh and leaves the budget whole.
void TestProportionalSizes::SpendsNoBudgetOnRefusedProcess()
{
    ProportionalSizes sizes;
    CountedRead read;
    read.refused = {7};
    // Were the 5000 MiB of process 7 charged, they would use up nearly five refreshes' budget, and
    // the growth of process 1 could not be read 2 s later.
    Fill(sizes, {Entry(7, 5000), Entry(1, 800)}, ReadAt, read);
    const QList<ProcessEntry> next = Fill(sizes, {Entry(7, 5000), Entry(1, 900)}, ReadAt + 2000, read);
    QCOMPARE(read.read, (QList<qint64>{7, 1}));
    QCOMPARE(next[0].proportional, std::nullopt);
    QCOMPARE(next[1].proportional, std::optional<quint64>(900 * MiB / 3));
}

void TestProportionalSizes::ReadsAgainProcessThatLeftList()
{
    ProportionalSizes sizes;
    CountedRead read;
    Fill(sizes, {Entry(1, 100), Entry(2, 100)}, ReadAt, read);
    // Process 1 is missing from this list, and its reading is dropped with it.
    Fill(sizes, {Entry(2, 100)}, ReadAt + 2000, read);
    QCOMPARE(read.read, QList<qint64>{});
    Fill(sizes, {Entry(1, 100), Entry(2, 100)}, ReadAt + 4000, read);
    // At 4 s and with the same size the old reading would still be good. It is not used, because a
    // pid that was gone may by now belong to another process.
    QCOMPARE(read.read, QList<qint64>{1});
}

// A copy of one fixture process whose files change between two scans.
void TestProportionalSizes::ScanReadsAnewOnlyWhenStale_data()
{
    QTest::addColumn<QByteArray>("statmAfter");
    QTest::addColumn<qint64>("laterMsecs");
    QTest::addColumn<quint64>("proportionalKiB");
    // The second field is the resident size in pages, the same 50000 as in the fixture, so in this
    // row and the next only the time decides.
    QTest::newRow("unchanged, 2 s later: remembered")
        << QByteArray("150000 50000 12500 5 0 25000 0\n") << qint64(2000) << quint64(150000);
    QTest::newRow("unchanged, 10 s later: read anew")
        << QByteArray("150000 50000 12500 5 0 25000 0\n") << qint64(10000) << quint64(99000);
    // From 50000 to 52000 pages is 4 %, past the hundredth that a reading tolerates.
    QTest::newRow("resident grown, 2 s later: read anew")
        << QByteArray("150000 52000 12500 5 0 25000 0\n") << qint64(2000) << quint64(99000);
}

void TestProportionalSizes::ScanReadsAnewOnlyWhenStale()
{
    QFETCH(QByteArray, statmAfter);
    QFETCH(qint64, laterMsecs);
    QFETCH(quint64, proportionalKiB);
    // The files are changed below, so the test works on a copy that is removed with the directory
    // at the end.
    QTemporaryDir root;
    const QString process = root.path() + QStringLiteral("/1388");
    QVERIFY(QDir().mkpath(process));
    for (const char* name : {"statm", "comm", "status", "smaps_rollup", "cmdline"}) {
        const QString file = QString::fromLatin1(name);
        QVERIFY(QFile::copy(DetailsFixture(QStringLiteral("proc/1388/") + file), process + QLatin1Char('/') + file));
    }
    DetailsSources sources;
    sources.procRoot = root.path();
    ProportionalSizes sizes;
    const QList<ProcessEntry> first = ScanTopProcesses(sources, 15, sizes, ReadAt);
    QCOMPARE(first.size(), 1);
    QCOMPARE(first.first().proportional, std::optional<quint64>(150000 * 1024));

    QByteArray rollup = DetailsFixtureText(QStringLiteral("proc/1388/smaps_rollup"));
    // The search text must match the fixture down to its spaces. A replace that finds nothing
    // changes nothing and reports nothing, hence the check that follows.
    rollup.replace("Pss:              150000 kB", "Pss:               99000 kB");
    QVERIFY(rollup.contains("99000"));
    // The PSS file changes in each row, so 150000 kB in the second scan can only be the remembered
    // reading, and 99000 kB only a new one.
    WriteFile(process + QStringLiteral("/smaps_rollup"), rollup);
    WriteFile(process + QStringLiteral("/statm"), statmAfter);
    // Takes the same sizes object as the first scan; a new one would have nothing remembered and
    // would read in each row.
    const QList<ProcessEntry> second = ScanTopProcesses(sources, 15, sizes, ReadAt + laterMsecs);
    QCOMPARE(second.size(), 1);
    QCOMPARE(second.first().proportional, std::optional<quint64>(proportionalKiB * 1024));
}

QTEST_APPLESS_MAIN(TestProportionalSizes)
#include "tst_proportionalsizes.moc"
