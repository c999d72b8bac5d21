// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/StatsMap.h"
#include "stats/StatsReader.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>

namespace {

// Pads the label to 30 columns on the right and the count to 16 on the left, then ends with a dot.
// The count is text so that signs and numbers too long for 64 bits can be put in as well.
QString Line(const char* label, const QString& count)
{
    return QStringLiteral("%1 %2.\n").arg(QLatin1String(label), -30).arg(count, 16);
}

QString Line(const char* label, qlonglong pages)
{
    return Line(label, QString::number(pages));
}

// The report of a machine with 250,000 free, 20,000 speculative, 300,000
// inactive, 400,000 active and 75,000 wired pages; or with the count of one
// line replaced.
QString WorkedExample(const char* replacedLabel = "", const QString& replacement = QString())
{
    // Writes the replacement for the one matching label and the normal count for the others. The
    // default label is empty and matches none, so WorkedExample() without arguments is the sound
    // report.
    const auto line = [&](const char* label, qlonglong pages) {
        return qstrcmp(label, replacedLabel) == 0 ? Line(label, replacement) : Line(label, pages);
    };
    return QStringLiteral("Mach Virtual Memory Statistics: (page size of 4096 bytes)\n") + line("Pages free:", 250000)
        + line("Pages active:", 400000) + line("Pages inactive:", 300000) + line("Pages speculative:", 20000)
        + line("Pages throttled:", 0) + line("Pages wired down:", 75000) + line("Pages purgeable:", 12);
}

constexpr qlonglong Largest = std::numeric_limits<qlonglong>::max();
// The most pages whose bytes a 64-bit count still holds.
constexpr qlonglong MostPages = Largest / 4096;

}

// Tests ReadStats(), which updates a StatsMap in place, so what the map held before the call
// matters as much as the report. Three cases differ: a missing line leaves its figure as it was, a
// malformed count leaves the whole map as it was, and a sum out of range is held at the largest
// 64-bit value.
class TestStatsReader : public QObject
{
    Q_OBJECT

private slots:
    void workedExample();
    void oneLine_data();
    void oneLine();
    void missingKeyKeepsPreviousValue();
    void emptyTextKeepsEverything();
    void damagedReportsNeverCrash();
    void malformedReportKeepsEveryFigure_data();
    void malformedReportKeepsEveryFigure();
    void largestCountsSaturateTheirSums_data();
    void largestCountsSaturateTheirSums();
};

void TestStatsReader::workedExample()
{
    StatsMap stats;
    ReadStats(WorkedExample(), stats);
    // Free includes the speculative pages: (250000 + 20000) * 4096. The purgeable pages in the
    // report are added to nothing.
    QCOMPARE(stats.value(StatsKey::Free).toLongLong(), 1105920000LL);
    QCOMPARE(stats.value(StatsKey::Inactive).toLongLong(), 1228800000LL);
    QCOMPARE(stats.value(StatsKey::Active).toLongLong(), 1638400000LL);
    QCOMPARE(stats.value(StatsKey::Wired).toLongLong(), 307200000LL);
    // Inactive, active and wired together: 775000 pages of 4096 bytes.
    QCOMPARE(stats.value(StatsKey::Used).toLongLong(), 3174400000LL);
    // The byte counts are kept as 64-bit integers; 3174400000 for used would already not fit an
    // int.
    QCOMPARE(stats.value(StatsKey::Free).typeId(), QMetaType::LongLong);
}

void TestStatsReader::oneLine_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("key");
    QTest::addColumn<qlonglong>("bytes");

    // The expected values are pages times 4096 even though these short reports have no header
    // line: 10 * 4096 = 40960.
    QTest::newRow("key in capitals") << "PAGES FREE: 10." << StatsKey::Free << 40960LL;
    QTest::newRow("blanks around the count") << "Pages active:      123   ." << StatsKey::Active << 503808LL;
    QTest::newRow("tab and line break") << "Pages inactive:\t\n7." << StatsKey::Inactive << 28672LL;
    // Digits followed by letters do not count as 12: the count has to be a number as a whole.
    QTest::newRow("letters instead of a count") << "Pages wired down: 12abc." << StatsKey::Wired << 0LL;
    QTest::newRow("no count at all") << "Pages wired down:." << StatsKey::Wired << 0LL;
    QTest::newRow("no dot to the end") << "Pages active: 5" << StatsKey::Active << 20480LL;
    QTest::newRow("speculative alone counts as free") << "Pages speculative: 2." << StatsKey::Free << 8192LL;
    // A repeated line neither adds to the first nor replaces it: 4096, not 8192 or 12288.
    QTest::newRow("first occurrence wins") << "Pages free: 1.\nPages free: 2." << StatsKey::Free << 4096LL;
    // "inactive" ends in "active", so a search for the bare word would find the wrong line.
    QTest::newRow("inactive is not active") << "Pages inactive: 3." << StatsKey::Active << 0LL;
}

void TestStatsReader::oneLine()
{
    QFETCH(QString, report);
    QFETCH(QString, key);
    QFETCH(qlonglong, bytes);
    StatsMap stats;
    ReadStats(report, stats);
    // toLongLong() gives 0 both for a stored 0 and for an entry without a value, so the rows that
    // expect 0 accept either.
    QCOMPARE(stats.value(key).toLongLong(), bytes);
}

void TestStatsReader::missingKeyKeepsPreviousValue()
{
    StatsMap stats;
    ReadStats(WorkedExample(), stats);
    ReadStats(Line("Pages free:", 1) + Line("Pages active:", 2), stats);
    // The speculative line is missing this time and its 20000 pages are not carried over from the
    // first sample: free is the one page just reported.
    QCOMPARE(stats.value(StatsKey::Free).toLongLong(), 4096LL);
    QCOMPARE(stats.value(StatsKey::Active).toLongLong(), 8192LL);
    QCOMPARE(stats.value(StatsKey::Inactive).toLongLong(), 1228800000LL);
    // Used is added up anew from the fresh active figure and the kept inactive and wired ones.
    QCOMPARE(stats.value(StatsKey::Used).toLongLong(), 1228800000LL + 8192 + 307200000);

    ReadStats(Line("Pages inactive:", 3), stats);
    QCOMPARE(stats.value(StatsKey::Inactive).toLongLong(), 12288LL);
}

void TestStatsReader::emptyTextKeepsEverything()
{
    StatsMap fresh;
    ReadStats(QString(), fresh);
    // Unlike the four figures below, used is computed on every read, and without any figures it
    // comes to 0.
    QCOMPARE(fresh.value(StatsKey::Used).toLongLong(), 0LL);
    // Every figure has its entry, one that holds no value yet.
    for (const QString& key : {StatsKey::Free, StatsKey::Inactive, StatsKey::Active, StatsKey::Wired}) {
        QVERIFY2(fresh.contains(key), qPrintable(key));
        QVERIFY(!fresh.value(key).isValid());
    }

    StatsMap sampled;
    ReadStats(WorkedExample(), sampled);
    const StatsMap before = sampled;
    ReadStats(QString(), sampled);
    // An empty text is a report with every line missing, so the earlier sample stands, used
    // included.
    QCOMPARE(sampled, before);
}

void TestStatsReader::damagedReportsNeverCrash()
{
    const QString report = WorkedExample();
    // A fixed seed gives the same garbled reports on every run, so a failure can be repeated.
    QRandomGenerator random(20261218);
    // Cuts the report after every character, from the empty text to the whole. A cut inside a
    // number leaves a shorter but valid count, so only the presence of used can be expected.
    for (int cut = 0; cut <= report.size(); ++cut) {
        StatsMap stats;
        ReadStats(report.left(cut), stats);
        QVERIFY(stats.contains(StatsKey::Used));
    }
    for (int round = 0; round < 2000; ++round) {
        QString garbled = report;
        // Overwrites up to eight places, as two may coincide, with printable ASCII; the upper
        // bound 127 is itself excluded. What the figures become is left open: the read just has to
        // return.
        for (int flips = 0; flips < 8; ++flips)
            garbled[random.bounded(int(garbled.size()))] = QChar(char16_t(random.bounded(32, 127)));
        StatsMap stats;
        ReadStats(garbled, stats);
    }
    StatsMap huge;
    // The limits of the type itself, where multiplying by the page size or changing the sign would
    // overflow if done unchecked.
    ReadStats(QStringLiteral("Pages free: 9223372036854775807. Pages active: -9223372036854775808."), huge);
    QVERIFY(huge.contains(StatsKey::Used));
}

void TestStatsReader::malformedReportKeepsEveryFigure_data()
{
    QTest::addColumn<QString>("report");

    QTest::newRow("negative free count") << WorkedExample("Pages free:", QStringLiteral("-250000"));
    // Added to the 250000 free pages this would still give a plausible 249999, so the sign has to
    // be checked for each line, before the sum.
    QTest::newRow("negative speculative count") << WorkedExample("Pages speculative:", QStringLiteral("-1"));
    QTest::newRow("most negative count") << WorkedExample("Pages wired down:",
                                                          QString::number(std::numeric_limits<qlonglong>::min()));
    QTest::newRow("one page more than the bytes of 64 bits")
        << WorkedExample("Pages active:", QString::number(MostPages + 1));
    QTest::newRow("largest count of 64 bits") << WorkedExample("Pages inactive:", QString::number(Largest));
    // Too long to convert at all, which must be told apart from a line that is missing or has no
    // number.
    QTest::newRow("count past 64 bits") << WorkedExample("Pages inactive:", QStringLiteral("99999999999999999999"));
    QTest::newRow("signed count past 64 bits") << WorkedExample("Pages free:", QStringLiteral("+99999999999999999999"));
    QTest::newRow("negative count alone") << QStringLiteral("Pages wired down: -3.");
}

// Malformed, the whole report is not believed: its sound lines are not
// taken either, and the figures shown stay those of the last sample.
void TestStatsReader::malformedReportKeepsEveryFigure()
{
    QFETCH(QString, report);
    StatsMap stats;
    ReadStats(WorkedExample(), stats);
    const StatsMap before = stats;
    ReadStats(report, stats);
    QCOMPARE(stats, before);
}

// Each count here is valid by itself, so the report is accepted; only adding the figures up can
// leave the range, and then the sum stops at Largest instead of wrapping to a negative number.
void TestStatsReader::largestCountsSaturateTheirSums_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("key");
    QTest::addColumn<qlonglong>("bytes");

    const QString largest = QString::number(MostPages);
    QTest::newRow("largest count alone is exact") << Line("Pages free:", largest) << StatsKey::Free << MostPages * 4096;
    QTest::newRow("largest free and speculative counts")
        << Line("Pages free:", largest) + Line("Pages speculative:", largest) << StatsKey::Free << Largest;
    QTest::newRow("largest counts of the three used figures")
        << Line("Pages inactive:", largest) + Line("Pages active:", largest) + Line("Pages wired down:", largest)
        << StatsKey::Used << Largest;
    // MostPages * 4096 + 4096 is 2^63, one above Largest: the smallest sum that has to be held
    // back.
    QTest::newRow("used past the range by a page")
        << Line("Pages inactive:", largest) + Line("Pages active:", 1) << StatsKey::Used << Largest;
    // MostPages - 1 and 1 make exactly MostPages pages, so the sum is exact and must not be
    // replaced by the limit.
    QTest::newRow("used just inside the range")
        << Line("Pages inactive:", QString::number(MostPages - 1)) + Line("Pages active:", 1) << StatsKey::Used
        << MostPages * 4096;
}

void TestStatsReader::largestCountsSaturateTheirSums()
{
    QFETCH(QString, report);
    QFETCH(QString, key);
    QFETCH(qlonglong, bytes);
    StatsMap stats;
    ReadStats(report, stats);
    QCOMPARE(stats.value(key).toLongLong(), bytes);
}

QTEST_GUILESS_MAIN(TestStatsReader)
#include "tst_statsreader.moc"
