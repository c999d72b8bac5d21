// SPDX-License-Identifier: GPL-3.0-or-later
// The freeing tool run for real in a booted kernel with cgroup v2 and a
// systemd desktop's delegated tree (guest/tarnwell-cases.sh), one boot for
// every case; here the checks of what the guest reported.

#include "GuestRun.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Signed, like the figures below, so a reading that fell gives a negative difference instead of
// wrapping round.
constexpr qlonglong kMiB = 1024 * 1024;
// What freed may differ by from the guest's readings and the cache that
// left: the probe reads before the tool starts and after it ends.
constexpr qlonglong kReadingSlack = 16 * kMiB;

using Report = QMap<QString, QString>;

// A missing key or a text that is no whole number reads as 0, the same as a real zero. Where 0
// would pass a check, the caller has to make sure first that the figure is there.
qlonglong Figure(const Report& report, const char* key)
{
    return report.value(QLatin1String(key)).toLongLong();
}

// Joins the two readings of one name: "MemFree" gives MemFree_after minus MemFree_before, negative
// when the figure fell.
qlonglong Change(const Report& report, const char* name)
{
    return Figure(report, (QByteArray(name) + "_after").constData())
        - Figure(report, (QByteArray(name) + "_before").constData());
}

// The file cache on the cgroup's two page lists, in bytes; when is "before" or "after" and
// completes the key. The joined QByteArray lives to the end of the expression, long enough for
// Figure to use its pointer.
qlonglong Lists(const Report& cgroup, const char* when)
{
    return Figure(cgroup, (QByteArray("active_file_") + when).constData())
        + Figure(cgroup, (QByteArray("inactive_file_") + when).constData());
}

// What reclaim can drop without writing first: the file lists less the dirty pages and those being
// written. With 100 MiB on the lists, 60 MiB dirty and 10 MiB in writeback, 30 MiB are clean.
qlonglong Clean(const Report& cgroup, const char* when)
{
    return Lists(cgroup, when) - Figure(cgroup, (QByteArray("file_dirty_") + when).constData())
        - Figure(cgroup, (QByteArray("file_writeback_") + when).constData());
}

QString Mib(qlonglong bytes)
{
    return QString::number(double(bytes) / double(kMiB), 'f', 1) + QStringLiteral(" MiB");
}

}

// initTestCase boots the guest once and leaves its reports in guest_; the other slots only look
// them up by case name and word, so they don't depend on each other's order. RunFaults and
// LineFigureFaults hold the checks that several cases share, and each slot adds what is special to
// its case.
class TarnwellGuestTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bootsDesktopTree();
    void reclaimsUserCache();
    void leavesRootCache();
    void freesWhatWasWrittenOut();
    void leavesDirtyPages();
    void swapsNothingOut();
    void holdsFloorWithoutDelegation();
    void staysUnderLimits_data();
    void staysUnderLimits();

private:
    Report Of(const char* caseName, const char* word) const
    {
        return guest_.Report(QLatin1String(caseName), QLatin1String(word));
    }
    // What every run must be: a well-formed line, exit 0, no message, no
    // OOM kill, inside the deadline, MemAvailable kept at its floor. Each
    // way the run was not is one text, for the test to compare with none.
    QStringList RunFaults(const char* caseName, const char* method) const;
    // The line's figures against the guest's: freed against MemFree and the
    // per-CPU lists, cache_released against the fall of the user's cache.
    QStringList LineFigureFaults(const char* caseName) const;

    // Filled by Boot in initTestCase and only read after that.
    GuestRun guest_;
};

void TarnwellGuestTest::initTestCase()
{
    const QString resources = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/");
    // Both macros must expand to string literals, since the script's path is joined to the first
    // at compile time. The two programs come from the Resources folder next to the test's own
    // folder.
    QVERIFY2(guest_.Boot(QStringLiteral(KESTROVA_TEST_SOURCE_DIR "/guest/tarnwell-cases.sh"),
                         {resources + QStringLiteral("tarnwell"), resources + QStringLiteral("guest_probe")},
                         QStringLiteral(KESTROVA_GUEST_WORK)),
             qPrintable(guest_.failure()));
}

void TarnwellGuestTest::bootsDesktopTree()
{
    const Report kernel = Of("guest", "kernel");
    qInfo("guest kernel %s", qPrintable(kernel.value(QStringLiteral("text"))));
    const QStringList delegated = kernel.value(QStringLiteral("delegate")).split(QLatin1Char(','));
    // Names are compared whole. A report without the list splits into one empty name and fails
    // here too.
    QVERIFY(delegated.contains(QStringLiteral("memory.reclaim")));
}

// QVERIFY and QCOMPARE return without a value on failure, so they can't be used in a function that
// returns one. Collecting texts also shows every fault of a run at once, not just the first.
QStringList TarnwellGuestTest::RunFaults(const char* caseName, const char* method) const
{
    const Report run = Of(caseName, "run");
    const Report line = Of(caseName, "line");
    const QString text = line.value(QStringLiteral("text"));
    qInfo("%s: %s in %s s", caseName, qPrintable(text), qPrintable(run.value(QStringLiteral("seconds"))));
    // Without a run the other checks would only add a string of faults that follow from this one.
    if (run.isEmpty())
        return {QStringLiteral("no run reported")};
    QStringList faults;
    // A figure the probe left out would read as 0, a clean exit and a floor
    // kept.
    for (const char* key : {"exit", "seconds", "lowest_available", "floor"}) {
        if (!run.contains(QLatin1String(key)))
            faults << QStringLiteral("no %1 reported").arg(QLatin1String(key));
    }
    if (Figure(run, "exit") != 0)
        faults << QStringLiteral("exit status %1").arg(Figure(run, "exit"));
    const QString errors = Of(caseName, "errors").value(QStringLiteral("text"));
    if (!errors.isEmpty())
        faults << QStringLiteral("wrote: ") + errors;
    // Anchored at both ends, so text before or after the fields is a fault. Both figures may be
    // negative. "result=stopped" needs its rule and "result=nothing-to-do" its reason, while
    // "result=complete" must stand alone.
    if (!QRegularExpression(QStringLiteral("^freed=-?\\d+ cache_released=-?\\d+ method=[a-z-]+ "
                                           "result=(complete|stopped rule=[a-z-]+|nothing-to-do reason=[a-z-]+)$"))
             .match(text)
             .hasMatch())
        faults << QStringLiteral("malformed line: ") + text;
    if (line.value(QStringLiteral("method")) != QLatin1String(method))
        faults << QStringLiteral("method %1, not %2").arg(line.value(QStringLiteral("method")), QLatin1String(method));
    // Compared as text, so a count that was not reported, an empty string, is a fault; read as a
    // number it would pass for 0.
    const Report oomKills = Of(caseName, "oom_kills");
    if (oomKills.value(QStringLiteral("count")) != QLatin1String("0")
        || oomKills.value(QStringLiteral("logged")) != QLatin1String("0"))
        faults << QStringLiteral("OOM kills: %1 counted, %2 logged")
                      .arg(oomKills.value(QStringLiteral("count")), oomKills.value(QStringLiteral("logged")));
    // Written as "not below" so that a time that is no number (NaN) is a fault as well. Exactly 20
    // s is already too long.
    if (!(run.value(QStringLiteral("seconds")).toDouble() < 20))
        faults << QStringLiteral("took %1 s").arg(run.value(QStringLiteral("seconds")));
    if (Figure(run, "lowest_available") < Figure(run, "floor"))
        faults << QStringLiteral("MemAvailable fell to %1, the floor is %2")
                      .arg(Mib(Figure(run, "lowest_available")), Mib(Figure(run, "floor")));
    return faults;
}

QStringList TarnwellGuestTest::LineFigureFaults(const char* caseName) const
{
    const Report line = Of(caseName, "line");
    const Report run = Of(caseName, "run");
    const Report user = Of(caseName, "cgroup:user@1000.service");
    QStringList faults;
    const qlonglong drop = Lists(user, "before") - Lists(user, "after");
    // The allowance is 1 MiB here, much tighter than the one for free memory below, because only
    // this cgroup's own lists are compared.
    if (qAbs(Figure(line, "cache_released") - drop) > kMiB)
        faults << QStringLiteral("cache_released %1, the user's cache fell by %2")
                      .arg(Mib(Figure(line, "cache_released")), Mib(drop));
    // Freed pages can wait on the per-CPU lists, which MemFree leaves out. If MemFree rose by 90
    // MiB and those lists by 6 MiB, free memory rose by 96 MiB, and a freed figure from 80 to 112
    // MiB passes.
    const qlonglong free = Change(run, "MemFree") + Change(run, "per_cpu_free");
    if (qAbs(Figure(line, "freed") - free) > kReadingSlack)
        faults << QStringLiteral("freed %1, free memory rose by %2").arg(Mib(Figure(line, "freed")), Mib(free));
    return faults;
}

void TarnwellGuestTest::reclaimsUserCache()
{
    QCOMPARE(RunFaults("reclaim", "cgroup-reclaim"), QStringList());
    if (QTest::currentTestFailed())
        return;
    const Report line = Of("reclaim", "line");
    const Report run = Of("reclaim", "run");
    const Report user = Of("reclaim", "cgroup:user@1000.service");
    QCOMPARE(line.value(QStringLiteral("result")), QStringLiteral("complete"));
    QVERIFY2(run.value(QStringLiteral("seconds")).toDouble() <= 2, qPrintable(run.value(QStringLiteral("seconds"))));
    // The limit is a tenth of what was clean, but all that is left counts against it, dirty pages
    // too. With 200 MiB on the lists and 10 MiB of them dirty, at most 19 MiB may remain.
    QVERIFY2(
        Lists(user, "after") <= Clean(user, "before") / 10,
        qPrintable(
            QStringLiteral("%1 of the user's %2 are left").arg(Mib(Lists(user, "after")), Mib(Clean(user, "before")))));
    QCOMPARE(LineFigureFaults("reclaim"), QStringList());
    const qlonglong freed = Figure(line, "freed");
    QVERIFY2(qAbs(freed - (Lists(user, "before") - Lists(user, "after"))) <= kReadingSlack,
             qPrintable(QStringLiteral("freed %1, the user's cache fell by %2")
                            .arg(Mib(freed), Mib(Lists(user, "before") - Lists(user, "after")))));
    // MemAvailable already counts most of the cache that can be reclaimed, so dropping it need not
    // raise the figure; it just must not fall by more than the slack.
    QVERIFY2(Change(run, "MemAvailable") >= -kReadingSlack, qPrintable(Mib(Change(run, "MemAvailable"))));
}

void TarnwellGuestTest::leavesRootCache()
{
    const Report root = Of("reclaim", "cgroup:cache.service");
    // Without a real cache at the start, the comparison below would hold for two zeros. It reads
    // the run of the "reclaim" case, the same one as reclaimsUserCache.
    QVERIFY(Lists(root, "before") >= 60 * kMiB);
    // Exact, with no slack: this cgroup lies outside the user's, and not one page of its cache may
    // go.
    QCOMPARE(Lists(root, "after"), Lists(root, "before"));
    QCOMPARE(LineFigureFaults("reclaim"), QStringList());
}

// Reclaim in the user's cgroup has the kernel write out what the user wrote
// and then free it: the line says so in its figures, which match the
// kernel's.
void TarnwellGuestTest::freesWhatWasWrittenOut()
{
    QCOMPARE(RunFaults("dirty", "cgroup-reclaim"), QStringList());
    if (QTest::currentTestFailed())
        return;
    const Report user = Of("dirty", "cgroup:user@1000.service");
    QVERIFY(Figure(user, "file_dirty_before") >= 60 * kMiB);
    const qlonglong drop = Lists(user, "before") - Lists(user, "after");
    // The fall may exceed what was clean, since pages written out during the run can be freed too,
    // so there is only a lower bound.
    QVERIFY2(drop >= Clean(user, "before") * 9 / 10,
             qPrintable(QStringLiteral("%1 of %2 clean").arg(Mib(drop), Mib(Clean(user, "before")))));
    QCOMPARE(LineFigureFaults("dirty"), QStringList());
}

void TarnwellGuestTest::leavesDirtyPages()
{
    QCOMPARE(RunFaults("dirty-only", "cgroup-reclaim"), QStringList());
    if (QTest::currentTestFailed())
        return;
    const Report line = Of("dirty-only", "line");
    const Report user = Of("dirty-only", "cgroup:user@1000.service");
    QVERIFY(Figure(user, "file_dirty_before") >= 60 * kMiB);
    // Skips the first three fields, freed, cache_released and method, and keeps the rest of the
    // line, reason included.
    QCOMPARE(line.value(QStringLiteral("text")).section(QLatin1Char(' '), 3),
             QStringLiteral("result=nothing-to-do reason=little-cache"));
    // Pages already on their way to disk still count as kept. Of 100 MiB dirty before, at least 90
    // MiB must be dirty or in writeback after.
    QVERIFY2(Figure(user, "file_dirty_after") + Figure(user, "file_writeback_after")
                 >= Figure(user, "file_dirty_before") * 9 / 10,
             qPrintable(Mib(Figure(user, "file_dirty_after"))));
}

// A kernel that refuses the swappiness key reclaims anonymous memory too
// once the file lists run low, so the tool leaves their last 32 MiB.
void TarnwellGuestTest::swapsNothingOut()
{
    QCOMPARE(RunFaults("swap", "cgroup-reclaim"), QStringList());
    if (QTest::currentTestFailed())
        return;
    const Report line = Of("swap", "line");
    const Report user = Of("swap", "cgroup:user@1000.service");
    QCOMPARE(line.value(QStringLiteral("result")), QStringLiteral("complete"));
    // pswpout only counts up, so equal readings mean that no page went to swap between them.
    QCOMPARE(Figure(Of("swap", "vmstat-after"), "pswpout"), Figure(Of("swap", "vmstat-before"), "pswpout"));
    QVERIFY2(
        Lists(user, "after") <= 32 * kMiB,
        qPrintable(
            QStringLiteral("%1 of the user's %2 are left").arg(Mib(Lists(user, "after")), Mib(Clean(user, "before")))));
    QCOMPARE(LineFigureFaults("swap"), QStringList());
}

// The shared checks are the whole test: the method has to be memory-pressure, and the lowest
// MemAvailable must not be below the floor.
void TarnwellGuestTest::holdsFloorWithoutDelegation()
{
    QCOMPARE(RunFaults("pressure", "memory-pressure"), QStringList());
}

// The column value completes the guest's case name: "high" reads the case limit-high, "max" reads
// limit-max.
void TarnwellGuestTest::staysUnderLimits_data()
{
    QTest::addColumn<QString>("limit");
    QTest::newRow("memory.high on app.slice") << "high";
    QTest::newRow("memory.max on app.slice") << "max";
}

void TarnwellGuestTest::staysUnderLimits()
{
    QFETCH(QString, limit);

    // A named variable, because the pointers from constData() below are good only while it lives.
    const QByteArray caseName = "limit-" + limit.toLatin1();
    QCOMPARE(RunFaults(caseName.constData(), "memory-pressure"), QStringList());
    if (QTest::currentTestFailed())
        return;
    const Report before = Of(caseName.constData(), "events-before");
    const Report after = Of(caseName.constData(), "events-after");
    // With no second reading, each event would read 0 and could match the first.
    QVERIFY(!after.isEmpty());
    // These events are running counts, so one that rose shows that a limit was reached during the
    // run. The event's name is the failure message.
    for (const char* event : {"high", "max", "oom", "oom_kill"})
        QVERIFY2(Figure(after, event) == Figure(before, event), event);
}

QTEST_GUILESS_MAIN(TarnwellGuestTest)
#include "tst_tarnwell_guest.moc"
