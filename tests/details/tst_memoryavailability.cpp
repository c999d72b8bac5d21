// SPDX-License-Identifier: GPL-3.0-or-later
#include "DetailsFixtures.h"

#include "details/MemoryAvailability.h"

#include <QTest>

#include <limits>

namespace {

// The kB of meminfo count 1024 bytes, and the parser's figures are in bytes, so expected values
// are written as the file's number times this.
constexpr qint64 KiB = 1024;
constexpr qint64 Largest = std::numeric_limits<qint64>::max();

}

// One test goes through ReadMeminfo() with a file, the others hand text straight to
// ParseMeminfo(). Both return an empty optional when the figures can't be had.
class TestMemoryAvailability : public QObject
{
    Q_OBJECT

private slots:
    void ReadsMachine();
    // Qt Test calls this first, then runs Parses() once for each row it adds.
    void Parses_data();
    void Parses();
    void RefusesWithoutFigures_data();
    void RefusesWithoutFigures();
};

// Cached 17917508 + Buffers 413764 + SReclaimable 602872 - Shmem 913624.
void TestMemoryAvailability::ReadsMachine()
{
    const std::optional<MemoryAvailability> memory = ReadMeminfo(DetailsFixture(QStringLiteral("proc/meminfo")));
    QVERIFY(memory.has_value());
    QCOMPARE(memory->total, 24678064 * KiB);
    QCOMPARE(memory->available, 19695812 * KiB);
    QCOMPARE(memory->reclaimableCache, 18020520 * KiB);
    QCOMPARE(memory->swapTotal, 8388604 * KiB);
    QCOMPARE(memory->swapFree, 8126460 * KiB);
}

void TestMemoryAvailability::Parses_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<qint64>("reclaimableCache");
    QTest::addColumn<qint64>("swapTotal");
    QTest::addColumn<qint64>("swapFree");
    const QByteArray head = "MemTotal: 1000 kB\nMemAvailable: 600 kB\n";
    // The zeros are spelled qint64(0) because a row's values must have exactly the type of their
    // column; a plain 0 is an int and would stop the test.
    QTest::newRow("no swap, no cache lines") << head << 1000 * KiB << 600 * KiB << qint64(0) << qint64(0) << qint64(0);
    // 10 + 300 + 40 - 100 = 250 kB.
    QTest::newRow("cache less shared memory")
        << head + "Buffers: 10 kB\nCached: 300 kB\nShmem: 100 kB\nSReclaimable: 40 kB\n"
        << 1000 * KiB << 600 * KiB << 250 * KiB << qint64(0) << qint64(0);
    // 300 - 400 would be negative; the cache stops at zero instead.
    QTest::newRow("shared memory past the cache, as tmpfs filled holds it")
        << head + "Cached: 300 kB\nShmem: 400 kB\n"
        << 1000 * KiB << 600 * KiB << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("swap") << head + "SwapTotal: 2048 kB\nSwapFree: 1024 kB\n"
                          << 1000 * KiB << 600 * KiB << qint64(0) << 2048 * KiB << 1024 * KiB;
    // 9007199254740992 is 2^53, and times 1024 that is 2^63, one more than a qint64 holds.
    QTest::newRow("a figure past 64 bits in bytes reads as the largest")
        << QByteArray("MemTotal: 9007199254740992 kB\nMemAvailable: 600 kB\n") << Largest << 600 * KiB << qint64(0)
        << qint64(0) << qint64(0);
    // Each line alone still fits, at 2^63 - 1024 bytes; only adding them overflows, so the sum
    // needs its own limit.
    QTest::newRow("cache lines whose sum passes 64 bits")
        << head + "Cached: 9007199254740991 kB\nBuffers: 9007199254740991 kB\n"
        << 1000 * KiB << 600 * KiB << Largest << qint64(0) << qint64(0);
    QTest::newRow("a malformed swap line reads as no swap")
        << head + "SwapTotal: lots kB\n"
        << 1000 * KiB << 600 * KiB << qint64(0) << qint64(0) << qint64(0);
}

void TestMemoryAvailability::Parses()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, total);
    QFETCH(qint64, available);
    QFETCH(qint64, reclaimableCache);
    QFETCH(qint64, swapTotal);
    QFETCH(qint64, swapFree);
    const std::optional<MemoryAvailability> memory = ParseMeminfo(text);
    // QVERIFY returns from the test on failure, so an empty optional is never dereferenced below.
    QVERIFY(memory.has_value());
    QCOMPARE(memory->total, total);
    QCOMPARE(memory->available, available);
    QCOMPARE(memory->reclaimableCache, reclaimableCache);
    QCOMPARE(memory->swapTotal, swapTotal);
    QCOMPARE(memory->swapFree, swapFree);
}

void TestMemoryAvailability::RefusesWithoutFigures_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    // MemFree is not taken in place of the absent figure.
    QTest::newRow("no MemAvailable, as before 3.14") << QByteArray("MemTotal: 1000 kB\nMemFree: 600 kB\n");
    QTest::newRow("no MemTotal") << QByteArray("MemAvailable: 600 kB\n");
    QTest::newRow("a negative total") << QByteArray("MemTotal: -1000 kB\nMemAvailable: 600 kB\n");
    // Unlike 2^53 kB in Parses_data(), this number doesn't fit 64 bits even before it is scaled,
    // and it is refused rather than limited.
    QTest::newRow("a total past 64 bits") << QByteArray("MemTotal: 99999999999999999999 kB\nMemAvailable: 600 kB\n");
    QTest::newRow("the key inside another line") << QByteArray("XMemTotal: 1000 kB\nMemAvailable: 600 kB\n");
}

void TestMemoryAvailability::RefusesWithoutFigures()
{
    QFETCH(QByteArray, text);
    QVERIFY(!ParseMeminfo(text).has_value());
}

QTEST_APPLESS_MAIN(TestMemoryAvailability)
#include "tst_memoryavailability.moc"
