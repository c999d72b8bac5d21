// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Global.h"
#include "stats/StatsMap.h"
#include "stats/StatsReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// The kernel's kB are units of 1024 bytes, so 16384000 kB becomes 16777216000. The result is -1
// when the file or the line is missing, which the caller's check for more than 0 catches.
qlonglong MemTotalBytes()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    // MultilineOption lets ^ match at the start of each line and not only at the start of the
    // whole text.
    const auto match =
        QRegularExpression(QStringLiteral("^MemTotal:\\s+(\\d+) kB"), QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(meminfo.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

}

// The whole chain the program samples through: the script runner, the
// interpreter substitute and the memory report substitute, on this machine.
class TestSampleChain : public QObject
{
    Q_OBJECT

private slots:
    void figuresAddUpToTheMachinesMemory();
};

void TestSampleChain::figuresAddUpToTheMachinesMemory()
{
    QObject parent;
    const QString report = Global::RunAppleScript(QStringLiteral("do shell script \"vm_stat\""), &parent, true);
    for (const char* key :
         {"Pages free:", "Pages speculative:", "Pages inactive:", "Pages active:", "Pages wired down:"})
        QVERIFY2(report.contains(QLatin1String(key)), key);
    // The interpreter ends its lines with carriage returns, as the platform's does.
    QVERIFY(report.contains(QLatin1Char('\r')));
    // With the check above, this shows that the line ends were converted, not just added to.
    // ReadStats is then fed text in the same form as in the program.
    QVERIFY(!report.contains(QLatin1Char('\n')));

    StatsMap stats;
    ReadStats(report, stats);
    const qlonglong free = stats.value(StatsKey::Free).toLongLong();
    const qlonglong used = stats.value(StatsKey::Used).toLongLong();
    // A missing figure reads as 0 through toLongLong, so these checks also catch a key that
    // ReadStats did not fill in.
    QVERIFY(free > 0);
    QVERIFY(stats.value(StatsKey::Active).toLongLong() > 0);
    QVERIFY(stats.value(StatsKey::Wired).toLongLong() > 0);
    // Used must be exactly these three; speculative pages are no part of it.
    QCOMPARE(used,
             stats.value(StatsKey::Inactive).toLongLong() + stats.value(StatsKey::Active).toLongLong()
                 + stats.value(StatsKey::Wired).toLongLong());

    const qlonglong total = MemTotalBytes();
    QVERIFY(total > 0);
    // The report counts whole pages, and rounding an amount down to pages of 4096 bytes loses up
    // to 4095. Four pages, 16384 bytes, are allowed for this in either direction.
    QVERIFY2(qAbs(free + used - total) <= 4 * 4096,
             qPrintable(QStringLiteral("figures %1, MemTotal %2").arg(free + used).arg(total)));
}

QTEST_GUILESS_MAIN(TestSampleChain)
#include "tst_samplechain.moc"
