// SPDX-License-Identifier: GPL-3.0-or-later
#include "DetailsFixtures.h"

#include "details/ProcessScan.h"
#include "details/ProportionalSizes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

constexpr quint64 MiB = 1024 * 1024;
constexpr qint64 ReadAt = 1000000;

void WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

}

Q_DECLARE_METATYPE(std::optional<quint64>)

class TestProportionalSizes : public QObject
{
    Q_OBJECT

private slots:
    void KeepsReadingWhileGood_data();
    void KeepsReadingWhileGood();
    void ForgetsProcessesLeftOut();
    void ScanReadsAnewOnlyWhenStale_data();
    void ScanReadsAnewOnlyWhenStale();
};

void TestProportionalSizes::KeepsReadingWhileGood_data()
{
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<quint64>("resident");
    QTest::addColumn<qint64>("laterMsecs");
    QTest::addColumn<std::optional<quint64>>("proportional");
    const std::optional<quint64> kept = 300 * MiB;
    const std::optional<quint64> stale;
    QTest::newRow("the next refresh") << qint64(42) << 1000 * MiB << qint64(2000) << kept;
    QTest::newRow("just under 10 s") << qint64(42) << 1000 * MiB << qint64(9999) << kept;
    QTest::newRow("10 s old") << qint64(42) << 1000 * MiB << qint64(10000) << stale;
    QTest::newRow("the clock gone back") << qint64(42) << 1000 * MiB << qint64(-1) << stale;
    QTest::newRow("resident up by a hundredth") << qint64(42) << 1010 * MiB << qint64(2000) << kept;
    QTest::newRow("resident up by more") << qint64(42) << 1011 * MiB << qint64(2000) << stale;
    QTest::newRow("resident down by a hundredth") << qint64(42) << 990 * MiB << qint64(2000) << kept;
    QTest::newRow("resident down by more") << qint64(42) << 989 * MiB << qint64(2000) << stale;
    QTest::newRow("another process") << qint64(43) << 1000 * MiB << qint64(2000) << stale;
}

void TestProportionalSizes::KeepsReadingWhileGood()
{
    QFETCH(qint64, pid);
    QFETCH(quint64, resident);
    QFETCH(qint64, laterMsecs);
    QFETCH(std::optional<quint64>, proportional);
    ProportionalSizes sizes;
    sizes.Remember(42, 1000 * MiB, 300 * MiB, ReadAt);
    QCOMPARE(sizes.Lookup(pid, resident, ReadAt + laterMsecs), proportional);
}

void TestProportionalSizes::ForgetsProcessesLeftOut()
{
    ProportionalSizes sizes;
    sizes.Remember(1, 10 * MiB, 5 * MiB, ReadAt);
    sizes.Remember(2, 20 * MiB, 6 * MiB, ReadAt);
    sizes.Remember(2, 30 * MiB, 7 * MiB, ReadAt);
    sizes.KeepOnly({2, 3});
    QCOMPARE(sizes.Lookup(1, 10 * MiB, ReadAt), std::nullopt);
    QCOMPARE(sizes.Lookup(2, 30 * MiB, ReadAt), std::optional<quint64>(7 * MiB));
}

// A copy of one fixture process whose files change between two scans.
void TestProportionalSizes::ScanReadsAnewOnlyWhenStale_data()
{
    QTest::addColumn<QByteArray>("statmAfter");
    QTest::addColumn<qint64>("laterMsecs");
    QTest::addColumn<quint64>("proportionalKiB");
    QTest::newRow("unchanged, 2 s later: remembered") << QByteArray("150000 50000 12500 5 0 25000 0\n") << qint64(2000)
                                                      << quint64(150000);
    QTest::newRow("unchanged, 10 s later: read anew") << QByteArray("150000 50000 12500 5 0 25000 0\n")
                                                      << qint64(10000) << quint64(99000);
    QTest::newRow("resident grown, 2 s later: read anew") << QByteArray("150000 52000 12500 5 0 25000 0\n")
                                                          << qint64(2000) << quint64(99000);
}

void TestProportionalSizes::ScanReadsAnewOnlyWhenStale()
{
    QFETCH(QByteArray, statmAfter);
    QFETCH(qint64, laterMsecs);
    QFETCH(quint64, proportionalKiB);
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
    rollup.replace("Pss:              150000 kB", "Pss:               99000 kB");
    QVERIFY(rollup.contains("99000"));
    WriteFile(process + QStringLiteral("/smaps_rollup"), rollup);
    WriteFile(process + QStringLiteral("/statm"), statmAfter);
    const QList<ProcessEntry> second = ScanTopProcesses(sources, 15, sizes, ReadAt + laterMsecs);
    QCOMPARE(second.size(), 1);
    QCOMPARE(second.first().proportional, std::optional<quint64>(proportionalKiB * 1024));
}

QTEST_APPLESS_MAIN(TestProportionalSizes)
#include "tst_proportionalsizes.moc"
