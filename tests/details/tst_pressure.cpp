// SPDX-License-Identifier: GPL-3.0-or-later
#include "DetailsFixtures.h"

#include "details/PressureFigures.h"
#include "details/PressureVerdict.h"

#include <QTest>

// Checks how pressure files are parsed and which verdict their figures lead to. ParsePressure gets
// the text of fixture files, ReadPressure gets a path, and JudgePressure gets figures built in the
// test itself. Where a slot has a partner ending in _data, QTest runs it once for each row of that
// table, and QFETCH takes the row's values by column name, so names and types must agree on both
// sides. The verdict is one of these columns and therefore has to be known to the meta-type
// system.
Q_DECLARE_METATYPE(PressureVerdict)

class TestPressure : public QObject
{
    Q_OBJECT

private slots:
    void ParsesFiles_data();
    void ParsesFiles();
    void RefusesMalformedFiles_data();
    void RefusesMalformedFiles();
    void ReadsNothingWithoutFile();
    void Judges_data();
    void Judges();
};

void TestPressure::ParsesFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("someAvg10");
    QTest::addColumn<double>("someAvg60");
    QTest::addColumn<double>("someAvg300");
    QTest::addColumn<bool>("hasFull");
    QTest::addColumn<double>("fullAvg10");
    QTest::addColumn<double>("fullAvg300");
    QTest::newRow("some and full") << "pressure/some-and-full.txt" << 12.5 << 4.2 << 1.05 << true << 3.1 << 0.25;
    // The two zeros after false only fill the columns; ParsesFiles doesn't compare them.
    QTest::newRow("some only, as an old kernel's")
        << "pressure/some-only.txt" << 0.0 << 0.0 << 0.0 << false << 0.0 << 0.0;
    QTest::newRow("a user session's cgroup") << "cgroup/user.slice/user-1000.slice/user@1000.service/memory.pressure"
                                             << 0.41 << 0.12 << 0.03 << true << 0.2 << 0.01;
}

void TestPressure::ParsesFiles()
{
    QFETCH(QString, file);
    QFETCH(double, someAvg10);
    QFETCH(double, someAvg60);
    QFETCH(double, someAvg300);
    QFETCH(bool, hasFull);
    QFETCH(double, fullAvg10);
    QFETCH(double, fullAvg300);
    const std::optional<PressureFigures> figures = ParsePressure(DetailsFixtureText(file));
    // A failed check returns from the function, so the figures are dereferenced below only when
    // there are some.
    QVERIFY(figures.has_value());
    // QCOMPARE takes two doubles as equal within a tiny relative error, so parsed decimals need
    // not match to the last bit.
    QCOMPARE(figures->some.avg10, someAvg10);
    QCOMPARE(figures->some.avg60, someAvg60);
    QCOMPARE(figures->some.avg300, someAvg300);
    QCOMPARE(figures->full.has_value(), hasFull);
    if (hasFull) {
        QCOMPARE(figures->full->avg10, fullAvg10);
        QCOMPARE(figures->full->avg300, fullAvg300);
    }
}

void TestPressure::RefusesMalformedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("a figure that is no number") << "pressure/malformed.txt";
    QTest::newRow("no some line") << "pressure/no-some.txt";
    QTest::newRow("a line cut short") << "pressure/cut-short.txt";
    QTest::newRow("a share past 100 %") << "pressure/past-hundred.txt";
    QTest::newRow("an empty file, as psi=0 reads") << "pressure/empty.txt";
}

void TestPressure::RefusesMalformedFiles()
{
    QFETCH(QString, file);
    // A mistyped fixture name could otherwise pass for a refusal, since no text came from it.
    QVERIFY(QFile::exists(DetailsFixture(file)));
    QVERIFY(!ParsePressure(DetailsFixtureText(file)).has_value());
}

void TestPressure::ReadsNothingWithoutFile()
{
    // The file that exists is read first, so a ReadPressure that gave nothing for every path would
    // fail here.
    QVERIFY(ReadPressure(DetailsFixture(QStringLiteral("proc/pressure/memory"))).has_value());
    QVERIFY(!ReadPressure(DetailsFixture(QStringLiteral("proc-old-kernel/pressure/memory"))).has_value());
}

void TestPressure::Judges_data()
{
    QTest::addColumn<double>("someAvg10");
    QTest::addColumn<std::optional<double>>("fullAvg10");
    QTest::addColumn<PressureVerdict>("verdict");
    // Stands for a file without a full line, which is not the same as a full share of 0.
    const std::optional<double> noFull;
    QTest::newRow("idle") << 0.0 << std::optional<double>(0.0) << PressureVerdict::None;
    // The bound belongs to the higher verdict: 9.99 is still None and 10.0 is already Some. The
    // full share has the same bound for Heavy.
    QTest::newRow("some just below 10 %") << 9.99 << std::optional<double>(0.0) << PressureVerdict::None;
    QTest::newRow("some at 10 %") << 10.0 << std::optional<double>(0.0) << PressureVerdict::Some;
    QTest::newRow("some past 10 %, full below") << 55.0 << std::optional<double>(9.99) << PressureVerdict::Some;
    QTest::newRow("full at 10 %") << 30.0 << std::optional<double>(10.0) << PressureVerdict::Heavy;
    QTest::newRow("full past 10 %") << 90.0 << std::optional<double>(70.0) << PressureVerdict::Heavy;
    QTest::newRow("no full line, some below") << 9.99 << noFull << PressureVerdict::None;
    QTest::newRow("no full line, some at 10 %") << 10.0 << noFull << PressureVerdict::Some;
    // Without a full line even the highest some share stays at Some, as Heavy takes a full share
    // of 10 or more.
    QTest::newRow("no full line, some at 100 %") << 100.0 << noFull << PressureVerdict::Some;
}

void TestPressure::Judges()
{
    QFETCH(double, someAvg10);
    QFETCH(std::optional<double>, fullAvg10);
    QFETCH(PressureVerdict, verdict);
    PressureFigures figures;
    figures.some.avg10 = someAvg10;
    // The longer spans say the opposite of the last 10 s, which alone count.
    figures.some.avg60 = someAvg10 >= 10 ? 0 : 100;
    // The second figure contradicts the first here too: a full share of 9.99 comes with 100, and
    // one of 70 comes with 0. Judging by the second would make the row with 55 and 9.99 Heavy
    // instead of Some.
    if (fullAvg10)
        figures.full = PressureLine{*fullAvg10, *fullAvg10 >= 10 ? 0 : 100.0, 0};
    QCOMPARE(JudgePressure(figures), verdict);
}

QTEST_APPLESS_MAIN(TestPressure)
#include "tst_pressure.moc"
