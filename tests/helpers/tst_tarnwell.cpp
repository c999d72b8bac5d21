#include "tarnwell/Arguments.h"
#include "tarnwell/Cgroups.h"
#include "tarnwell/FreeingRules.h"
#include "tarnwell/KernelFigures.h"
#include "tarnwell/ResultLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <optional>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>

using namespace Tarnwell;

namespace {

constexpr qulonglong kMiB = 1024 * 1024;
constexpr qulonglong kPage = 4096;

// The rule names as they appear in the result line; "" for none.
QString RuleName(const std::optional<StopRule>& rule)
{
    return rule ? QString::fromLatin1(StopRuleName(*rule).data(), static_cast<int>(StopRuleName(*rule).size()))
                : QString();
}

std::string Fixture(const char* name)
{
    QFile file(QStringLiteral(KESTROVA_TEST_SOURCE_DIR "/data/tarnwell/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll().toStdString();
}

MemInfo FixtureMemInfo()
{
    const auto parsed = ParseMemInfo(Fixture("meminfo.txt"));
    if (const auto* error = std::get_if<ParseError>(&parsed))
        qFatal("fixture rejected: %s", error->message.c_str());
    return std::get<MemInfo>(parsed);
}

MemInfo Memory(qulonglong totalMiB, qulonglong availableMiB)
{
    MemInfo memory;
    memory.total = totalMiB * kMiB;
    memory.available = availableMiB * kMiB;
    memory.free = availableMiB * kMiB / 2;
    return memory;
}

QString ResourcesFolder()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources")).canonicalPath();
}

struct ToolRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
    std::optional<qulonglong> lowestAvailable;
};

std::optional<qulonglong> MemAvailable()
{
    QFile memInfo(QStringLiteral("/proc/meminfo"));
    if (!memInfo.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto parsed = ParseMemInfo(memInfo.readAll().toStdString());
    if (!std::holds_alternative<MemInfo>(parsed))
        return std::nullopt;
    return std::get<MemInfo>(parsed).available;
}

// Runs the real tool, watching MemAvailable for as long as it runs.
ToolRun RunTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(ResourcesFolder() + QStringLiteral("/tarnwell"), arguments);
    ToolRun run;
    if (!tool.waitForStarted(-1))
        return run;
    while (!tool.waitForFinished(5)) {
        if (const std::optional<qulonglong> available = MemAvailable())
            run.lowestAvailable = std::min(run.lowestAvailable.value_or(*available), *available);
    }
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.output = tool.readAllStandardOutput();
    run.errors = tool.readAllStandardError();
    return run;
}

// A file whose pages stay in the page cache, written out so none is dirty.
bool FillPageCache(const QString& path, qulonglong bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(static_cast<int>(kMiB), 'k');
    for (qulonglong written = 0; written < bytes; written += kMiB) {
        if (file.write(block) != block.size())
            return false;
    }
    return file.flush() && ::fsync(file.handle()) == 0;
}

}

struct Step {
    qulonglong availableMiB = 0;
    qulonglong newSwapOuts = 0;
    qulonglong swapFreeLostKiB = 0;
    qulonglong newOomKills = 0;
    qulonglong newRefaultPages = 0;
    qulonglong stallMs = 0;
    qulonglong chunkMs = 50;
    qulonglong elapsedMs = 1000;
    qulonglong releaseMs = 0;
};
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(std::vector<Step>)

class TarnwellTest : public QObject {
    Q_OBJECT

private slots:
    void parsesByteCount_data();
    void parsesByteCount();
    void readsMemInfoFixture();
    void rejectsMemInfo_data();
    void rejectsMemInfo();
    void readsVmStat_data();
    void readsVmStat();
    void readsPressure_data();
    void readsPressure();
    void readsCgroupStat_data();
    void readsCgroupStat();
    void estimatesReclaimableCache();
    void readsPerCpuFree();
    void findsWorkToDo_data();
    void findsWorkToDo();
    void setsFloor_data();
    void setsFloor();
    void sizesPressureChunks_data();
    void sizesPressureChunks();
    void sizesReclaimChunks_data();
    void sizesReclaimChunks();
    void appliesStopRules_data();
    void appliesStopRules();
    void estimatesRelease_data();
    void estimatesRelease();
    void choosesMethod_data();
    void choosesMethod();
    void findsLimitFiles_data();
    void findsLimitFiles();
    void readsMountPaths_data();
    void readsMountPaths();
    void readsCgroupLimits_data();
    void readsCgroupLimits();
    void treatsReclaimErrors_data();
    void treatsReclaimErrors();
    void formatsResultLine_data();
    void formatsResultLine();
    void refusesBadCommandLine_data();
    void refusesBadCommandLine();
    void doesNothingForZero();
    void freesPageCacheAboveFloor();
};

void TarnwellTest::parsesByteCount_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qulonglong>("count");

    QTest::newRow("zero") << QByteArrayList{"0"} << true << 0ULL;
    QTest::newRow("the program's example") << QByteArrayList{"3326083072"} << true << 3326083072ULL;
    QTest::newRow("largest 64-bit count") << QByteArrayList{"18446744073709551615"} << true
                                          << 18446744073709551615ULL;
    QTest::newRow("leading zeros are still decimal") << QByteArrayList{"0042"} << true << 42ULL;
    QTest::newRow("none") << QByteArrayList{} << false << 0ULL;
    QTest::newRow("two") << QByteArrayList{"1", "2"} << false << 0ULL;
    QTest::newRow("empty") << QByteArrayList{""} << false << 0ULL;
    QTest::newRow("minus sign") << QByteArrayList{"-1"} << false << 0ULL;
    QTest::newRow("plus sign") << QByteArrayList{"+1"} << false << 0ULL;
    QTest::newRow("letters") << QByteArrayList{"lots"} << false << 0ULL;
    QTest::newRow("digits then letters") << QByteArrayList{"12kB"} << false << 0ULL;
    QTest::newRow("hexadecimal") << QByteArrayList{"0x10"} << false << 0ULL;
    QTest::newRow("leading blank") << QByteArrayList{" 1"} << false << 0ULL;
    QTest::newRow("trailing blank") << QByteArrayList{"1 "} << false << 0ULL;
    QTest::newRow("fraction") << QByteArrayList{"1.5"} << false << 0ULL;
    QTest::newRow("one past 64 bits") << QByteArrayList{"18446744073709551616"} << false << 0ULL;
    QTest::newRow("far past 64 bits") << QByteArrayList{"99999999999999999999999"} << false << 0ULL;
}

void TarnwellTest::parsesByteCount()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(bool, accepted);
    QFETCH(qulonglong, count);

    std::vector<const char*> argv{"tarnwell"};
    for (const QByteArray& argument : arguments)
        argv.push_back(argument.constData());
    const std::optional<std::uint64_t> parsed = ParseByteCount(static_cast<int>(argv.size()), argv.data());
    QCOMPARE(parsed.has_value(), accepted);
    if (accepted)
        QCOMPARE(qulonglong(*parsed), count);
}

void TarnwellTest::readsMemInfoFixture()
{
    const MemInfo memory = FixtureMemInfo();
    QCOMPARE(qulonglong(memory.total), 24680464ULL * 1024);
    QCOMPARE(qulonglong(memory.free), 16899856ULL * 1024);
    QCOMPARE(qulonglong(memory.available), 24000128ULL * 1024);
    QCOMPARE(qulonglong(memory.activeFile), 419180ULL * 1024);
    QCOMPARE(qulonglong(memory.inactiveFile), 6743552ULL * 1024);
    QCOMPARE(qulonglong(memory.dirty), 258320ULL * 1024);
    QCOMPARE(qulonglong(memory.writeback), 1024ULL * 1024);
    QCOMPARE(qulonglong(memory.swapFree), 8388604ULL * 1024);
}

void TarnwellTest::rejectsMemInfo_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("kernel before MemAvailable") << QByteArray("MemAvailable:") << QByteArray("Buffered:")
                                                << QByteArray("no MemAvailable line");
    QTest::newRow("no file lists") << QByteArray("Inactive(file):") << QByteArray("Inactive(filed):")
                                   << QByteArray("no Inactive(file) line");
    QTest::newRow("size without unit") << QByteArray("16899856 kB") << QByteArray("16899856")
                                       << QByteArray("the MemFree line does not hold a size in kB");
    QTest::newRow("size past 64 bits in bytes")
        << QByteArray("24680464 kB") << QByteArray("18014398509481985 kB")
        << QByteArray("the MemTotal line does not hold a size in kB");
    QTest::newRow("unreadable optional figure") << QByteArray("258320 kB") << QByteArray("some kB")
                                                << QByteArray("the Dirty line does not hold a size in kB");
}

void TarnwellTest::rejectsMemInfo()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, message);

    const QByteArray text = QByteArray::fromStdString(Fixture("meminfo.txt")).replace(from, to);
    const auto parsed = ParseMemInfo(text.toStdString());
    const auto* error = std::get_if<ParseError>(&parsed);
    QVERIFY(error);
    QCOMPARE(QByteArray::fromStdString(error->message), message);
}

void TarnwellTest::readsVmStat_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<qulonglong>("swapOuts");
    QTest::addColumn<qulonglong>("oomKills");
    QTest::addColumn<qulonglong>("fileRefaults");

    QTest::newRow("device and compressed swap-outs add up") << "vmstat.txt" << 42ULL << 1ULL << 118741ULL;
    QTest::newRow("kernel with one refault counter") << "vmstat-5.4.txt" << 7ULL << 0ULL << 5000ULL;
    QTest::newRow("unreadable file") << "" << 0ULL << 0ULL << 0ULL;
}

void TarnwellTest::readsVmStat()
{
    QFETCH(QString, fixture);
    QFETCH(qulonglong, swapOuts);
    QFETCH(qulonglong, oomKills);
    QFETCH(qulonglong, fileRefaults);

    const VmCounters counters = ParseVmStat(fixture.isEmpty() ? std::string() : Fixture(qPrintable(fixture)));
    QCOMPARE(qulonglong(counters.swapOuts), swapOuts);
    QCOMPARE(qulonglong(counters.oomKills), oomKills);
    QCOMPARE(qulonglong(counters.fileRefaults), fileRefaults);
}

void TarnwellTest::readsPressure_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qlonglong>("fullStall");

    QTest::newRow("fixture") << QByteArray::fromStdString(Fixture("pressure-memory.txt")) << 2710993LL;
    QTest::newRow("only the some line") << QByteArray("some avg10=0.00 avg60=0.00 avg300=0.00 total=17\n") << -1LL;
    QTest::newRow("no pressure file") << QByteArray() << -1LL;
    QTest::newRow("total is not a number") << QByteArray("full avg10=0.00 avg60=0.00 avg300=0.00 total=x\n")
                                           << -1LL;
}

void TarnwellTest::readsPressure()
{
    QFETCH(QByteArray, text);
    QFETCH(qlonglong, fullStall);

    const std::optional<std::uint64_t> parsed = ParseFullStall(text.toStdString());
    QCOMPARE(parsed ? qlonglong(*parsed) : -1LL, fullStall);
}

void TarnwellTest::readsCgroupStat_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qlonglong>("reclaimable");
    QTest::addColumn<qlonglong>("lists");

    QTest::newRow("fixture: both file lists less dirty and writeback")
        << QByteArray::fromStdString(Fixture("memory.stat")) << 805306368LL + 1325400064 - 33554432 - 4194304
        << 805306368LL + 1325400064;
    QTest::newRow("more dirty than on the lists")
        << QByteArray("active_file 4096\ninactive_file 4096\nfile_dirty 16384\n") << 0LL << 8192LL;
    QTest::newRow("v1 file without the lists") << QByteArray("cache 4096\nrss 8192\n") << -1LL << -1LL;
}

void TarnwellTest::readsCgroupStat()
{
    QFETCH(QByteArray, text);
    QFETCH(qlonglong, reclaimable);
    QFETCH(qlonglong, lists);

    const std::optional<std::uint64_t> parsed = ParseCgroupReclaimable(text.toStdString());
    QCOMPARE(parsed ? qlonglong(*parsed) : -1LL, reclaimable);
    const std::optional<std::uint64_t> onLists = ParseCgroupFileLists(text.toStdString());
    QCOMPARE(onLists ? qlonglong(*onLists) : -1LL, lists);
}

void TarnwellTest::estimatesReclaimableCache()
{
    MemInfo memory = FixtureMemInfo();
    QCOMPARE(qulonglong(ReclaimableFileCache(memory)), (419180ULL + 6743552 - 258320 - 1024) * 1024);
    memory.dirty = memory.activeFile + memory.inactiveFile;
    QCOMPARE(qulonglong(ReclaimableFileCache(memory)), 0ULL);
}

void TarnwellTest::readsPerCpuFree()
{
    // Two zones of two CPUs each; only DMA32's lists hold pages.
    QCOMPARE(qulonglong(ParsePerCpuFree(Fixture("zoneinfo.txt"), kPage)), (2398ULL + 1236) * kPage);
    QCOMPARE(qulonglong(ParsePerCpuFree("", kPage)), 0ULL);
}

void TarnwellTest::findsWorkToDo_data()
{
    QTest::addColumn<qulonglong>("target");
    QTest::addColumn<qulonglong>("cache");
    QTest::addColumn<int>("reason");

    const qulonglong fixtureCache = ReclaimableFileCache(FixtureMemInfo());
    QTest::newRow("the fixture machine") << 24427515904ULL << fixtureCache << -1;
    QTest::newRow("a count of 0") << 0ULL << fixtureCache << int(Reason::NothingAsked);
    QTest::newRow("64 MiB of cache") << 104857600ULL << 64 * kMiB << -1;
    QTest::newRow("just under 64 MiB") << 104857600ULL << 64 * kMiB - kPage << int(Reason::LittleCache);
    QTest::newRow("no cache") << 104857600ULL << 0ULL << int(Reason::LittleCache);
}

void TarnwellTest::findsWorkToDo()
{
    QFETCH(qulonglong, target);
    QFETCH(qulonglong, cache);
    QFETCH(int, reason);

    const std::optional<Reason> found = NothingToDo(target, cache);
    QCOMPARE(found ? int(*found) : -1, reason);
}

void TarnwellTest::setsFloor_data()
{
    QTest::addColumn<qulonglong>("totalMiB");
    QTest::addColumn<qulonglong>("floorBytes");

    QTest::newRow("small machine keeps 256 MiB") << 2048ULL << 256 * kMiB;
    QTest::newRow("3 % equals 256 MiB near 8.5 GiB") << 8700ULL << 8700 * kMiB / 100 * 3;
    QTest::newRow("this kind of machine") << 24102ULL << 24102 * kMiB / 100 * 3;
    QTest::newRow("large machine keeps 3 %") << 262144ULL << 262144 * kMiB / 100 * 3;
}

void TarnwellTest::setsFloor()
{
    QFETCH(qulonglong, totalMiB);
    QFETCH(qulonglong, floorBytes);

    QCOMPARE(qulonglong(AvailableFloor(totalMiB * kMiB)), floorBytes);
}

void TarnwellTest::sizesPressureChunks_data()
{
    QTest::addColumn<qulonglong>("targetMiB");
    QTest::addColumn<qulonglong>("touchedMiB");
    QTest::addColumn<qulonglong>("availableMiB");
    QTest::addColumn<qlonglong>("headroomMiB");
    QTest::addColumn<qulonglong>("bytes");
    QTest::addColumn<QString>("stop");

    // 24000 MiB in all: the floor is 720 MiB.
    QTest::newRow("full chunk") << 20000ULL << 0ULL << 20000ULL << -1LL << 128 * kMiB << "";
    QTest::newRow("rest of the target") << 20000ULL << 19950ULL << 20000ULL << -1LL << 50 * kMiB << "";
    QTest::newRow("target reached") << 20000ULL << 20000ULL << 5000ULL << -1LL << 0ULL << "";
    QTest::newRow("past the target") << 100ULL << 128ULL << 5000ULL << -1LL << 0ULL << "";
    QTest::newRow("what is left above the floor and the lag")
        << 20000ULL << 9000ULL << 760ULL << -1LL << 32 * kMiB << "";
    QTest::newRow("within the lag of the floor") << 20000ULL << 9000ULL << 728ULL << -1LL << 0ULL
                                                 << "available-floor";
    QTest::newRow("at the floor") << 20000ULL << 9000ULL << 720ULL << -1LL << 0ULL << "available-floor";
    QTest::newRow("below the floor, moved by others")
        << 20000ULL << 0ULL << 500ULL << -1LL << 0ULL << "available-floor";
    QTest::newRow("cgroup room smaller") << 20000ULL << 0ULL << 20000ULL << 16LL << 16 * kMiB << "";
    QTest::newRow("cgroup full") << 20000ULL << 0ULL << 20000ULL << 0LL << 0ULL << "cgroup-limit";
}

void TarnwellTest::sizesPressureChunks()
{
    QFETCH(qulonglong, targetMiB);
    QFETCH(qulonglong, touchedMiB);
    QFETCH(qulonglong, availableMiB);
    QFETCH(qlonglong, headroomMiB);
    QFETCH(qulonglong, bytes);
    QFETCH(QString, stop);

    const std::optional<std::uint64_t> headroom =
        headroomMiB < 0 ? std::nullopt : std::optional<std::uint64_t>(qulonglong(headroomMiB) * kMiB);
    const ChunkPlan plan =
        NextPressureChunk(targetMiB * kMiB, touchedMiB * kMiB, Memory(24000, availableMiB), headroom, kPage);
    QCOMPARE(qulonglong(plan.bytes), bytes);
    QCOMPARE(RuleName(plan.stop), stop);
    QCOMPARE(plan.bytes % kPage, 0ULL);
}

void TarnwellTest::sizesReclaimChunks_data()
{
    QTest::addColumn<qulonglong>("target");
    QTest::addColumn<qulonglong>("reclaimed");
    QTest::addColumn<qulonglong>("reclaimable");
    QTest::addColumn<bool>("maySwap");
    QTest::addColumn<qulonglong>("bytes");

    QTest::newRow("full chunk") << 8000 * kMiB << 0ULL << 4000 * kMiB << false << 128 * kMiB;
    QTest::newRow("no more than the cache") << 8000 * kMiB << 0ULL << 30 * kMiB << false << 30 * kMiB;
    QTest::newRow("no more than the target") << 8000 * kMiB << 7990 * kMiB << 4000 * kMiB << false << 10 * kMiB;
    QTest::newRow("target reached") << 8000 * kMiB << 8000 * kMiB << 4000 * kMiB << false << 0ULL;
    QTest::newRow("swap: full chunk") << 8000 * kMiB << 0ULL << 4000 * kMiB << true << 128 * kMiB;
    QTest::newRow("swap: half the cache") << 8000 * kMiB << 0ULL << 74 * kMiB << true << 37 * kMiB;
    QTest::newRow("swap: the last of the cache") << 8000 * kMiB << 0ULL << 32 * kMiB << true << 16 * kMiB;
    QTest::newRow("swap: under the tail") << 8000 * kMiB << 0ULL << 32 * kMiB - kPage << true << 0ULL;
    QTest::newRow("no swap: under the tail") << 8000 * kMiB << 0ULL << 32 * kMiB - kPage << false
                                             << 32 * kMiB - kPage;
}

void TarnwellTest::sizesReclaimChunks()
{
    QFETCH(qulonglong, target);
    QFETCH(qulonglong, reclaimed);
    QFETCH(qulonglong, reclaimable);
    QFETCH(bool, maySwap);
    QFETCH(qulonglong, bytes);

    QCOMPARE(qulonglong(NextReclaimChunk(target, reclaimed, reclaimable, maySwap)), bytes);
}

void TarnwellTest::appliesStopRules_data()
{
    QTest::addColumn<std::vector<Step>>("steps");
    QTest::addColumn<QString>("rule");

    // The fixture machine: MemTotal 24680464 kB, so the floor is just over
    // 723 MiB.
    Step calm;
    QTest::newRow("nothing wrong") << std::vector<Step>{calm, calm, calm} << "";

    Step atFloor;
    atFloor.availableMiB = 722;
    QTest::newRow("MemAvailable at the floor") << std::vector<Step>{calm, atFloor} << "available-floor";
    Step aboveFloor;
    aboveFloor.availableMiB = 724;
    QTest::newRow("MemAvailable just above it") << std::vector<Step>{aboveFloor} << "";

    Step swapping;
    swapping.newSwapOuts = 1;
    QTest::newRow("one page swapped out") << std::vector<Step>{swapping} << "swap-out";
    Step swapShrinks;
    swapShrinks.swapFreeLostKiB = 4;
    QTest::newRow("SwapFree falls") << std::vector<Step>{swapShrinks} << "swap-out";

    Step oomKill;
    oomKill.newOomKills = 1;
    QTest::newRow("an OOM kill") << std::vector<Step>{oomKill} << "oom-kill";

    Step refaultsAtLimit;
    refaultsAtLimit.newRefaultPages = 64 * kMiB / kPage;
    QTest::newRow("refaults up to 64 MiB") << std::vector<Step>{refaultsAtLimit} << "";
    Step refaultsPast;
    refaultsPast.newRefaultPages = 64 * kMiB / kPage + 1;
    QTest::newRow("refaults past 64 MiB") << std::vector<Step>{refaultsPast} << "refaults";

    Step stalled;
    stalled.stallMs = 26;
    Step halfStalled;
    halfStalled.stallMs = 25;
    QTest::newRow("stalled over half of a chunk once") << std::vector<Step>{calm, stalled, calm, stalled} << "";
    QTest::newRow("stalled over half twice in a row") << std::vector<Step>{calm, stalled, stalled} << "pressure";
    QTest::newRow("stalled exactly half twice") << std::vector<Step>{halfStalled, halfStalled} << "";

    Step late;
    late.elapsedMs = 18960;
    late.chunkMs = 50;
    QTest::newRow("next chunk would end past the budget") << std::vector<Step>{calm, late} << "deadline";
    Step bigRelease;
    bigRelease.elapsedMs = 14000;
    bigRelease.releaseMs = 5000;
    QTest::newRow("unmapping needs its time") << std::vector<Step>{bigRelease} << "deadline";
    Step slowChunk;
    slowChunk.elapsedMs = 14000;
    slowChunk.chunkMs = 5500;
    QTest::newRow("a slow chunk gives up early") << std::vector<Step>{slowChunk} << "deadline";
    Step inTime;
    inTime.elapsedMs = 13900;
    inTime.chunkMs = 100;
    inTime.releaseMs = 5000;
    QTest::newRow("next chunk ends at the budget") << std::vector<Step>{inTime} << "";
}

void TarnwellTest::appliesStopRules()
{
    QFETCH(std::vector<Step>, steps);
    QFETCH(QString, rule);

    const Observation start{FixtureMemInfo(), ParseVmStat(Fixture("vmstat.txt")),
                            ParseFullStall(Fixture("pressure-memory.txt"))};
    StopRules rules(start, kPage);
    Observation now = start;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        now.memory.available = step.availableMiB ? step.availableMiB * kMiB : start.memory.available;
        now.memory.swapFree = start.memory.swapFree - step.swapFreeLostKiB * 1024;
        now.counters.swapOuts = start.counters.swapOuts + step.newSwapOuts;
        now.counters.oomKills = start.counters.oomKills + step.newOomKills;
        now.counters.fileRefaults = start.counters.fileRefaults + step.newRefaultPages;
        *now.fullStall += step.stallMs * 1000;
        const std::optional<StopRule> stop =
            rules.Check(now, std::chrono::milliseconds(step.chunkMs), std::chrono::milliseconds(step.elapsedMs),
                        std::chrono::milliseconds(step.releaseMs));
        QCOMPARE(RuleName(stop), i + 1 == steps.size() ? rule : QString());
    }
}

void TarnwellTest::estimatesRelease_data()
{
    QTest::addColumn<qulonglong>("touched");
    QTest::addColumn<qlonglong>("microseconds");

    QTest::newRow("nothing touched") << 0ULL << 0LL;
    QTest::newRow("one chunk") << 128 * kMiB << 31250LL;
    QTest::newRow("most of a 24 GiB machine") << 23 * 1024 * kMiB << 5750000LL;
}

void TarnwellTest::estimatesRelease()
{
    QFETCH(qulonglong, touched);
    QFETCH(qlonglong, microseconds);

    QCOMPARE(qlonglong(ReleaseEstimate(touched).count()), microseconds);
}

void TarnwellTest::choosesMethod_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QStringList>("writable");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("reclaimFile");

    const QString user = QStringLiteral("/sys/fs/cgroup/user.slice/user-1000.slice/user@1000.service");
    QTest::newRow("desktop: the user's service manager")
        << "systemd" << QStringList{user + "/memory.reclaim", user + "/app.slice/memory.reclaim"}
        << "cgroup-reclaim" << user + "/memory.reclaim";
    QTest::newRow("older desktop: only its children")
        << "systemd" << QStringList{user + "/app.slice/memory.reclaim"} << "cgroup-reclaim"
        << user + "/app.slice/memory.reclaim";
    QTest::newRow("root: the top cgroup")
        << "systemd" << QStringList{"/sys/fs/cgroup/memory.reclaim", user + "/memory.reclaim"} << "cgroup-reclaim"
        << "/sys/fs/cgroup/memory.reclaim";
    QTest::newRow("own cgroup is no help")
        << "systemd" << QStringList{user + "/app.slice/app-kestrova-4711.scope/memory.reclaim"}
        << "memory-pressure" << "";
    QTest::newRow("nothing writable") << "systemd" << QStringList{} << "memory-pressure" << "";
    QTest::newRow("memory on v1, the v2 top without reclaim")
        << "hybrid" << QStringList{} << "memory-pressure" << "";
    QTest::newRow("hybrid, in the v2 top")
        << "hybrid" << QStringList{"/sys/fs/cgroup/unified/memory.reclaim"} << "cgroup-reclaim"
        << "/sys/fs/cgroup/unified/memory.reclaim";
    QTest::newRow("container shows a subtree")
        << "container" << QStringList{"/sys/fs/cgroup/memory.reclaim"} << "cgroup-reclaim"
        << "/sys/fs/cgroup/memory.reclaim";
}

void TarnwellTest::choosesMethod()
{
    QFETCH(QString, system);
    QFETCH(QStringList, writable);
    QFETCH(QString, method);
    QFETCH(QString, reclaimFile);

    const std::string mountInfo = Fixture(qPrintable("mountinfo-" + system + ".txt"));
    const std::string selfCgroup = Fixture(qPrintable("cgroup-" + system + ".txt"));
    QStringList asked;
    const MethodChoice choice = ChooseMethod(mountInfo, selfCgroup, [&](const std::string& path) {
        asked.append(QString::fromStdString(path));
        return writable.contains(asked.last());
    });
    QCOMPARE(QString::fromLatin1(MethodName(choice.method).data()), method);
    QCOMPARE(QString::fromStdString(choice.reclaimFile), reclaimFile);
    for (const QString& path : asked)
        QVERIFY2(path.endsWith("/memory.reclaim") && !path.contains("kestrova"), qPrintable(path));
}

void TarnwellTest::findsLimitFiles_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QStringList>("limits");

    const QString v1 = QStringLiteral("/sys/fs/cgroup/memory");
    QTest::newRow("hybrid: v2 top and the v1 memory cgroups")
        << "hybrid"
        << QStringList{"/sys/fs/cgroup/unified/memory.max", "/sys/fs/cgroup/unified/memory.high",
                       v1 + "/process_api/b43b7d61993d4ffa60c00514f154703e/memory.limit_in_bytes",
                       v1 + "/process_api/memory.limit_in_bytes", v1 + "/memory.limit_in_bytes"};
    QTest::newRow("container: only what the mount shows")
        << "container"
        << QStringList{"/sys/fs/cgroup/worker/memory.max", "/sys/fs/cgroup/worker/memory.high",
                       "/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory.high"};
}

void TarnwellTest::findsLimitFiles()
{
    QFETCH(QString, system);
    QFETCH(QStringList, limits);

    QStringList found;
    for (const LimitFiles& files : MemoryLimitFiles(Fixture(qPrintable("mountinfo-" + system + ".txt")),
                                                    Fixture(qPrintable("cgroup-" + system + ".txt")))) {
        found.append(QString::fromStdString(files.limit));
        const QString usage = QString::fromStdString(files.usage);
        QVERIFY(usage.endsWith("/memory.current") || usage.endsWith("/memory.usage_in_bytes"));
    }
    QCOMPARE(found, limits);
}

void TarnwellTest::readsMountPaths_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("point");

    QTest::newRow("plain") << QByteArray("30 23 0:26 / /sys/fs/cgroup rw shared:4 - cgroup2 cgroup2 rw\n") << "/"
                           << "/sys/fs/cgroup";
    QTest::newRow("blank and backslash escaped")
        << QByteArray("30 23 0:26 /a\\040b /mnt/my\\040cgroups\\134x rw - cgroup2 none rw\n") << "/a b"
        << "/mnt/my cgroups\\x";
    QTest::newRow("no optional fields") << QByteArray("30 23 0:26 / /cg rw - cgroup2 none rw") << "/" << "/cg";
}

void TarnwellTest::readsMountPaths()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, root);
    QFETCH(QString, point);

    const std::string mountInfo = "28 1 259:2 / / rw - ext4 /dev/sda rw\n" + line.toStdString();
    const std::optional<CgroupMount> mount = FindUnifiedMount(mountInfo);
    QVERIFY(mount);
    QCOMPARE(QString::fromStdString(mount->root), root);
    QCOMPARE(QString::fromStdString(mount->point), point);
}

void TarnwellTest::readsCgroupLimits_data()
{
    QTest::addColumn<QByteArray>("limit");
    QTest::addColumn<QByteArray>("usage");
    QTest::addColumn<qlonglong>("headroomMiB");

    QTest::newRow("v2 without limit") << QByteArray("max\n") << QByteArray("1048576\n") << -1LL;
    QTest::newRow("v1 without limit: no smaller than the machine")
        << QByteArray("9223372036854771712\n") << QByteArray("174739456\n") << 8532210231375LL;
    QTest::newRow("limit with room") << QByteArray("2147483648\n") << QByteArray("1073741824\n") << 768LL;
    QTest::newRow("limit nearly reached") << QByteArray("2147483648\n") << QByteArray("1879048192\n") << 0LL;
    QTest::newRow("unreadable limit") << QByteArray("") << QByteArray("1048576\n") << -1LL;
}

void TarnwellTest::readsCgroupLimits()
{
    QFETCH(QByteArray, limit);
    QFETCH(QByteArray, usage);
    QFETCH(qlonglong, headroomMiB);

    const std::optional<std::uint64_t> parsedLimit = ParseCgroupLimit(limit.toStdString());
    const std::optional<std::uint64_t> parsedUsage = ParseCgroupUsage(usage.toStdString());
    QVERIFY(parsedUsage);
    QCOMPARE(parsedLimit ? qlonglong(CgroupHeadroom(*parsedLimit, *parsedUsage) / kMiB) : -1LL, headroomMiB);
}

void TarnwellTest::treatsReclaimErrors_data()
{
    QTest::addColumn<bool>("withSwappiness");
    QTest::addColumn<int>("error");
    QTest::addColumn<qulonglong>("leftMiB");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("rule");

    QTest::newRow("kernel before the swappiness key") << true << EINVAL << 512ULL
                                                      << int(ReclaimAction::RetryWithoutSwappiness) << "";
    QTest::newRow("bad request without the key") << false << EINVAL << 512ULL << int(ReclaimAction::Fail) << "";
    // A 6.1 kernel after all of a user's cache but the pages in use.
    QTest::newRow("the last pages kept") << false << EAGAIN << 0ULL << int(ReclaimAction::Finish) << "";
    QTest::newRow("less left than is worth freeing") << true << EAGAIN << 63ULL << int(ReclaimAction::Finish) << "";
    QTest::newRow("much left that the kernel keeps") << true << EAGAIN << 64ULL << int(ReclaimAction::Stop)
                                                     << "reclaim-refused";
    QTest::newRow("interrupted") << false << EINTR << 512ULL << int(ReclaimAction::Stop) << "interrupted";
    QTest::newRow("no permission after all") << true << EACCES << 512ULL << int(ReclaimAction::Fail) << "";
}

void TarnwellTest::treatsReclaimErrors()
{
    QFETCH(bool, withSwappiness);
    QFETCH(int, error);
    QFETCH(qulonglong, leftMiB);
    QFETCH(int, action);
    QFETCH(QString, rule);

    const ReclaimVerdict verdict = ClassifyReclaimError(error, withSwappiness, leftMiB * kMiB);
    QCOMPARE(int(verdict.action), action);
    QCOMPARE(RuleName(verdict.rule), rule);
    QCOMPARE(QByteArray::fromStdString(ReclaimRequest(134217728, withSwappiness)),
             withSwappiness ? QByteArray("134217728 swappiness=0") : QByteArray("134217728"));
}

void TarnwellTest::formatsResultLine_data()
{
    QTest::addColumn<qlonglong>("freed");
    QTest::addColumn<qlonglong>("cacheReleased");
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("complete") << 4096LL << 8192LL << int(Method::CgroupReclaim) << int(Ending::Complete) << 0 << 0
                              << QByteArray("freed=4096 cache_released=8192 method=cgroup-reclaim result=complete\n");
    QTest::newRow("stopped at the floor")
        << 3440594944LL << 3957223424LL << int(Method::MemoryPressure) << int(Ending::Stopped)
        << int(StopRule::Floor) << 0
        << QByteArray("freed=3440594944 cache_released=3957223424 method=memory-pressure result=stopped "
                      "rule=available-floor\n");
    QTest::newRow("others took memory meanwhile")
        << -41713664LL << -49152LL << int(Method::MemoryPressure) << int(Ending::Stopped)
        << int(StopRule::Deadline) << 0
        << QByteArray("freed=-41713664 cache_released=-49152 method=memory-pressure result=stopped rule=deadline\n");
    QTest::newRow("little cache") << 0LL << 0LL << int(Method::MemoryPressure) << int(Ending::NothingToDo) << 0
                                  << int(Reason::LittleCache)
                                  << QByteArray("freed=0 cache_released=0 method=memory-pressure result=nothing-to-do "
                                                "reason=little-cache\n");
}

void TarnwellTest::formatsResultLine()
{
    QFETCH(qlonglong, freed);
    QFETCH(qlonglong, cacheReleased);
    QFETCH(int, method);
    QFETCH(int, kind);
    QFETCH(int, rule);
    QFETCH(int, reason);
    QFETCH(QByteArray, line);

    const Ending ending{Ending::Kind(kind), StopRule(rule), Reason(reason)};
    QCOMPARE(QByteArray::fromStdString(ResultLine(freed, cacheReleased, Method(method), ending)), line);
}

void TarnwellTest::refusesBadCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("none") << QStringList{};
    QTest::newRow("two") << QStringList{"1", "2"};
    QTest::newRow("sign") << QStringList{"-104857600"};
    QTest::newRow("letters") << QStringList{"all"};
    QTest::newRow("overflow") << QStringList{"18446744073709551616"};
}

void TarnwellTest::refusesBadCommandLine()
{
    QFETCH(QStringList, arguments);

    const ToolRun run = RunTool(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.output, QByteArray());
    QCOMPARE(run.errors, QByteArray("usage: tarnwell BYTES\n"));
}

void TarnwellTest::doesNothingForZero()
{
    const ToolRun run = RunTool({QStringLiteral("0")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.errors, QByteArray());
    QVERIFY2(QRegularExpression(QStringLiteral("^freed=-?\\d+ cache_released=-?\\d+ method=(cgroup-reclaim|memory-"
                                               "pressure) result=nothing-to-do reason=nothing-asked\n$"))
                 .match(QString::fromLatin1(run.output))
                 .hasMatch(),
             run.output.constData());
}

void TarnwellTest::freesPageCacheAboveFloor()
{
    QFile memInfo(QStringLiteral("/proc/meminfo"));
    QVERIFY(memInfo.open(QIODevice::ReadOnly));
    const auto parsed = ParseMemInfo(memInfo.readAll().toStdString());
    QVERIFY(std::holds_alternative<MemInfo>(parsed));
    const std::uint64_t floor = AvailableFloor(std::get<MemInfo>(parsed).total);

    // A small fill guarantees cache worth freeing; the small count keeps the
    // run short on a machine that others share.
    QTemporaryDir scratch(QDir::currentPath() + QStringLiteral("/tarnwell-XXXXXX"));
    QVERIFY(scratch.isValid());
    QVERIFY(FillPageCache(scratch.filePath(QStringLiteral("fill")), 192 * kMiB));
    const ToolRun run = RunTool({QString::number(256 * kMiB)});

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.errors, QByteArray());
    QVERIFY2(QRegularExpression(QStringLiteral("^freed=-?\\d+ cache_released=-?\\d+ method=(cgroup-reclaim|memory-"
                                               "pressure) result=(complete|stopped rule=[a-z-]+)\n$"))
                 .match(QString::fromLatin1(run.output))
                 .hasMatch(),
             run.output.constData());
    qInfo("tarnwell: %s", run.output.trimmed().constData());
    if (run.lowestAvailable)
        QVERIFY2(*run.lowestAvailable >= floor, qPrintable(QStringLiteral("MemAvailable fell to %1, the floor is %2")
                                                               .arg(*run.lowestAvailable)
                                                               .arg(floor)));
}

QTEST_GUILESS_MAIN(TarnwellTest)
#include "tst_tarnwell.moc"
