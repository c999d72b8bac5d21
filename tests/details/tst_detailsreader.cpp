// SPDX-License-Identifier: GPL-3.0-or-later
#include "DetailsFixtures.h"

#include "details/DetailsReader.h"

#include <QTest>

#include <chrono>

// Checks ReadDetails against a full fixture tree with known figures, against a sparse one where
// absent figures must become empty optionals rather than zeros, and against the running machine,
// where /proc itself tells what to expect. Each test reads one snapshot synchronously, so no event
// loop is needed.
class TestDetailsReader : public QObject
{
    Q_OBJECT

private slots:
    void ReadsEverything();
    void LeavesOutWhatKernelLacks();
    void ReadsRealMachine();
};

void TestDetailsReader::ReadsEverything()
{
    DetailsSources sources;
    sources.procRoot = DetailsFixture(QStringLiteral("proc"));
    const QString session =
        DetailsFixture(QStringLiteral("cgroup/user.slice/user-1000.slice/user@1000.service/memory.pressure"));
    // Taken from the steady clock before the reading and in the snapshot's unit, so the snapshot's
    // stamp can only be equal or later.
    const qint64 before =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    const DetailsSnapshot snapshot = ReadDetails(sources, session);
    QVERIFY(snapshot.memory.has_value());
    // meminfo counts in kB and the snapshot in bytes: 24678064 kB must come out as 25270337536.
    QCOMPARE(snapshot.memory->total, qint64(24678064) * 1024);
    QVERIFY(snapshot.pressure.has_value());
    QCOMPARE(snapshot.pressure->some.avg10, 12.5);
    QVERIFY(snapshot.sessionPressure.has_value());
    QCOMPARE(snapshot.sessionPressure->some.avg10, 0.41);
    QVERIFY(snapshot.swapCounters.has_value());
    QCOMPARE(snapshot.swapCounters->pagesOut, quint64(20517));
    QCOMPARE_GE(snapshot.steadyMsecs, before);
    QCOMPARE(snapshot.processes.size(), 6);
    QCOMPARE(snapshot.processes.first().name, QStringLiteral("WebKitWebProcess"));
}

void TestDetailsReader::LeavesOutWhatKernelLacks()
{
    DetailsSources sources;
    sources.procRoot = DetailsFixture(QStringLiteral("proc-old-kernel"));
    const DetailsSnapshot snapshot = ReadDetails(sources, QString());
    QVERIFY(snapshot.memory.has_value());
    QVERIFY(!snapshot.pressure.has_value());
    QVERIFY(!snapshot.sessionPressure.has_value());
    QVERIFY(!snapshot.swapCounters.has_value());
    QVERIFY(snapshot.processes.isEmpty());
}

// The machine's own files have the shapes the parsers expect: whatever the
// kernel gives is read, and only that is missing.
void TestDetailsReader::ReadsRealMachine()
{
    const DetailsSnapshot snapshot = ReadDetails(DetailsSources(), QString());
    QVERIFY(snapshot.memory.has_value());
    QCOMPARE_GT(snapshot.memory->total, 0);
    QCOMPARE_LE(snapshot.memory->available, snapshot.memory->total);
    QCOMPARE_LE(snapshot.memory->swapFree, snapshot.memory->swapTotal);
    QFile pressure(QStringLiteral("/proc/pressure/memory"));
    // Existence is not enough: the file must open and give text before a pressure reading is
    // expected.
    const bool kernelHasPressure = pressure.open(QIODevice::ReadOnly) && !pressure.readAll().isEmpty();
    QCOMPARE(snapshot.pressure.has_value(), kernelHasPressure);
    QFile vmstat(QStringLiteral("/proc/vmstat"));
    QVERIFY(vmstat.open(QIODevice::ReadOnly));
    // The newline before and the space after match the counter's whole name at the start of a
    // line, not a longer name that contains it.
    QCOMPARE(snapshot.swapCounters.has_value(), vmstat.readAll().contains("\npswpout "));
    // The comparison is exact, so the machine must have at least 15 processes running.
    QCOMPARE(snapshot.processes.size(), 15);
}

QTEST_APPLESS_MAIN(TestDetailsReader)
#include "tst_detailsreader.moc"
