// SPDX-License-Identifier: GPL-3.0-or-later
#include "DetailsFixtures.h"

#include "details/ProcessScan.h"

#include <QTest>

#include <algorithm>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

// Checks the scan that lists processes by resident memory, mostly on a fake proc root and once on
// the running machine. FixtureSources points ScanTopProcesses at the fake root, and Pids and Find
// reduce the resulting list to an order of pids or to one entry. Figures that could not be read
// are expected as empty optionals, apart from a figure of 0, and a process that lacks them keeps
// its place in the list.
constexpr quint64 KiB = 1024;
constexpr quint64 MiB = 1024 * KiB;

// statm counts in pages, and their size depends on the machine, so the expected bytes are worked
// out at run time. With pages of 4 KiB, 50000 pages are 204800000 bytes.
quint64 PageSize()
{
    return quint64(::sysconf(_SC_PAGESIZE));
}

// Only the proc root is replaced; the other sources keep their defaults.
DetailsSources FixtureSources()
{
    DetailsSources sources;
    sources.procRoot = DetailsFixture(QStringLiteral("proc"));
    return sources;
}

QList<qint64> Pids(const QList<ProcessEntry>& processes)
{
    QList<qint64> pids;
    for (const ProcessEntry& each : processes)
        pids.append(each.pid);
    return pids;
}

// The pointer leads into the caller's list, so that list must stay alive and unchanged while the
// entry is used. A pid that isn't listed gives nullptr.
const ProcessEntry* Find(const QList<ProcessEntry>& processes, qint64 pid)
{
    const auto found =
        std::find_if(processes.begin(), processes.end(), [pid](const ProcessEntry& each) { return each.pid == pid; });
    return found == processes.end() ? nullptr : &*found;
}

}

// Lets the optional figures be columns of the test data.
Q_DECLARE_METATYPE(std::optional<quint64>)

// The fake proc root holds, by resident pages (statm's second field):
//   1600 "gone"      90000 pages, only statm: ended after the listing
//   1900 tracker     80000, no status: ended after its name was read
//   1388 WebKit      50000, comm cut to "WebKitWebProces"
//   1402 Firefox     45000, comm "Isolated Web Co", set by the program
//   1201 Xorg        30000
//   1500 pipewire    20000, smaps_rollup unreadable
//   1800 evolution   10000, status and smaps_rollup malformed
//   1700 garbled     statm malformed
//   2    kthreadd    0, a kernel thread
class TestProcessScan : public QObject
{
    Q_OBJECT

private slots:
    void RanksByResidentMemory_data();
    void RanksByResidentMemory();
    void ReadsEachProcess_data();
    void ReadsEachProcess();
    void SkipsPssWhenTold();
    void ReadsNothingFromMissingRoot();
    void FindsOwnLargeProcess();
};

void TestProcessScan::RanksByResidentMemory_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<qint64>>("pids");
    // Fifteen is more than the root can give: 1600, 1900 and 1700 drop out for want of a name or a
    // readable statm, while the kernel thread stays with its 0 pages.
    QTest::newRow("all") << 15 << QList<qint64>{1388, 1402, 1201, 1500, 1800, 2};
    // 1600 and 1900 have the most pages but take up no place in the result, so the scan has to
    // look at five ranked processes to return three.
    QTest::newRow("three, past the two that ended") << 3 << QList<qint64>{1388, 1402, 1201};
    QTest::newRow("one, the ended ones first in the ranking") << 1 << QList<qint64>{1388};
    // Here the first two in the ranking are just the two that ended. A scan that cut the ranking
    // to two before reading names would return nothing.
    QTest::newRow("two, the second ended one at the first count's end") << 2 << QList<qint64>{1388, 1402};
    QTest::newRow("none") << 0 << QList<qint64>{};
}

void TestProcessScan::RanksByResidentMemory()
{
    QFETCH(int, count);
    QFETCH(QList<qint64>, pids);
    QCOMPARE(Pids(ScanTopProcesses(FixtureSources(), count)), pids);
}

void TestProcessScan::ReadsEachProcess_data()
{
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint64>("residentPages");
    QTest::addColumn<std::optional<quint64>>("proportional");
    QTest::addColumn<std::optional<quint64>>("swap");
    const std::optional<quint64> missing;
    // The kernel keeps 15 characters of a name in comm, and "WebKitWebProcess" has 16.
    QTest::newRow("a name cut short, completed from the command line")
        << qint64(1388) << "WebKitWebProcess" << quint64(50000) << std::optional<quint64>(150000 * KiB)
        << std::optional<quint64>(2048 * KiB);
    // This name has 15 characters as well, so its length alone doesn't show whether it was cut; it
    // must stay as it is when the command line doesn't continue it.
    QTest::newRow("a long name the program chose, not its file's")
        << qint64(1402) << "Isolated Web Co" << quint64(45000) << std::optional<quint64>(120000 * KiB)
        << std::optional<quint64>(0);
    QTest::newRow("a short name") << qint64(1201) << "Xorg" << quint64(30000) << std::optional<quint64>(90000 * KiB)
                                  << std::optional<quint64>(512 * KiB);
    QTest::newRow("unreadable smaps_rollup")
        << qint64(1500) << "pipewire" << quint64(20000) << missing << std::optional<quint64>(0);
    // The resident size comes from statm, so the entry is still listed when the two other files
    // can't be used.
    QTest::newRow("malformed status and smaps_rollup")
        << qint64(1800) << "evolution" << quint64(10000) << missing << missing;
    QTest::newRow("a kernel thread") << qint64(2) << "kthreadd" << quint64(0) << missing << missing;
}

void TestProcessScan::ReadsEachProcess()
{
    QFETCH(qint64, pid);
    QFETCH(QString, name);
    QFETCH(quint64, residentPages);
    QFETCH(std::optional<quint64>, proportional);
    QFETCH(std::optional<quint64>, swap);
    const QList<ProcessEntry> processes = ScanTopProcesses(FixtureSources());
    const ProcessEntry* entry = Find(processes, pid);
    QVERIFY(entry);
    QCOMPARE(entry->name, name);
    QCOMPARE(entry->resident, residentPages * PageSize());
    QCOMPARE(entry->proportional, proportional);
    QCOMPARE(entry->swap, swap);
}

void TestProcessScan::SkipsPssWhenTold()
{
    const QList<ProcessEntry> processes = ScanTopProcesses(FixtureSources(), 15, PssReading::Skip);
    // Also makes sure that the list isn't empty, since none_of below holds for an empty one.
    QCOMPARE(Pids(processes), (QList<qint64>{1388, 1402, 1201, 1500, 1800, 2}));
    QVERIFY(std::none_of(processes.begin(), processes.end(),
                         [](const ProcessEntry& each) { return each.proportional.has_value(); }));
    // Swap doesn't depend on the PSS reading and must still be filled in when that is skipped.
    QCOMPARE(processes.first().swap, std::optional<quint64>(2048 * KiB));
}

void TestProcessScan::ReadsNothingFromMissingRoot()
{
    DetailsSources sources;
    sources.procRoot = DetailsFixture(QStringLiteral("no-such-proc"));
    QVERIFY(ScanTopProcesses(sources).isEmpty());
}

// The test's own process, holding 512 MiB it has written to, is among the
// top 15 of the real machine with its PSS, which the user may read of
// their own process.
void TestProcessScan::FindsOwnLargeProcess()
{
    constexpr quint64 Held = 512 * MiB;
    const std::unique_ptr<char[]> memory(new char[Held]);
    // Memory fresh from new has mostly no pages behind it until it is written, and would not count
    // as resident.
    std::memset(memory.get(), 0x5a, Held);
    // Keeps the compiler from leaving out memory that nothing reads.
    asm volatile("" : : "r"(memory.get()) : "memory");
    const QList<ProcessEntry> processes = ScanTopProcesses(DetailsSources());
    // Needs a machine with at least 15 processes to list; the count left out in the call is
    // expected to be 15.
    QCOMPARE(processes.size(), 15);
    const ProcessEntry* own = Find(processes, qint64(::getpid()));
    QVERIFY(own);
    // The name has exactly 15 characters, so comm holds it whole. It is the name of the test's
    // executable, and renaming that breaks this line.
    QCOMPARE(own->name, QStringLiteral("tst_processscan"));
    QCOMPARE_GE(own->resident, Held);
    QVERIFY(own->proportional.has_value());
    // PSS shares out a page among the processes that map it. The held pages are private, so they
    // count in full, and the rest of the process only adds to them.
    QCOMPARE_GE(*own->proportional, Held);
    QVERIFY(own->swap.has_value());
    // Strictly greater is the right order for is_sorted: two neighbours of equal size pass in
    // either order.
    QVERIFY(std::is_sorted(processes.begin(), processes.end(), [](const ProcessEntry& left, const ProcessEntry& right) {
        return left.resident > right.resident;
    }));
}

QTEST_APPLESS_MAIN(TestProcessScan)
#include "tst_processscan.moc"
