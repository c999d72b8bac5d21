// SPDX-License-Identifier: GPL-3.0-or-later
#include "DetailsFixtures.h"

#include "details/DetailsReader.h"

#include <QTest>

#include <chrono>

class TestDetailsReader : public QObject
{
    Q_OBJECT

private slots:
    void ReadsEverything();
    void LeavesOutWhatKernelLacks();
};

void TestDetailsReader::ReadsEverything()
{
    DetailsSources sources;
    sources.procRoot = DetailsFixture(QStringLiteral("proc"));
    const QString session = DetailsFixture(QStringLiteral("cgroup/user.slice/user-1000.slice/user@1000.service/memory.pressure"));
    const qint64 before =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const DetailsSnapshot snapshot = ReadDetails(sources, session);
    QVERIFY(snapshot.memory.has_value());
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

QTEST_APPLESS_MAIN(TestDetailsReader)
#include "tst_detailsreader.moc"
