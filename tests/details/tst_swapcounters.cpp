// SPDX-License-Identifier: GPL-3.0-or-later
#include "DetailsFixtures.h"

#include "details/SwapCounters.h"

#include <QTest>

#include <unistd.h>

// Checks the swap counters read from a vmstat file and the rates worked out from two readings.
// ReadVmstat gives pages swapped in and out, and SwapRate takes an earlier and a later pair with
// their times and a page size and gives bytes per second. Both return an empty optional when there
// is nothing sound to report, and the tests keep that apart from a figure of 0. The rate tests
// write their counters in place and so need no file.
class TestSwapCounters : public QObject
{
    Q_OBJECT

private slots:
    void ReadsCounters_data();
    void ReadsCounters();
    void Rates_data();
    void Rates();
    void RatesInSystemPages();
};

void TestSwapCounters::ReadsCounters_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("present");
    QTest::addColumn<quint64>("pagesIn");
    QTest::addColumn<quint64>("pagesOut");
    QTest::newRow("a machine that swapped") << "proc/vmstat" << true << quint64(1843) << quint64(20517);
    // A file without the counters and a missing file both give no value, not counters of 0. The
    // zeros in these rows aren't compared.
    QTest::newRow("a kernel without swap counters") << "proc-old-kernel/vmstat" << false << quint64(0) << quint64(0);
    QTest::newRow("no vmstat") << "proc-old-kernel/no-vmstat" << false << quint64(0) << quint64(0);
}

void TestSwapCounters::ReadsCounters()
{
    QFETCH(QString, file);
    QFETCH(bool, present);
    QFETCH(quint64, pagesIn);
    QFETCH(quint64, pagesOut);
    const std::optional<SwapCounters> counters = ReadVmstat(DetailsFixture(file));
    QCOMPARE(counters.has_value(), present);
    if (present) {
        QCOMPARE(counters->pagesIn, pagesIn);
        QCOMPARE(counters->pagesOut, pagesOut);
    }
}

void TestSwapCounters::Rates_data()
{
    QTest::addColumn<quint64>("inBefore");
    QTest::addColumn<quint64>("outBefore");
    QTest::addColumn<quint64>("inAfter");
    QTest::addColumn<quint64>("outAfter");
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("inPerSecond");
    QTest::addColumn<double>("outPerSecond");
    // Counters that stand still are a valid result: a rate of 0, not a missing one.
    QTest::newRow("still") << quint64(10) << quint64(20) << quint64(10) << quint64(20) << qint64(2000) << true << 0.0
                           << 0.0;
    // 100 pages of 4096 bytes in 2 s are 204800 bytes per second, and 50 pages are 102400.
    QTest::newRow("100 pages in, 50 out in 2 s")
        << quint64(10) << quint64(20) << quint64(110) << quint64(70) << qint64(2000) << true << 204800.0 << 102400.0;
    // One page in 0.25 s is 4096 / 0.25 = 16384. Time cut down to whole seconds would be 0 here.
    QTest::newRow("a quarter second") << quint64(0) << quint64(0) << quint64(1) << quint64(0) << qint64(250) << true
                                      << 16384.0 << 0.0;
    // There is no time to divide by, so no rate is given.
    QTest::newRow("no time between") << quint64(0) << quint64(0) << quint64(1) << quint64(1) << qint64(0) << false
                                     << 0.0 << 0.0;
    QTest::newRow("time gone back") << quint64(0) << quint64(0) << quint64(1) << quint64(1) << qint64(-10) << false
                                    << 0.0 << 0.0;
    // One counter that went back is enough to refuse both rates. The counts are unsigned, so 1 -
    // 500 would wrap round to a huge number.
    QTest::newRow("a counter gone back") << quint64(500) << quint64(0) << quint64(1) << quint64(1) << qint64(2000)
                                         << false << 0.0 << 0.0;
}

void TestSwapCounters::Rates()
{
    QFETCH(quint64, inBefore);
    QFETCH(quint64, outBefore);
    QFETCH(quint64, inAfter);
    QFETCH(quint64, outAfter);
    QFETCH(qint64, msecs);
    QFETCH(bool, present);
    QFETCH(double, inPerSecond);
    QFETCH(double, outPerSecond);
    // Only the difference of the two times matters; the start is large enough for the later time
    // to stay positive in the row that goes back.
    const qint64 start = 5000000;
    // The page size is given, so the expected bytes hold on machines with other pages too.
    const std::optional<SwapRates> rates =
        SwapRate({inBefore, outBefore}, start, {inAfter, outAfter}, start + msecs, 4096);
    QCOMPARE(rates.has_value(), present);
    if (present) {
        QCOMPARE(rates->bytesInPerSecond, inPerSecond);
        QCOMPARE(rates->bytesOutPerSecond, outPerSecond);
    }
}

void TestSwapCounters::RatesInSystemPages()
{
    // Without a page size the system's own is taken. Over exactly 1000 ms the rates are then
    // simply one and two pages in bytes.
    const std::optional<SwapRates> rates = SwapRate({0, 0}, 0, {1, 2}, 1000);
    QVERIFY(rates.has_value());
    QCOMPARE(rates->bytesInPerSecond, double(::sysconf(_SC_PAGESIZE)));
    QCOMPARE(rates->bytesOutPerSecond, 2.0 * double(::sysconf(_SC_PAGESIZE)));
}

QTEST_APPLESS_MAIN(TestSwapCounters)
#include "tst_swapcounters.moc"
