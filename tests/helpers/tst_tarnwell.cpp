// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryCgroup.h"
#include "MountNamespaceProbe.h"
#include "tarnwell/Arguments.h"
#include "tarnwell/Cgroups.h"
#include "tarnwell/ClaimRules.h"
#include "tarnwell/FreeingRules.h"
#include "tarnwell/KernelFigures.h"
#include "tarnwell/PressureClaim.h"
#include "tarnwell/ResultLine.h"
#include "tarnwell/Saturating.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <variant>
#include <vector>

using namespace Tarnwell;

namespace {

// Tests the tarnwell tool on two levels. Its parsers and rules are called directly with fixture
// texts or made-up figures, mostly from data rows, and the built program is run as a process. Runs
// that really press do so in a memory cgroup with a small limit and a filled page cache, so the
// machine is spared. initTestCase asks the tool once which method it uses, and tests that need the
// other one skip. main enters a network namespace before the application object exists, and the
// outcome decides which tests may hold the claim.
constexpr qulonglong kMiB = 1024 * 1024;
// The rules take the page size as an argument, so the expected figures do not depend on the
// machine. In real runs kPage - 1 is still less than a page wherever Linux runs.
constexpr qulonglong kPage = 4096;
// Changes are signed 64-bit counts while the figures they come from are unsigned, so a rise of
// 2^63 bytes or more has to be held at this value.
constexpr qlonglong kMostChange = std::numeric_limits<qlonglong>::max();
// A machine whose /proc/meminfo claims 16 EiB, 15 of them free and all of it
// in the file lists (1 EiB active, 15 inactive).
constexpr const char* kExabyteMemInfo = "meminfo-exabytes.txt";

// The rule names as they appear in the result line; "" for none.
QString RuleName(const std::optional<StopRule>& rule)
{
    // The name is built from pointer and length, so it does not rely on a terminating null.
    return rule ? QString::fromLatin1(StopRuleName(*rule).data(), static_cast<int>(StopRuleName(*rule).size()))
                : QString();
}

// Data functions call this while they build their rows, where a missing file could not be reported
// as the failure of one test. qFatal ends the program at once instead.
std::string Fixture(const char* name)
{
    QFile file(QStringLiteral(KESTROVA_TEST_SOURCE_DIR "/data/tarnwell/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll().toStdString();
}

// A rejected fixture ends the program before std::get runs, so callers get a parsed value or
// nothing at all.
MemInfo FixtureMemInfo(const char* name = "meminfo.txt")
{
    const auto parsed = ParseMemInfo(Fixture(name));
    if (const auto* error = std::get_if<ParseError>(&parsed))
        qFatal("fixture rejected: %s", error->message.c_str());
    return std::get<MemInfo>(parsed);
}

// Figures for rule tests, in MiB for readability. Fields that are not set here keep the defaults
// of MemInfo; a test that needs cache or swap has to fill them in itself.
MemInfo Memory(qulonglong totalMiB, qulonglong availableMiB)
{
    MemInfo memory;
    memory.total = totalMiB * kMiB;
    memory.available = availableMiB * kMiB;
    // Keeping free below available makes the two distinguishable: with 20000 MiB available only
    // 10000 are free, so a rule that read the wrong one would give another result.
    memory.free = availableMiB * kMiB / 2;
    return memory;
}

QString ResourcesFolder()
{
    // canonicalPath gives an empty string when the folder does not exist. The tool's path then
    // becomes "/tarnwell", and the run fails to start.
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources")).canonicalPath();
}

struct ToolRun
{
    // Stays -1 when the program did not start, crashed or was cut off, so one comparison with the
    // expected code catches all three.
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
    // Empty when no reading was made, for example because the program ended within the first 5 ms
    // wait. Callers check it before comparing.
    std::optional<qulonglong> lowestAvailable;
    // Runs from just before the start to the end, so it includes process creation and any time the
    // tool spends waiting for the claim.
    qint64 milliseconds = 0;
};

// An unreadable or rejected /proc/meminfo gives nothing, and the watching loop in RunProgram then
// leaves out that reading instead of taking 0 as the lowest.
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

QString ToolPath()
{
    return ResourcesFolder() + QStringLiteral("/tarnwell");
}

// Runs the real tool, or a program that runs it, watching MemAvailable for
// as long as it runs. prepare may set up the process before it starts.
ToolRun RunProgram(const QString& program, const QStringList& arguments,
                   const std::function<void(QProcess&)>& prepare = {})
{
    QProcess tool;
    // This must come before start: a modifier for the child process has no effect on one that is
    // already running.
    if (prepare)
        prepare(tool);
    QElapsedTimer timer;
    timer.start();
    tool.start(program, arguments);
    ToolRun run;
    // -1 waits without a limit for the start itself. A program that cannot be started returns the
    // untouched ToolRun, with exit code -1 and empty output.
    if (!tool.waitForStarted(-1))
        return run;
    // The tool ends within 20 s by its own rules; one that does not is cut
    // off here and fails its test's comparisons, rather than holding it.
    const QDeadlineTimer patience(60000);
    // The wait doubles as the sampling interval: it returns true as soon as the program has ended,
    // and otherwise gives up after 5 ms so that the loop can take a reading.
    while (!tool.waitForFinished(5)) {
        // value_or makes the first reading its own minimum. A start value of 0 would never be
        // undercut.
        if (const std::optional<qulonglong> available = MemAvailable())
            run.lowestAvailable = std::min(run.lowestAvailable.value_or(*available), *available);
        if (patience.hasExpired()) {
            tool.kill();
            // Waiting after the kill reaps the process, so that it is gone before the result is
            // returned and the QProcess is destroyed.
            tool.waitForFinished();
            run.milliseconds = timer.elapsed();
            run.errors = "did not end within 60 s";
            return run;
        }
    }
    run.milliseconds = timer.elapsed();
    // exitCode means nothing after a crash, so a run ended by a signal is reported as -1.
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.output = tool.readAllStandardOutput();
    run.errors = tool.readAllStandardError();
    return run;
}

ToolRun RunTool(const QStringList& arguments, const std::function<void(QProcess&)>& prepare = {},
                const QString& tool = ToolPath())
{
    return RunProgram(tool, arguments, prepare);
}

// A copy of the tool that every user can run, in folder, or empty when it
// could not be made: the build may lie in a home that only its owner may
// enter, as Debian's /root is.
QString CopyForEveryUser(const QTemporaryDir& folder)
{
    // Others may read and run the copy, and only the owner may change it. The same set serves the
    // folder, where the execute bit is what lets another user enter.
    constexpr QFile::Permissions everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    const QString copy = folder.filePath(QStringLiteral("tarnwell"));
    // QTemporaryDir makes its folder for the owner alone, so the folder has to be opened as well
    // as the copy. The copy takes over the permissions of the built tool, hence the last step.
    const bool made = folder.isValid() && QFile::setPermissions(folder.path(), everyone)
        && QFile::copy(ToolPath(), copy) && QFile::setPermissions(copy, everyone);
    return made ? copy : QString();
}

bool WriteWhole(const char* path, const QByteArray& text)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A network namespace of the test's own. Root makes one at once; anyone else
// may make one inside a user namespace of their own, where they keep their
// own user and group ids, but only while the process has a single thread:
// before Qt Test starts its watchdog.
bool EnterOwnNetworkNamespace()
{
    // Needs the right to administer the machine. Where it succeeds, no user namespace is made and
    // the process keeps its real privileges.
    if (::unshare(CLONE_NEWNET) == 0)
        return true;
    // Both ids are read before the unshare: in a user namespace without a map they would read as
    // the overflow id, and the maps written below would name the wrong user.
    const QByteArray user = QByteArray::number(::geteuid());
    const QByteArray group = QByteArray::number(::getegid());
    // The order is fixed by the kernel: without privileges the group map is accepted only after
    // setgroups has been denied. For user 1000 the map line reads "1000 1000 1", one id mapped to
    // itself.
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 && WriteWhole("/proc/self/setgroups", "deny")
        && WriteWhole("/proc/self/uid_map", user + ' ' + user + " 1")
        && WriteWhole("/proc/self/gid_map", group + ' ' + group + " 1");
}

// What the line says happened, after the two amounts.
QString Outcome(const ToolRun& run)
{
    // The amounts have to be plain digits, so a negative one makes the line unreadable. The second
    // group takes in everything from "result=" on, such as "result=stopped rule=cgroup-limit".
    static const QRegularExpression line(QStringLiteral(
        "^freed=\\d+ cache_released=\\d+ method=(cgroup-reclaim|memory-pressure) (result=[a-z= -]+)\n$"));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(run.output));
    // A line that does not match comes back whole behind a prefix, so the failing comparison shows
    // what the tool printed.
    return match.hasMatch() ? match.captured(2) : QStringLiteral("unreadable line: ") + QString::fromLatin1(run.output);
}

// The machine's claim on pressure runs, taken by the test as another run
// would take it.
std::unique_ptr<PressureClaim> HoldClaim()
{
    // The claim ends with the object. It is handed out by pointer so that waitsForItsTurn can let
    // go of it from another thread while the tool waits.
    return std::make_unique<PressureClaim>(PressureClaim::Clock::now());
}

QString HolderPath()
{
    return ResourcesFolder() + QStringLiteral("/claim_holder");
}

// A user namespace with a network namespace of its own, whose root is the
// test's user; with subordinate ids (newuidmap and /etc/subuid) its user 1
// is another user of the machine.
QStringList UserNamespace(bool otherUsers)
{
    // The result is the start of a command: its first entry is the program and the rest are
    // arguments, so callers can append what should run inside. They split it with first() and
    // mid(1).
    QStringList command{QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("--map-root-user")};
    if (otherUsers)
        command << QStringLiteral("--map-auto");
    return command << QStringLiteral("--net");
}

// A cgroup whose limit leaves a run little free memory and a page cache to
// press out, so that it presses for real without pressing the machine.
constexpr qulonglong kCgroupLimit = 768 * kMiB;
// Leaves 768 - 400 = 368 MiB free under the limit. A count below that wants no cache, and one
// above it has to press.
constexpr qulonglong kCgroupFill = 400 * kMiB;
// More than the 368 MiB that are free, so cache must go, and more than the 504 MiB that remain
// above the cgroup's floor and the lag, so the limit ends the run before the count does.
constexpr qulonglong kCgroupCount = 600 * kMiB;
// Enough cache that a run beside others, its floor raised, still finds
// some of it in reach.
constexpr qulonglong kBesideFill = 700 * kMiB;

// A memory cgroup of the test's own with its page cache filled, where the
// tool presses for real without pressing the machine.
class FilledCgroup
{
public:
    // Prepares the cgroup completely or not at all. Tests ask unavailable() first and skip on a
    // text, then check filled(), and only then call Run. The scratch folder lies in the working
    // directory; pages of a tmpfs would not be file cache that can be dropped.
    FilledCgroup(bool pressureMethod, qulonglong fill)
        : cgroup_(kCgroupLimit)
        , scratch_(QDir::currentPath() + QStringLiteral("/tarnwell-XXXXXX"))
    {
        // With the other method the reason is replaced and nothing is filled, since no run in this
        // cgroup would press.
        unavailable_ = pressureMethod ? cgroup_.unavailable() : QStringLiteral("the tool frees by cgroup reclaim here");
        if (!unavailable_.isEmpty())
            return;
        // A fill of 0 counts as done without writing a file, which gives the cgroup without cache
        // that one row of endsWithoutPressing needs.
        filled_ =
            scratch_.isValid() && (fill == 0 || cgroup_.FillPageCache(scratch_.filePath(QStringLiteral("fill")), fill));
        // Taken after the fill, so that CacheFell measures only what has gone since then.
        cacheBefore_ = cgroup_.FileCache();
    }

    // Empty when the cgroup can be used. Otherwise it is the text to skip with, and filled() stays
    // false.
    QString unavailable() const { return unavailable_; }
    bool filled() const { return filled_; }
    // More than 64 MiB of the cgroup's cache went since the fill.
    bool CacheFell() const { return cgroup_.FileCache() + 64 * kMiB < cacheBefore_; }
    qulonglong CacheLeft() const { return cgroup_.FileCache(); }

    // Runs the tool, or a copy of it, in the cgroup; inChild runs in the
    // child before exec.
    ToolRun Run(qulonglong count, const std::function<void()>& inChild = {}, const QString& tool = ToolPath()) const
    {
        // The lambda refers to inChild and the cgroup by reference. That holds because RunTool
        // calls it and sees the process end before Run returns.
        return RunTool(
            {QString::number(count)}, [&](QProcess& process) { cgroup_.Enter(process, inChild); }, tool);
    }

private:
    // Declared before the scratch folder, so it is destroyed after it: the file that fills the
    // cache is removed while the cgroup still exists.
    MemoryCgroup cgroup_;
    QTemporaryDir scratch_;
    QString unavailable_;
    bool filled_ = false;
    qulonglong cacheBefore_ = 0;
};

}

// What one check sees, as differences from the starting observation. The swap, OOM and refault
// figures are totals since the start, not since the step before; stallMs alone is added to what
// earlier steps left. The defaults describe a calm chunk that breaks no rule.
struct Step
{
    // 0 stands for the starting MemAvailable, so a step that is about another rule need not name
    // it.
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
// Lets Qt Test store the type in a data column and QFETCH take it out again.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(std::vector<Step>)

// One chunk of a pressure run: what it touched, how much of that free
// memory paid for, how much the cache gave back, and how long it took.
struct PressureStep
{
    // Unlike those of Step, the amounts here are taken off the figures the previous step left, so
    // two equal steps move them twice as far.
    qulonglong chunkMiB = 128;
    qulonglong freeFallMiB = 128;
    qulonglong cacheFallMiB = 0;
    qulonglong chunkMs = 20;
};
Q_DECLARE_METATYPE(std::vector<PressureStep>)
Q_DECLARE_METATYPE(Pressing)

class TarnwellTest : public QObject
{
    Q_OBJECT

public:
    // main has to enter the namespace before Qt is running, so the result is passed in here and
    // never changes afterwards.
    explicit TarnwellTest(bool ownClaims)
        : ownClaims_(ownClaims)
    {}

private slots:
    // Qt Test calls this before the first test. The tests that use the cgroup or the claim rely on
    // the method it finds.
    void initTestCase();
    void parsesByteCount_data();
    void parsesByteCount();
    void readsMemInfoFixture();
    void rejectsMemInfo_data();
    void rejectsMemInfo();
    void readsVmStat_data();
    void readsVmStat();
    void rejectsVmStat_data();
    void rejectsVmStat();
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
    void keepsTheFloorWhenRunsMeet_data();
    void keepsTheFloorWhenRunsMeet();
    void measuresRoom_data();
    void measuresRoom();
    void sizesReclaimChunks_data();
    void sizesReclaimChunks();
    void appliesStopRules_data();
    void appliesStopRules();
    void appliesPressureRules_data();
    void appliesPressureRules();
    void appliesPressureRulesToExabytes_data();
    void appliesPressureRulesToExabytes();
    void judgesTheEnd_data();
    void judgesTheEnd();
    void budgetsTouching_data();
    void budgetsTouching();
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
    void judgesTheClaim_data();
    void judgesTheClaim();
    void measuresChanges_data();
    void measuresChanges();
    void refusesBadCommandLine_data();
    void refusesBadCommandLine();
    void doesNothingForZero();
    void endsWithoutPressing_data();
    void endsWithoutPressing();
    void freesPageCacheAboveFloor();
    void isBusyWhileAnotherRunPresses();
    void waitsForItsTurn();
    void waitsOnlyForItsOwnUser_data();
    void waitsOnlyForItsOwnUser();
    void pressesBesideWithTheFloorsRaised();
    void goesOnWithoutThreads();
    void endsInTimeOnABusyCpu();
    void readsProcWithinBounds_data();
    void readsProcWithinBounds();

private:
    // Also stays false when the probing run fails, and the tests that need real pressure then
    // skip.
    bool pressureMethod_ = false;
    // True when the process has a network namespace of its own. Without one, a claim held by a
    // test would make a user's run on the same machine wait, or the other way round.
    const bool ownClaims_;
};

void TarnwellTest::initTestCase()
{
    // A count of 0 ends without touching memory, yet its result line names the method, which makes
    // it a cheap probe.
    pressureMethod_ = RunTool({QStringLiteral("0")}).output.contains("method=memory-pressure");
}

// Where accepted is false the count column is only a filler; the test does not compare it.
void TarnwellTest::parsesByteCount_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qulonglong>("count");

    QTest::newRow("zero") << QByteArrayList{"0"} << true << 0ULL;
    QTest::newRow("the program's example") << QByteArrayList{"3326083072"} << true << 3326083072ULL;
    // 2^64 - 1 is the last count that fits. The row "one past 64 bits" has to be refused, not
    // wrapped to 0 or held at the maximum.
    QTest::newRow("largest 64-bit count") << QByteArrayList{"18446744073709551615"} << true << 18446744073709551615ULL;
    QTest::newRow("leading zeros are still decimal") << QByteArrayList{"0042"} << true << 42ULL;
    QTest::newRow("none") << QByteArrayList{} << false << 0ULL;
    QTest::newRow("two") << QByteArrayList{"1", "2"} << false << 0ULL;
    QTest::newRow("empty") << QByteArrayList{""} << false << 0ULL;
    QTest::newRow("minus sign") << QByteArrayList{"-1"} << false << 0ULL;
    QTest::newRow("plus sign") << QByteArrayList{"+1"} << false << 0ULL;
    QTest::newRow("letters") << QByteArrayList{"lots"} << false << 0ULL;
    // The digits before the first letter must not be taken as the count: "12kB" is refused, not
    // read as 12.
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

    // The program's name takes the first place as in a real argv, so the row without arguments
    // gives a count of 1. The pointers stay good because the fetched list outlives the call.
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
    // /proc/meminfo gives kB and MemInfo holds bytes: the total of 24680464 kB has to come out as
    // 25272795136.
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

    QTest::newRow("kernel before MemAvailable")
        << QByteArray("MemAvailable:") << QByteArray("Buffered:") << QByteArray("no MemAvailable line");
    // The changed name still begins with the same letters, so a parser that compared only the
    // start of the line would miss the fault.
    QTest::newRow("no file lists") << QByteArray("Inactive(file):") << QByteArray("Inactive(filed):")
                                   << QByteArray("no Inactive(file) line");
    QTest::newRow("size without unit") << QByteArray("16899856 kB") << QByteArray("16899856")
                                       << QByteArray("the MemFree line does not hold a size in kB");
    // 18014398509481985 is 2^54 + 1. Times 1024 that is 1024 past 2^64, so the number itself fits
    // in 64 bits and only its conversion to bytes does not.
    QTest::newRow("size past 64 bits in bytes") << QByteArray("24680464 kB") << QByteArray("18014398509481985 kB")
                                                << QByteArray("the MemTotal line does not hold a size in kB");
    // A Dirty line that is present but unreadable is an error; it does not count as 0, which would
    // overstate the cache that can be freed.
    QTest::newRow("unreadable optional figure")
        << QByteArray("258320 kB") << QByteArray("some kB") << QByteArray("the Dirty line does not hold a size in kB");
}

void TarnwellTest::rejectsMemInfo()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, message);

    // If the fixture no longer held the text to replace, it would parse without an error and the
    // check below would fail, so a stale row does not pass unnoticed.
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

    // The 42 is a sum of several counters in the fixture, so reading pswpout alone would give
    // less.
    QTest::newRow("device and compressed swap-outs add up") << "vmstat.txt" << 42ULL << 1ULL << 118741ULL;
    // The older file has a single refault counter under a shorter name, and its value has to land
    // in the same field as that of the newer kernels.
    QTest::newRow("kernel with one refault counter") << "vmstat-5.4.txt" << 7ULL << 0ULL << 5000ULL;
}

void TarnwellTest::readsVmStat()
{
    QFETCH(QString, fixture);
    QFETCH(qulonglong, swapOuts);
    QFETCH(qulonglong, oomKills);
    QFETCH(qulonglong, fileRefaults);

    const auto parsed = ParseVmStat(Fixture(qPrintable(fixture)));
    QVERIFY(std::holds_alternative<VmCounters>(parsed));
    const VmCounters& counters = std::get<VmCounters>(parsed);
    QCOMPARE(qulonglong(counters.swapOuts), swapOuts);
    QCOMPARE(qulonglong(counters.oomKills), oomKills);
    QCOMPARE(qulonglong(counters.fileRefaults), fileRefaults);
}

void TarnwellTest::rejectsVmStat_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("empty file") << QByteArray() << QByteArray("no pswpout counter");
    // The blank at the end keeps the replacement from touching longer names that merely begin
    // alike.
    QTest::newRow("no swap-out counter") << QByteArray("pswpout ") << QByteArray("no pswpout counter");
    QTest::newRow("no OOM counter") << QByteArray("oom_kill ") << QByteArray("no oom_kill counter");
    QTest::newRow("no refault counter") << QByteArray("workingset_refault_file ")
                                        << QByteArray("no workingset_refault counter");
}

void TarnwellTest::rejectsVmStat()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, message);

    // An empty name stands for an empty file. Otherwise the counter is renamed, which leaves its
    // line in place but makes it unknown to the parser.
    const QByteArray text =
        from.isEmpty() ? QByteArray() : QByteArray::fromStdString(Fixture("vmstat.txt")).replace(from, "renamed_");
    const auto parsed = ParseVmStat(text.toStdString());
    const auto* error = std::get_if<ParseError>(&parsed);
    QVERIFY(error);
    QCOMPARE(QByteArray::fromStdString(error->message), message);
}

void TarnwellTest::readsPressure_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qlonglong>("fullStall");

    QTest::newRow("fixture") << QByteArray::fromStdString(Fixture("pressure-memory.txt")) << 2710993LL;
    // The some line has a total as well. Its 17 must not be reported as the time in which all
    // tasks stalled.
    QTest::newRow("only the some line") << QByteArray("some avg10=0.00 avg60=0.00 avg300=0.00 total=17\n") << -1LL;
    QTest::newRow("no pressure file") << QByteArray() << -1LL;
    QTest::newRow("total is not a number") << QByteArray("full avg10=0.00 avg60=0.00 avg300=0.00 total=x\n") << -1LL;
}

void TarnwellTest::readsPressure()
{
    QFETCH(QByteArray, text);
    QFETCH(qlonglong, fullStall);

    const std::optional<std::uint64_t> parsed = ParseFullStall(text.toStdString());
    // The column holds signed numbers, so -1 can stand for no value and stays apart from a real
    // stall time of 0.
    QCOMPARE(parsed ? qlonglong(*parsed) : -1LL, fullStall);
}

void TarnwellTest::readsCgroupStat_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qlonglong>("reclaimable");
    QTest::addColumn<qlonglong>("lists");

    // The lists add up to 2130706432 bytes. Without 33554432 dirty and 4194304 under writeback,
    // 2092957696 are reclaimable; the second parser reports the lists undiminished.
    QTest::newRow("fixture: both file lists less dirty and writeback")
        << QByteArray::fromStdString(Fixture("memory.stat")) << 805306368LL + 1325400064 - 33554432 - 4194304
        << 805306368LL + 1325400064;
    // 8192 bytes on the lists less 16384 dirty must end at 0. An unsigned difference would wrap to
    // nearly 2^64 and look like endless cache.
    QTest::newRow("more dirty than on the lists")
        << QByteArray("active_file 4096\ninactive_file 4096\nfile_dirty 16384\n") << 0LL << 8192LL;
    // The two parsers use different lines of the v1 file: 3036966912 bytes are reclaimable while
    // the lists come to 419557376. Taking both from the same pair would break one of the two
    // columns.
    QTest::newRow("v1: the subtree's lists, not the cgroup's own")
        << QByteArray::fromStdString(Fixture("memory-v1.stat")) << 2638213120LL + 419725312 - 16777216 - 4194304
        << 419520512LL + 36864;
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
    // 419180 + 6743552 kB on the lists, less 258320 dirty and 1024 under writeback, leave 6903388
    // kB, about 6742 MiB.
    QCOMPARE(qulonglong(ReclaimableFileCache(memory)), (419180ULL + 6743552 - 258320 - 1024) * 1024);
    // With as much dirty as there is on the lists, the writeback pages push the difference below
    // zero, and it has to stay at 0.
    memory.dirty = memory.activeFile + memory.inactiveFile;
    QCOMPARE(qulonglong(ReclaimableFileCache(memory)), 0ULL);
    // File lists of 16 EiB are as much cache as 64 bits hold, not none.
    QCOMPARE(qulonglong(ReclaimableFileCache(FixtureMemInfo(kExabyteMemInfo))),
             qulonglong(kMostBytes) - (258320ULL + 1024) * 1024);
}

void TarnwellTest::readsPerCpuFree()
{
    // Two zones of two CPUs each; only DMA32's lists hold pages.
    QCOMPARE(qulonglong(ParsePerCpuFree(Fixture("zoneinfo.txt"), kPage)), (2398ULL + 1236) * kPage);
    // A text without zones counts as no pages, not as an error.
    QCOMPARE(qulonglong(ParsePerCpuFree("", kPage)), 0ULL);
}

// In the reason column -1 means that there is work to do; other values are a Reason cast to int.
void TarnwellTest::findsWorkToDo_data()
{
    QTest::addColumn<qulonglong>("target");
    QTest::addColumn<qulonglong>("cache");
    QTest::addColumn<int>("reason");

    const qulonglong fixtureCache = ReclaimableFileCache(FixtureMemInfo());
    QTest::newRow("the fixture machine") << 24427515904ULL << fixtureCache << -1;
    QTest::newRow("a count of 0") << 0ULL << fixtureCache << int(Reason::NothingAsked);
    QTest::newRow("less than a page") << kPage - 1 << fixtureCache << int(Reason::NothingAsked);
    QTest::newRow("one page") << kPage << fixtureCache << -1;
    // 64 MiB is the least cache worth a run and still counts as enough; one page less is too
    // little.
    QTest::newRow("64 MiB of cache") << 104857600ULL << 64 * kMiB << -1;
    QTest::newRow("just under 64 MiB") << 104857600ULL << 64 * kMiB - kPage << int(Reason::LittleCache);
    QTest::newRow("no cache") << 104857600ULL << 0ULL << int(Reason::LittleCache);
}

void TarnwellTest::findsWorkToDo()
{
    QFETCH(qulonglong, target);
    QFETCH(qulonglong, cache);
    QFETCH(int, reason);

    const std::optional<Reason> found = NothingToDo(target, kPage, cache);
    QCOMPARE(found ? int(*found) : -1, reason);
}

void TarnwellTest::setsFloor_data()
{
    QTest::addColumn<qulonglong>("totalMiB");
    QTest::addColumn<qulonglong>("floorBytes");

    // 3 % of 2048 MiB would be only 61 MiB, so the fixed minimum of 256 MiB applies.
    QTest::newRow("small machine keeps 256 MiB") << 2048ULL << 256 * kMiB;
    // The two bounds meet at about 8533 MiB. At 8700 MiB the share is 261 MiB and just wins. The
    // division comes before the multiplication, as integer arithmetic would give another last
    // digit the other way round.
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
    QTest::addColumn<Pressing>("pressing");
    QTest::addColumn<qulonglong>("targetMiB");
    QTest::addColumn<qulonglong>("touchedMiB");
    // An empty list means that no cgroup limits the run.
    QTest::addColumn<qulonglong>("availableMiB");
    // Limit, usage and reclaimable cache of the nearest cgroup, in MiB.
    QTest::addColumn<QList<qulonglong>>("cgroup");
    QTest::addColumn<qulonglong>("bytes");
    QTest::addColumn<QString>("stop");

    // 24000 MiB in all: the floor is 720 MiB; free memory is half of what
    // is available.
    const QList<qulonglong> none;
    const Pressing alone = Pressing::Alone;
    // 128 MiB is the most that a run alone touches between two readings.
    QTest::newRow("full chunk") << alone << 20000ULL << 0ULL << 20000ULL << none << 128 * kMiB << "";
    QTest::newRow("rest of the target") << alone << 20000ULL << 19950ULL << 20000ULL << none << 50 * kMiB << "";
    QTest::newRow("target reached") << alone << 20000ULL << 20000ULL << 5000ULL << none << 0ULL << "";
    QTest::newRow("past the target") << alone << 100ULL << 128ULL << 5000ULL << none << 0ULL << "";
    QTest::newRow("what is left above the floor and the lag")
        << alone << 20000ULL << 9000ULL << 760ULL << none << 32 * kMiB << "";
    QTest::newRow("the least chunk above them") << alone << 20000ULL << 9000ULL << 732ULL << none << 4 * kMiB << "";
    QTest::newRow("less than the least chunk")
        << alone << 20000ULL << 9000ULL << 731ULL << none << 0ULL << "available-floor";
    QTest::newRow("within the lag of the floor")
        << alone << 20000ULL << 9000ULL << 728ULL << none << 0ULL << "available-floor";
    QTest::newRow("at the floor") << alone << 20000ULL << 9000ULL << 720ULL << none << 0ULL << "available-floor";
    QTest::newRow("below the floor, moved by others")
        << alone << 20000ULL << 0ULL << 500ULL << none << 0ULL << "available-floor";
    // 1024 - 752 leaves 272 MiB in the cgroup. Its own floor of 256 MiB and the lag of 8 MiB take
    // 264, so 8 MiB remain although the machine has plenty.
    QTest::newRow("cgroup room smaller") << alone << 20000ULL << 0ULL << 20000ULL << QList<qulonglong>{1024, 752, 0}
                                         << 8 * kMiB << "";
    // Cache can give way and counts as room: 24 MiB free and 400 of cache, less 264, make 160 MiB,
    // which the chunk size cuts to 128.
    QTest::newRow("cgroup cache is room")
        << alone << 20000ULL << 0ULL << 20000ULL << QList<qulonglong>{1024, 1000, 400} << 128 * kMiB << "";
    QTest::newRow("cgroup full") << alone << 20000ULL << 0ULL << 20000ULL << QList<qulonglong>{1024, 1010, 0} << 0ULL
                                 << "cgroup-limit";

    // Beside others, with a target of 20000 MiB: the floor of 720 MiB, the
    // lag and the raise make 968 MiB.
    const Pressing beside = Pressing::BesideOthers;
    // Beside others the largest chunk is 16 MiB, an eighth of that of a run alone, because several
    // such runs may be pressing on the same reading.
    QTest::newRow("beside others: far above the floor, a small chunk")
        << beside << 20000ULL << 0ULL << 20000ULL << none << 16 * kMiB << "";
    QTest::newRow("beside others: the rest of the target")
        << beside << 20000ULL << 19990ULL << 20000ULL << none << 10 * kMiB << "";
    // 980 - 968 = 12 MiB, less than the chunk of 16.
    QTest::newRow("beside others: what is left above the raised floor")
        << beside << 20000ULL << 0ULL << 980ULL << none << 12 * kMiB << "";
    QTest::newRow("beside others: the least chunk above it")
        << beside << 20000ULL << 0ULL << 972ULL << none << 4 * kMiB << "";
    QTest::newRow("beside others: less than the least chunk above it")
        << beside << 20000ULL << 0ULL << 971ULL << none << 0ULL << "available-floor";
    QTest::newRow("beside others: where a run alone still touches a whole chunk")
        << beside << 20000ULL << 0ULL << 900ULL << none << 0ULL << "available-floor";
    // The raise of 240 MiB applies to the cgroup too: 1024 - 510 leaves 514 MiB, and 256 + 8 + 240
    // = 504 of them are kept, so 10 MiB may be touched.
    QTest::newRow("beside others: the cgroup's floor raised as well")
        << beside << 20000ULL << 0ULL << 20000ULL << QList<qulonglong>{1024, 510, 0} << 10 * kMiB << "";
    // 424 MiB of room are below the 504 that must be kept here. A run alone would keep 264 and
    // still touch 128.
    QTest::newRow("beside others: cgroup room a run alone would still press")
        << beside << 20000ULL << 0ULL << 20000ULL << QList<qulonglong>{1024, 600, 0} << 0ULL << "cgroup-limit";
}

void TarnwellTest::sizesPressureChunks()
{
    QFETCH(Pressing, pressing);
    QFETCH(qulonglong, targetMiB);
    QFETCH(qulonglong, touchedMiB);
    QFETCH(qulonglong, availableMiB);
    QFETCH(QList<qulonglong>, cgroup);
    QFETCH(qulonglong, bytes);
    QFETCH(QString, stop);

    std::optional<CgroupFigures> figures;
    if (!cgroup.isEmpty())
        figures = CgroupFigures{cgroup[0] * kMiB, cgroup[1] * kMiB, cgroup[2] * kMiB};
    // Planning works in two steps, as in the other tests of these rules: RoomOf reduces the
    // machine and the cgroup to what is left above the floors, and NextPressureChunk cuts the next
    // chunk from it.
    const Room room = RoomOf(Memory(24000, availableMiB), figures, pressing);
    const ChunkPlan plan = NextPressureChunk(targetMiB * kMiB, touchedMiB * kMiB, room, kPage, pressing);
    QCOMPARE(qulonglong(plan.bytes), bytes);
    QCOMPARE(RuleName(plan.stop), stop);
    // The bytes must be whole pages, whatever bound decided the chunk.
    QCOMPARE(plan.bytes % kPage, 0ULL);
}

// Eight runs beside others take at most 8 x 16 = 128 MiB in a round. One alone with seven beside
// it takes 128 + 7 x 16 = 240, which is exactly the raise. Two alone take 256 a round and,
// starting 2000 MiB above the floor, end 48 MiB below it.
void TarnwellTest::keepsTheFloorWhenRunsMeet_data()
{
    QTest::addColumn<int>("alone");
    QTest::addColumn<int>("beside");
    QTest::addColumn<bool>("keepsFloor");

    QTest::newRow("two beside others") << 0 << 2 << true;
    QTest::newRow("eight beside others") << 0 << 8 << true;
    QTest::newRow("one alone, one beside it") << 1 << 1 << true;
    QTest::newRow("one alone, seven beside it") << 1 << 7 << true;
    // What the claim keeps from happening.
    QTest::newRow("two alone") << 2 << 0 << false;
}

// Runs that meet read the same figures, and each touches the chunk it
// planned from them before any of them reads again: every reading misses
// all the others' last chunks, the most the counters can hide. From 2000 MiB
// above the floor until all have stopped.
void TarnwellTest::keepsTheFloorWhenRunsMeet()
{
    QFETCH(int, alone);
    QFETCH(int, beside);
    QFETCH(bool, keepsFloor);

    MemInfo memory = Memory(24000, 0);
    const std::uint64_t floor = AvailableFloor(memory.total);
    // The free and cache figures stay 0. MemAvailable is the only one that this simulation moves.
    memory.available = floor + 2000 * kMiB;
    std::uint64_t lowest = memory.available;
    std::vector<Pressing> runs(static_cast<std::size_t>(alone), Pressing::Alone);
    runs.insert(runs.end(), static_cast<std::size_t>(beside), Pressing::BesideOthers);
    std::vector<std::uint64_t> touched(runs.size());
    // One pass is one round in which all the runs read, plan and touch. The loop ends after a
    // round in which none of them touched anything.
    for (bool pressing = true; pressing;) {
        pressing = false;
        std::uint64_t taken = 0;
        for (std::size_t run = 0; run < runs.size(); ++run) {
            // The target is the largest possible, so that only the floors can stop a run.
            const ChunkPlan plan = NextPressureChunk(std::numeric_limits<std::uint64_t>::max(), touched[run],
                                                     RoomOf(memory, std::nullopt, runs[run]), kPage, runs[run]);
            touched[run] += plan.bytes;
            taken += plan.bytes;
            pressing = pressing || plan.bytes > 0;
        }
        // Taken off after the whole round, not run by run, which is what makes the runs plan from
        // the same reading. The guard keeps an overdrawn round at 0 instead of wrapping.
        memory.available = taken < memory.available ? memory.available - taken : 0;
        lowest = std::min(lowest, memory.available);
    }
    // Both values are unsigned, so the difference is formed in double to show a shortfall as a
    // negative number.
    const double againstFloor = (double(lowest) - double(floor)) / kMiB;
    QVERIFY2((lowest >= floor) == keepsFloor, qPrintable(QStringLiteral("%1 MiB against the floor").arg(againstFloor)));
}

// Reachable is the cache that can go before a floor is met, and wanted is the part of it that the
// count really needs beyond free memory.
void TarnwellTest::measuresRoom_data()
{
    QTest::addColumn<QList<qulonglong>>("cgroup");
    QTest::addColumn<qulonglong>("free");
    QTest::addColumn<qulonglong>("cache");
    QTest::addColumn<qulonglong>("reachable");
    QTest::addColumn<qulonglong>("targetMiB");
    QTest::addColumn<qulonglong>("wanted");

    // The fixture machine: MemAvailable 22707 MiB above the floor and the
    // lag, 16504 MiB of it free.
    const MemInfo machine = FixtureMemInfo();
    const qulonglong machineCache = ReclaimableFileCache(machine);
    // MemAvailable of 24576131072 bytes, less the floor of 758183853, the lag of 8388608 and
    // 17305452544 free bytes. That is less than the 7069069312 bytes of clean cache, so part of
    // the cache stays.
    const qulonglong machineReach = 6504106067ULL;
    QTest::newRow("the machine: the floor keeps some of the cache")
        << QList<qulonglong>{} << qulonglong(machine.free) << machineCache << machineReach << 30000ULL << machineReach;
    // 16000 MiB fit into the 16504 that are free, so no cache has to go although plenty could.
    QTest::newRow("a count inside free memory wants nothing")
        << QList<qulonglong>{} << qulonglong(machine.free) << machineCache << machineReach << 16000ULL << 0ULL;
    QTest::newRow("a count a little past free memory")
        << QList<qulonglong>{} << qulonglong(machine.free) << machineCache << machineReach << 16704ULL
        << 16704 * kMiB - machine.free;
    // 72 MiB free and 2900 of cache, less 264 for the floor and the lag, make 2708 MiB. Without
    // the free 72 there are 2636 in reach, and a count of 1000 wants 928 of them.
    QTest::newRow("a cgroup limit nearer than free memory")
        << QList<qulonglong>{3072, 3000, 2900} << 72 * kMiB << 2900 * kMiB << 2636 * kMiB << 1000ULL << 928 * kMiB;
    // 200 free and 200 of cache, less 264, leave 136 MiB, which is less than what is free. The
    // floor would be met before the cache is touched, so nothing is in reach and nothing wanted.
    QTest::newRow("a cgroup whose floor keeps all its cache")
        << QList<qulonglong>{1024, 824, 200} << 200 * kMiB << 200 * kMiB << 0ULL << 1000ULL << 0ULL;
    // The limit is close to 2^63 bytes. What it leaves is far more than the machine has, so the
    // machine's own figures apply.
    QTest::newRow("a cgroup without limit is the machine")
        << QList<qulonglong>{8796093022207, 3000, 2900} << qulonglong(machine.free) << machineCache << machineReach
        << 30000ULL << machineReach;
}

void TarnwellTest::measuresRoom()
{
    QFETCH(QList<qulonglong>, cgroup);
    QFETCH(qulonglong, free);
    QFETCH(qulonglong, cache);
    QFETCH(qulonglong, reachable);
    QFETCH(qulonglong, targetMiB);
    QFETCH(qulonglong, wanted);

    std::optional<CgroupFigures> figures;
    if (!cgroup.isEmpty())
        figures = CgroupFigures{cgroup[0] * kMiB, cgroup[1] * kMiB, cgroup[2] * kMiB};
    // Called without a Pressing, RoomOf uses the floors of a run alone; the expected figures
    // depend on that.
    const Room room = RoomOf(FixtureMemInfo(), figures);
    QCOMPARE(qulonglong(room.free), free);
    QCOMPARE(qulonglong(room.cache), cache);
    QCOMPARE(qulonglong(ReachableCache(room)), reachable);
    QCOMPARE(qulonglong(WantedCache(targetMiB * kMiB, room)), wanted);
}

// With maySwap the request is at most half of the remaining cache, and it ends when that half
// falls below 16 MiB. Without it the cache may be asked for down to its last page.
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
    // Half of 74 MiB is 37, well below the full chunk of 128.
    QTest::newRow("swap: half the cache") << 8000 * kMiB << 0ULL << 74 * kMiB << true << 37 * kMiB;
    QTest::newRow("swap: the last of the cache") << 8000 * kMiB << 0ULL << 32 * kMiB << true << 16 * kMiB;
    // One page under 32 MiB makes the half smaller than 16 MiB, so nothing more is requested. The
    // next row shows the same cache taken whole when swapping is ruled out.
    QTest::newRow("swap: under the tail") << 8000 * kMiB << 0ULL << 32 * kMiB - kPage << true << 0ULL;
    QTest::newRow("no swap: under the tail") << 8000 * kMiB << 0ULL << 32 * kMiB - kPage << false << 32 * kMiB - kPage;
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

// In a sequence only the last step may trigger the named rule; an empty name means that no step
// does.
void TarnwellTest::appliesStopRules_data()
{
    QTest::addColumn<std::vector<Step>>("steps");
    QTest::addColumn<QString>("rule");

    // The fixture machine: MemTotal 24680464 kB, so the floor is just over
    // 723 MiB.
    Step calm;
    QTest::newRow("nothing wrong") << std::vector<Step>{calm, calm, calm} << "";

    // 722 and 724 MiB lie on either side of the floor, which is 3 % of about 24102 MiB.
    Step atFloor;
    atFloor.availableMiB = 722;
    QTest::newRow("MemAvailable at the floor") << std::vector<Step>{calm, atFloor} << "available-floor";
    Step aboveFloor;
    aboveFloor.availableMiB = 724;
    QTest::newRow("MemAvailable just above it") << std::vector<Step>{aboveFloor} << "";

    Step swapping;
    swapping.newSwapOuts = 1;
    QTest::newRow("one page swapped out") << std::vector<Step>{swapping} << "swap-out";
    // The swap-out counter does not move here, so the fall of SwapFree has to be enough on its
    // own.
    Step swapShrinks;
    swapShrinks.swapFreeLostKiB = 4;
    QTest::newRow("SwapFree falls") << std::vector<Step>{swapShrinks} << "swap-out";

    Step oomKill;
    oomKill.newOomKills = 1;
    QTest::newRow("an OOM kill") << std::vector<Step>{oomKill} << "oom-kill";

    // 64 MiB are 16384 pages. That many are still allowed, and the next page ends the run.
    Step refaultsAtLimit;
    refaultsAtLimit.newRefaultPages = 64 * kMiB / kPage;
    QTest::newRow("refaults up to 64 MiB") << std::vector<Step>{refaultsAtLimit} << "";
    Step refaultsPast;
    refaultsPast.newRefaultPages = 64 * kMiB / kPage + 1;
    QTest::newRow("refaults past 64 MiB") << std::vector<Step>{refaultsPast} << "refaults";
    // 2^52 pages of 4096 bytes are 2^64 bytes, which a plain product would turn into 0 and so into
    // no refaults at all.
    Step refaultsPastAllBytes;
    refaultsPastAllBytes.newRefaultPages = 1ULL << 52;
    QTest::newRow("refaults of more bytes than 64 bits hold") << std::vector<Step>{refaultsPastAllBytes} << "refaults";

    // 26 of the chunk's 50 ms is just over half and 25 is exactly half. The rule needs more than
    // half in two chunks running, so a calm chunk in between starts the count again.
    Step stalled;
    stalled.stallMs = 26;
    Step halfStalled;
    halfStalled.stallMs = 25;
    QTest::newRow("stalled over half of a chunk once") << std::vector<Step>{calm, stalled, calm, stalled} << "";
    QTest::newRow("stalled over half twice in a row") << std::vector<Step>{calm, stalled, stalled} << "pressure";
    QTest::newRow("stalled exactly half twice") << std::vector<Step>{halfStalled, halfStalled} << "";

    // 18960 + 50 = 19010 ms, just past the 19 s that a run may use. The last chunk's time serves
    // as the forecast for the next.
    Step late;
    late.elapsedMs = 18960;
    late.chunkMs = 50;
    QTest::newRow("next chunk would end past the budget") << std::vector<Step>{calm, late} << "deadline";
    // 14000 + 50 + 5000 = 19050 ms: giving the touched memory back takes time as well and belongs
    // to the same budget.
    Step bigRelease;
    bigRelease.elapsedMs = 14000;
    bigRelease.releaseMs = 5000;
    QTest::newRow("unmapping needs its time") << std::vector<Step>{bigRelease} << "deadline";
    Step slowChunk;
    slowChunk.elapsedMs = 14000;
    slowChunk.chunkMs = 5500;
    QTest::newRow("a slow chunk gives up early") << std::vector<Step>{slowChunk} << "deadline";
    // 13900 + 100 + 5000 is exactly 19000 ms, and a chunk that ends on the budget is still
    // allowed.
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

    const Observation start{FixtureMemInfo(), std::get<VmCounters>(ParseVmStat(Fixture("vmstat.txt"))),
                            ParseFullStall(Fixture("pressure-memory.txt")), std::nullopt};
    // StopRules remembers the previous observation, so one object has to see all the steps in
    // order; a fresh one for each step could not notice two stalled chunks in a row.
    StopRules rules(start, kPage);
    Observation now = start;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        // The figures are set anew from start for each step, so an oddity of one step does not
        // carry over to the next. Only the stall time below accumulates, as the kernel's counter
        // does.
        now.memory.available = step.availableMiB ? step.availableMiB * kMiB : start.memory.available;
        now.memory.swapFree = start.memory.swapFree - step.swapFreeLostKiB * 1024;
        now.counters.swapOuts = start.counters.swapOuts + step.newSwapOuts;
        now.counters.oomKills = start.counters.oomKills + step.newOomKills;
        now.counters.fileRefaults = start.counters.fileRefaults + step.newRefaultPages;
        *now.fullStall += step.stallMs * 1000;
        const ChunkReport chunk{128 * kMiB, std::chrono::milliseconds(step.chunkMs),
                                std::chrono::milliseconds(step.elapsedMs), std::chrono::milliseconds(step.releaseMs)};
        const std::optional<StopRule> stop = rules.Check(now, chunk);
        // A rule that fires before the last step fails the test, so the rows also fix the moment
        // of the stop.
        QCOMPARE(RuleName(stop), i + 1 == steps.size() ? rule : QString());
    }
}

void TarnwellTest::appliesPressureRules_data()
{
    QTest::addColumn<qulonglong>("freeMiB");
    QTest::addColumn<std::vector<PressureStep>>("steps");
    QTest::addColumn<QString>("rule");

    // The fixture machine: 16504 MiB free unless the row says less (its
    // floor is 723 MiB), 6742 MiB of clean cache, asked for all of it.
    const qulonglong plenty = 0;
    // Below the floor of 723 MiB, so free memory can no longer pay for a chunk and reclaim has to.
    const qulonglong little = 100;
    // At 20 ms for 128 MiB the 16504 free MiB are used up in about 2.6 s. The slow step needs
    // about 15.5 s, too long to leave time for freeing cache.
    const PressureStep fast{128, 128, 0, 20};
    const PressureStep slow{128, 128, 0, 120};
    const PressureStep reclaiming{128, 0, 128, 40};
    const PressureStep fruitless{128, 0, 0, 20};
    QTest::newRow("free memory pays, fast enough to reach the cache")
        << plenty << std::vector<PressureStep>{fast, fast} << "";
    QTest::newRow("free memory pays, too slowly to reach the cache")
        << plenty << std::vector<PressureStep>{slow} << "out-of-reach";
    QTest::newRow("reclaim pays") << little << std::vector<PressureStep>{reclaiming, reclaiming} << "";
    QTest::newRow("slow once reclaim has begun is for the deadline to judge")
        << little << std::vector<PressureStep>{reclaiming, PressureStep{128, 0, 128, 2000}} << "";
    QTest::newRow("nothing comes back twice")
        << little << std::vector<PressureStep>{fruitless, fruitless} << "no-progress";
    QTest::newRow("nothing comes back once") << little << std::vector<PressureStep>{fruitless, reclaiming} << "";
    // 32 of 128 MiB is exactly a quarter and counts as progress; the 31 in the next row do not.
    QTest::newRow("a quarter back is progress")
        << little << std::vector<PressureStep>{PressureStep{128, 0, 32, 20}, PressureStep{128, 0, 32, 20}} << "";
    QTest::newRow("less than a quarter back")
        << little << std::vector<PressureStep>{PressureStep{128, 0, 31, 20}, PressureStep{128, 0, 31, 20}}
        << "no-progress";
    // A chunk is judged when free memory paid for no more than half of it. 64 of 128 MiB is still
    // judged, while the 65 of the next row excuse the chunk, and the single fruitless one after it
    // is not enough.
    QTest::newRow("half paid by free memory, the rest from nowhere")
        << little << std::vector<PressureStep>{PressureStep{128, 64, 0, 20}, fruitless} << "no-progress";
    QTest::newRow("more than half paid by free memory")
        << little << std::vector<PressureStep>{PressureStep{128, 65, 0, 20}, fruitless} << "";
    QTest::newRow("nothing comes back while free memory could pay: others freed memory")
        << plenty << std::vector<PressureStep>{fruitless, fruitless} << "";
    // 3 MiB is too small a chunk to say whether reclaim works, so two of them without any return
    // stop nothing.
    QTest::newRow("small last chunks are not judged")
        << little << std::vector<PressureStep>{PressureStep{3, 0, 0, 1}, PressureStep{3, 0, 0, 1}} << "";
}

void TarnwellTest::appliesPressureRules()
{
    QFETCH(qulonglong, freeMiB);
    QFETCH(std::vector<PressureStep>, steps);
    QFETCH(QString, rule);

    MemInfo memory = FixtureMemInfo();
    // 0 keeps the fixture's own free memory.
    if (freeMiB)
        memory.free = freeMiB * kMiB;
    // Without a stall figure the pressure rule has nothing to compare, so it cannot interfere with
    // the rules tested here.
    const Observation start{memory, std::get<VmCounters>(ParseVmStat(Fixture("vmstat.txt"))), std::nullopt, {}};
    // The target is 7000 MiB beyond free memory, more than the 6742 MiB of clean cache, so the
    // next check has to find the wanted amount cut to what is in reach.
    StopRules rules(start, kPage, memory.free + 7000 * kMiB);
    QCOMPARE(qulonglong(rules.wantedCache()), qulonglong(ReachableCache(RoomOf(memory, std::nullopt))));
    Observation now = start;
    std::chrono::milliseconds elapsed(10);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const PressureStep& step = steps[i];
        // Taken off what the previous step left, because free memory and the file lists keep
        // falling from chunk to chunk.
        now.memory.free -= step.freeFallMiB * kMiB;
        now.memory.inactiveFile -= step.cacheFallMiB * kMiB;
        now.memory.available -= step.chunkMiB * kMiB;
        elapsed += std::chrono::milliseconds(step.chunkMs);
        const ChunkReport chunk{step.chunkMiB * kMiB, std::chrono::milliseconds(step.chunkMs), elapsed, {}};
        QCOMPARE(RuleName(rules.Check(now, chunk)), i + 1 == steps.size() ? rule : QString());
    }
}

void TarnwellTest::appliesPressureRulesToExabytes_data()
{
    QTest::addColumn<bool>("nothingFree");
    QTest::addColumn<qulonglong>("chunkBytes");
    QTest::addColumn<qlonglong>("chunkMicroseconds");
    QTest::addColumn<qulonglong>("cacheFallMiB");
    QTest::addColumn<int>("chunks");
    QTest::addColumn<QString>("rule");

    // Asked for all that 64 bits hold, the time the rest would take at the
    // first chunk's pace is past what a count of microseconds holds in the
    // slower rows, and far past the deadline in all of them.
    QTest::newRow("a page in 20 ms") << false << kPage << 20000LL << 0ULL << 1 << "out-of-reach";
    QTest::newRow("a page in a second") << false << kPage << 1000000LL << 0ULL << 1 << "out-of-reach";
    // Even at this pace the 15 EiB of free memory take about 4.2 x 10^15 microseconds, well over a
    // century, before any cache would go.
    QTest::newRow("a page in a microsecond") << false << kPage << 1LL << 0ULL << 1 << "out-of-reach";
    QTest::newRow("a chunk in 20 ms") << false << 128 * kMiB << 20000LL << 0ULL << 1 << "out-of-reach";
    // Once cache has begun to fall, the forecast of how long free memory will last no longer stops
    // the run, however slow the chunk was.
    QTest::newRow("reclaim has begun to pay") << false << kPage << 20000LL << 256ULL << 1 << "";
    // Four times the cache that went is past what 64 bits hold.
    QTest::newRow("4 EiB of cache back for each chunk is progress")
        << true << 128 * kMiB << 20000LL << (4ULL << 40) + 1 << 2 << "";
}

void TarnwellTest::appliesPressureRulesToExabytes()
{
    QFETCH(bool, nothingFree);
    QFETCH(qulonglong, chunkBytes);
    QFETCH(qlonglong, chunkMicroseconds);
    QFETCH(qulonglong, cacheFallMiB);
    QFETCH(int, chunks);
    QFETCH(QString, rule);

    MemInfo memory = FixtureMemInfo(kExabyteMemInfo);
    if (nothingFree)
        memory.free = 0;
    const Observation start{memory, std::get<VmCounters>(ParseVmStat(Fixture("vmstat.txt"))), std::nullopt, {}};
    StopRules rules(start, kPage, kMostBytes);
    Observation now = start;
    const Microseconds chunkTime(chunkMicroseconds);
    Microseconds elapsed = std::chrono::milliseconds(10);
    for (int i = 0; i < chunks; ++i) {
        // Less stops at 0, which the row without free memory needs; a plain difference would wrap
        // to a huge amount of free memory.
        now.memory.free = Less(now.memory.free, chunkBytes);
        now.memory.available -= chunkBytes;
        // In the last row each chunk takes 4 EiB and 1 MiB. Four times that is 16 EiB and 4 MiB,
        // which wraps to 4 MiB in 64 bits and would look like less than the 128 MiB touched. Two
        // such falls still fit in the 15 EiB of the inactive list.
        now.memory.inactiveFile -= cacheFallMiB * kMiB;
        elapsed += chunkTime;
        const ChunkReport chunk{chunkBytes, chunkTime, elapsed, {}};
        QCOMPARE(RuleName(rules.Check(now, chunk)), i + 1 == chunks ? rule : QString());
    }
}

void TarnwellTest::judgesTheEnd_data()
{
    QTest::addColumn<qulonglong>("releasedMiB");
    QTest::addColumn<qulonglong>("wantedMiB");
    QTest::addColumn<bool>("reached");

    QTest::newRow("all of it") << 1000ULL << 1000ULL << true;
    // Seven eighths of what was wanted is enough: 875 of 1000 MiB passes and 874 does not.
    QTest::newRow("seven eighths") << 875ULL << 1000ULL << true;
    QTest::newRow("less") << 874ULL << 1000ULL << false;
    QTest::newRow("nothing of something") << 0ULL << 1000ULL << false;
    QTest::newRow("more than asked") << 1200ULL << 1000ULL << true;
    // Where the exabyte fixture's claims lead: seven or eight times 10 EiB
    // is past what 64 bits hold.
    const qulonglong tenExbibytes = 10ULL << 40;
    // In plain 64-bit products eight times 10 EiB wraps to 0 and seven times to 6 EiB, so a
    // comparison of the two would call a full release a failure.
    QTest::newRow("all of 10 EiB") << tenExbibytes << tenExbibytes << true;
    QTest::newRow("seven eighths of 10 EiB") << tenExbibytes / 8 * 7 << tenExbibytes << true;
    QTest::newRow("less of 10 EiB") << tenExbibytes / 8 * 7 - 1 << tenExbibytes << false;
}

void TarnwellTest::judgesTheEnd()
{
    QFETCH(qulonglong, releasedMiB);
    QFETCH(qulonglong, wantedMiB);
    QFETCH(bool, reached);

    QCOMPARE(ReachedWantedCache(releasedMiB * kMiB, wantedMiB * kMiB), reached);
}

// The estimate is the larger of two figures: 250 ms for each GiB touched, and half of the time
// that touching took.
void TarnwellTest::estimatesRelease_data()
{
    QTest::addColumn<qulonglong>("touched");
    QTest::addColumn<qlonglong>("touchMs");
    QTest::addColumn<qlonglong>("microseconds");

    QTest::newRow("nothing touched") << 0ULL << 0LL << 0LL;
    // An eighth of a GiB at 250 ms each is 31.25 ms, more than half of the 20 ms spent touching.
    QTest::newRow("one chunk") << 128 * kMiB << 20LL << 31250LL;
    QTest::newRow("most of a 24 GiB machine") << 23 * 1024 * kMiB << 4000LL << 5750000LL;
    // 4 GiB would give only 1000 ms, but touching took 12 s, so half of that, 6 s, is expected. A
    // CPU that slowed the touching will slow the release too.
    QTest::newRow("touching slowed by a busy CPU") << 4 * 1024 * kMiB << 12000LL << 6000000LL;
}

void TarnwellTest::estimatesRelease()
{
    QFETCH(qulonglong, touched);
    QFETCH(qlonglong, touchMs);
    QFETCH(qlonglong, microseconds);

    QCOMPARE(qlonglong(ReleaseEstimate(touched, std::chrono::milliseconds(touchMs)).count()), microseconds);
}

void TarnwellTest::budgetsTouching_data()
{
    QTest::addColumn<qlonglong>("elapsedMs");
    QTest::addColumn<qlonglong>("releaseMs");
    QTest::addColumn<qlonglong>("budgetMs");

    QTest::newRow("at the start") << 0LL << 0LL << 19000LL;
    // 19000 - 5000 - 6000 = 8000 ms.
    QTest::newRow("a release to leave time for") << 5000LL << 6000LL << 8000LL;
    // 15000 + 6000 is already past the budget of 19000, and the rest has to be 0, not a negative
    // time.
    QTest::newRow("spent") << 15000LL << 6000LL << 0LL;
}

void TarnwellTest::budgetsTouching()
{
    QFETCH(qlonglong, elapsedMs);
    QFETCH(qlonglong, releaseMs);
    QFETCH(qlonglong, budgetMs);

    const Microseconds budget = TouchBudget(std::chrono::milliseconds(elapsedMs), std::chrono::milliseconds(releaseMs));
    QCOMPARE(qlonglong(std::chrono::duration_cast<std::chrono::milliseconds>(budget).count()), budgetMs);
}

void TarnwellTest::choosesMethod_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QStringList>("writable");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("reclaimFile");

    const QString user = QStringLiteral("/sys/fs/cgroup/user.slice/user-1000.slice/user@1000.service");
    // Both files are writable, and the outer cgroup wins because it covers its children as well.
    QTest::newRow("desktop: the user's service manager")
        << "systemd" << QStringList{user + "/memory.reclaim", user + "/app.slice/memory.reclaim"} << "cgroup-reclaim"
        << user + "/memory.reclaim";
    QTest::newRow("older desktop: only its children") << "systemd" << QStringList{user + "/app.slice/memory.reclaim"}
                                                      << "cgroup-reclaim" << user + "/app.slice/memory.reclaim";
    QTest::newRow("root: the top cgroup")
        << "systemd" << QStringList{"/sys/fs/cgroup/memory.reclaim", user + "/memory.reclaim"} << "cgroup-reclaim"
        << "/sys/fs/cgroup/memory.reclaim";
    // The run's own scope holds little of the cache, so a writable file there must not lead to
    // cgroup reclaim.
    QTest::newRow("own cgroup is no help")
        << "systemd" << QStringList{user + "/app.slice/app-kestrova-4711.scope/memory.reclaim"} << "memory-pressure"
        << "";
    QTest::newRow("nothing writable") << "systemd" << QStringList{} << "memory-pressure"
                                      << "";
    QTest::newRow("memory on v1, the v2 top without reclaim") << "hybrid" << QStringList{} << "memory-pressure"
                                                              << "";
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
    // The callback replaces the check of the real file system: it answers from the row's list and
    // notes each path it was asked about. The test therefore needs no cgroup on the machine.
    const MethodChoice choice = ChooseMethod(mountInfo, selfCgroup, [&](const std::string& path) {
        asked.append(QString::fromStdString(path));
        return writable.contains(asked.last());
    });
    QCOMPARE(QString::fromLatin1(MethodName(choice.method).data()), method);
    QCOMPARE(QString::fromStdString(choice.reclaimFile), reclaimFile);
    // A path with "kestrova" in it would be the caller's own scope, which must not even be probed.
    for (const QString& path : asked)
        QVERIFY2(path.endsWith("/memory.reclaim") && !path.contains("kestrova"), qPrintable(path));
}

void TarnwellTest::findsLimitFiles_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QStringList>("limits");

    const QString v1 = QStringLiteral("/sys/fs/cgroup/memory");
    // The order is part of the expectation: v2 first, then v1 from the innermost cgroup outwards
    // to the top, since a limit on any of these levels can bind the run.
    QTest::newRow("hybrid: v2 top and the v1 memory cgroups")
        << "hybrid"
        << QStringList{"/sys/fs/cgroup/unified/memory.max", "/sys/fs/cgroup/unified/memory.high",
                       v1 + "/process_api/b43b7d61993d4ffa60c00514f154703e/memory.limit_in_bytes",
                       v1 + "/process_api/memory.limit_in_bytes", v1 + "/memory.limit_in_bytes"};
    // The paths begin at the mount point, as a container sees only its own part of the tree. For
    // v2 both memory.max and memory.high count as limits.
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
        // A limit is useless without the matching usage, so each entry has to name the usage file
        // of its own cgroup version.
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
    // mountinfo writes a blank as \040 and a backslash as \134, in octal. Left undecoded, the path
    // would not exist on the file system.
    QTest::newRow("blank and backslash escaped")
        << QByteArray("30 23 0:26 /a\\040b /mnt/my\\040cgroups\\134x rw - cgroup2 none rw\n") << "/a b"
        << "/mnt/my cgroups\\x";
    // The number of optional fields before the lone dash varies and may be 0, so the type has to
    // be found from the dash. This line also lacks the final newline.
    QTest::newRow("no optional fields") << QByteArray("30 23 0:26 / /cg rw - cgroup2 none rw") << "/"
                                        << "/cg";
}

void TarnwellTest::readsMountPaths()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, root);
    QFETCH(QString, point);

    // An unrelated mount comes first, so taking the first line instead of searching for cgroup2
    // would fail.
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
    // The floor of a cgroup is 3 % of its limit when that exceeds 256 MiB. Of about 8796093022208
    // MiB, 97 % are 8532210231541; less 166 of usage and 8 for the lag, rounded down, that gives
    // the expected figure.
    QTest::newRow("v1 without limit: no smaller than the machine")
        << QByteArray("9223372036854771712\n") << QByteArray("174739456\n") << 8532210231367LL;
    // 2048 - 1024 = 1024 MiB, less the floor of 256 and the lag of 8, leave 760.
    QTest::newRow("limit with room") << QByteArray("2147483648\n") << QByteArray("1073741824\n") << 760LL;
    // Only 256 MiB are left under the limit, less than the 264 to be kept, so the headroom is 0
    // and does not wrap.
    QTest::newRow("limit nearly reached") << QByteArray("2147483648\n") << QByteArray("1879048192\n") << 0LL;
    // A limit that cannot be read is treated like no limit, the same as "max".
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
    // The cache figure is 0, so the headroom comes from limit and usage alone.
    const Room room = RoomOf(
        FixtureMemInfo(), parsedLimit ? std::optional<CgroupFigures>({*parsedLimit, *parsedUsage, 0}) : std::nullopt);
    QCOMPARE(room.aboveCgroupFloor ? qlonglong(*room.aboveCgroupFloor / kMiB) : -1LL, headroomMiB);
}

void TarnwellTest::treatsReclaimErrors_data()
{
    QTest::addColumn<bool>("withSwappiness");
    QTest::addColumn<int>("error");
    QTest::addColumn<qulonglong>("leftMiB");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("rule");

    // EINVAL has two meanings. With the key in the request it may come from the key, so one more
    // attempt without it is worthwhile; without the key the request itself is bad and the run
    // fails.
    QTest::newRow("kernel before the swappiness key")
        << true << EINVAL << 512ULL << int(ReclaimAction::RetryWithoutSwappiness) << "";
    QTest::newRow("bad request without the key") << false << EINVAL << 512ULL << int(ReclaimAction::Fail) << "";
    // A 6.1 kernel after all of a user's cache but the pages in use.
    QTest::newRow("the last pages kept") << false << EAGAIN << 0ULL << int(ReclaimAction::Finish) << "";
    // EAGAIN means that the kernel freed less than it was asked for. Below 64 MiB that counts as
    // finished, the same bound under which NothingToDo finds too little cache; from 64 MiB on it
    // is a refusal.
    QTest::newRow("less left than is worth freeing") << true << EAGAIN << 63ULL << int(ReclaimAction::Finish) << "";
    QTest::newRow("much left that the kernel keeps")
        << true << EAGAIN << 64ULL << int(ReclaimAction::Stop) << "reclaim-refused";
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
    // The swappiness key is left out completely in the second form, since a kernel that does not
    // know it rejects the whole request.
    QCOMPARE(QByteArray::fromStdString(ReclaimRequest(134217728, withSwappiness)),
             withSwappiness ? QByteArray("134217728 swappiness=0") : QByteArray("134217728"));
}

// The enums travel as int so that they need no metatype. A 0 for rule or reason is a filler where
// the ending has none, and the expected line shows that it is not printed.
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
        << 3440594944LL << 3957223424LL << int(Method::MemoryPressure) << int(Ending::Stopped) << int(StopRule::Floor)
        << 0
        << QByteArray("freed=3440594944 cache_released=3957223424 method=memory-pressure result=stopped "
                      "rule=available-floor\n");
    // Other programs can take more than the run freed. Such negative amounts are printed as 0, so
    // a reader of the line meets only plain digits.
    QTest::newRow("others took memory meanwhile")
        << -41713664LL << -49152LL << int(Method::MemoryPressure) << int(Ending::Stopped) << int(StopRule::Deadline)
        << 0 << QByteArray("freed=0 cache_released=0 method=memory-pressure result=stopped rule=deadline\n");
    QTest::newRow("cache out of reach") << 0LL << 0LL << int(Method::MemoryPressure) << int(Ending::Stopped)
                                        << int(StopRule::OutOfReach) << 0
                                        << QByteArray("freed=0 cache_released=0 method=memory-pressure "
                                                      "result=stopped rule=out-of-reach\n");
    QTest::newRow("no progress") << 4096LL << 0LL << int(Method::MemoryPressure) << int(Ending::Stopped)
                                 << int(StopRule::NoProgress) << 0
                                 << QByteArray("freed=4096 cache_released=0 method=memory-pressure "
                                               "result=stopped rule=no-progress\n");
    QTest::newRow("another run presses") << 0LL << 0LL << int(Method::MemoryPressure) << int(Ending::Busy) << 0 << 0
                                         << QByteArray("freed=0 cache_released=0 method=memory-pressure "
                                                       "result=busy\n");
    QTest::newRow("the count is free already")
        << 0LL << 0LL << int(Method::MemoryPressure) << int(Ending::NothingToDo) << 0 << int(Reason::AlreadyFree)
        << QByteArray("freed=0 cache_released=0 method=memory-pressure result=nothing-to-do reason=already-free\n");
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

namespace {

// Names instead of numbers make a failed comparison readable. The switch has no default, so a
// compiler can warn when a ClaimStep is added without a name here.
QString StepName(ClaimStep step)
{
    switch (step) {
    case ClaimStep::Hold:
        return QStringLiteral("hold");
    case ClaimStep::WaitForHolder:
        return QStringLiteral("wait");
    case ClaimStep::TryAgain:
        return QStringLiteral("try again");
    case ClaimStep::PressBeside:
        return QStringLiteral("press beside");
    case ClaimStep::Fail:
        return QStringLiteral("fail");
    }
    return {};
}

}

// An error of 0 means that the call worked. The connect columns matter only where bind reported
// EADDRINUSE, because only then is there a holder to ask.
void TarnwellTest::judgesTheClaim_data()
{
    QTest::addColumn<int>("bindError");
    QTest::addColumn<int>("connectError");
    // The holder's user from the peer credentials, -1 for none.
    QTest::addColumn<int>("holder");
    QTest::addColumn<int>("refusedBefore");
    QTest::addColumn<QString>("step");

    // The run's own user is 1000.
    QTest::newRow("bound and listening") << 0 << 0 << -1 << 0 << "hold";
    QTest::newRow("bound after two refusals") << 0 << 0 << -1 << 2 << "hold";
    // Only EADDRINUSE shows that someone holds the claim. Any other bind error says nothing about
    // other runs and fails.
    QTest::newRow("no socket to be had") << EMFILE << 0 << -1 << 0 << "fail";
    QTest::newRow("held by a run of the same user") << EADDRINUSE << 0 << 1000 << 0 << "wait";
    // A run waits for its own user alone. Otherwise another user could hold it up simply by
    // keeping the name; it presses beside them with raised floors instead.
    QTest::newRow("held by another user") << EADDRINUSE << 0 << 65534 << 0 << "press beside";
    QTest::newRow("held by root") << EADDRINUSE << 0 << 0 << 0 << "press beside";
    QTest::newRow("refused: the holder may just have ended") << EADDRINUSE << ECONNREFUSED << -1 << 0 << "try again";
    // Two refusals may be a holder that is just ending. With two already counted, the third
    // decides that the name is bound by something that never listens.
    QTest::newRow("refused a second time") << EADDRINUSE << ECONNREFUSED << -1 << 1 << "try again";
    QTest::newRow("refused a third time: bound, not listening")
        << EADDRINUSE << ECONNREFUSED << -1 << 2 << "press beside";
    QTest::newRow("its queue full") << EADDRINUSE << EAGAIN << -1 << 0 << "press beside";
    QTest::newRow("connecting fails otherwise") << EADDRINUSE << EMFILE << -1 << 0 << "fail";
    // A connection without credentials leaves the holder's user unknown, so neither waiting nor
    // pressing beside it can be justified.
    QTest::newRow("connected without credentials") << EADDRINUSE << 0 << -1 << 0 << "fail";
}

void TarnwellTest::judgesTheClaim()
{
    QFETCH(int, bindError);
    QFETCH(int, connectError);
    QFETCH(int, holder);
    QFETCH(int, refusedBefore);
    QFETCH(QString, step);

    ClaimAttempt attempt{bindError, connectError, std::nullopt};
    // The test is for 0 or more, since root's id 0 is a real holder and must not be dropped.
    if (holder >= 0)
        attempt.holder = static_cast<uid_t>(holder);
    QCOMPARE(StepName(JudgeClaim(attempt, 1000, refusedBefore)), step);
}

void TarnwellTest::measuresChanges_data()
{
    QTest::addColumn<qulonglong>("before");
    QTest::addColumn<qulonglong>("after");
    QTest::addColumn<qlonglong>("change");

    const qulonglong machine = FixtureMemInfo().free;
    const qulonglong exabytes = FixtureMemInfo(kExabyteMemInfo).free;
    QTest::newRow("a rise") << machine << machine + kPage << qlonglong(kPage);
    QTest::newRow("a fall") << machine + kPage << machine << -qlonglong(kPage);
    // The fixture's 15 EiB exceed the 8 EiB that a signed count can hold, so the rise is held at
    // the maximum.
    QTest::newRow("a rise to exabytes") << machine << exabytes << kMostChange;
    QTest::newRow("a fall from exabytes") << exabytes << machine << std::numeric_limits<qlonglong>::min();
    QTest::newRow("all of 64 bits") << 0ULL << qulonglong(kMostBytes) << kMostChange;
    // 2^63 - 1 is exactly the maximum, and 2^63 down to 0 in the next row exactly the minimum.
    // These edges have to come out unchanged, without overflowing on the way.
    QTest::newRow("the largest rise a count holds") << 1ULL << (1ULL << 63) << kMostChange;
    QTest::newRow("the largest fall a count holds") << (1ULL << 63) << 0ULL << std::numeric_limits<qlonglong>::min();
}

// The amounts of the result line: the rise of free memory and the fall of
// the cache between two readings.
void TarnwellTest::measuresChanges()
{
    QFETCH(qulonglong, before);
    QFETCH(qulonglong, after);
    QFETCH(qlonglong, change);

    QCOMPARE(qlonglong(Change(before, after)), change);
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

// A bad command line has its own exit code, 2, apart from the 1 for unreadable figures, and leaves
// standard output empty so that a caller does not find a result line there.
void TarnwellTest::refusesBadCommandLine()
{
    QFETCH(QStringList, arguments);

    const ToolRun run = RunTool(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.output, QByteArray());
    QCOMPARE(run.errors, QByteArray("usage: tarnwell BYTES\n"));
}

// The amounts and the method depend on the machine, so the line is matched against a pattern and
// only its ending is fixed.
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

void TarnwellTest::endsWithoutPressing_data()
{
    QTest::addColumn<qulonglong>("fill");
    QTest::addColumn<qulonglong>("count");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("less than a page asked") << kCgroupFill << kPage - 1 << "result=nothing-to-do reason=nothing-asked";
    QTest::newRow("no cache to free") << 0ULL << kCgroupCount << "result=nothing-to-do reason=little-cache";
    // 568 MiB free and 200 MiB of cache leave 504 MiB above the floor of
    // 256 MiB and the lag: the floor comes before reclaim would begin.
    QTest::newRow("the floor keeps what cache there is")
        << 200 * kMiB << kCgroupCount << "result=nothing-to-do reason=little-cache";
    // 768 - 400 leaves 368 MiB free in the cgroup, more than the 256 asked for, so no cache has to
    // go.
    QTest::newRow("the count is free already")
        << kCgroupFill << 256 * kMiB << "result=nothing-to-do reason=already-free";
}

void TarnwellTest::endsWithoutPressing()
{
    QFETCH(qulonglong, fill);
    QFETCH(qulonglong, count);
    QFETCH(QString, outcome);

    const FilledCgroup cgroup(pressureMethod_, fill);
    if (!cgroup.unavailable().isEmpty())
        QSKIP(qPrintable(cgroup.unavailable()));
    QVERIFY(cgroup.filled());
    const ToolRun run = cgroup.Run(count);

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.errors, QByteArray());
    QCOMPARE(Outcome(run), outcome);
    // Far below the 10 s that a run waits for the claim, so a wait there would be noticed.
    QVERIFY2(run.milliseconds < 2000, qPrintable(QString::number(run.milliseconds)));
}

void TarnwellTest::freesPageCacheAboveFloor()
{
    const FilledCgroup cgroup(pressureMethod_, kCgroupFill);
    if (!cgroup.unavailable().isEmpty())
        QSKIP(qPrintable(cgroup.unavailable()));
    QVERIFY(cgroup.filled());
    QFile memInfo(QStringLiteral("/proc/meminfo"));
    QVERIFY(memInfo.open(QIODevice::ReadOnly));
    const auto machine = ParseMemInfo(memInfo.readAll().toStdString());
    QVERIFY(std::holds_alternative<MemInfo>(machine));
    // This is the floor of the whole machine, not of the cgroup: pressing inside the small group
    // must not take MemAvailable below it either.
    const std::uint64_t floor = AvailableFloor(std::get<MemInfo>(machine).total);

    const ToolRun run = cgroup.Run(kCgroupCount);
    qInfo("tarnwell: %s in %lld ms", run.output.trimmed().constData(), run.milliseconds);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.errors, QByteArray());
    // The limit comes before the count: 768 MiB less 400 MiB of cache and
    // the floor of 256 MiB leave about 490 MiB to touch.
    QCOMPARE(Outcome(run), QStringLiteral("result=stopped rule=cgroup-limit"));
    // About 490 MiB are touched with 368 free, so some 120 MiB come out of the cache, well over
    // the 64 that CacheFell asks for.
    QVERIFY(cgroup.CacheFell());
    if (run.lowestAvailable)
        QVERIFY2(*run.lowestAvailable >= floor,
                 qPrintable(
                     QStringLiteral("MemAvailable fell to %1, the floor is %2").arg(*run.lowestAvailable).arg(floor)));
}

void TarnwellTest::isBusyWhileAnotherRunPresses()
{
    if (!pressureMethod_ || !ownClaims_)
        QSKIP("needs the pressure method and a network namespace of the test's own");
    // The claim is held by this process, and so by the same user as the tool, which is the case in
    // which a run waits. No cgroup is needed because the run never gets to press.
    const std::unique_ptr<PressureClaim> claim = HoldClaim();
    QVERIFY(claim->held());
    const ToolRun run = RunTool({QString::number(256 * kMiB)});

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.output, QByteArray("freed=0 cache_released=0 method=memory-pressure result=busy\n"));
    // The tool waits about 10 s for its turn and then gives up. The lower bound proves the wait,
    // and the upper one that it ends.
    QVERIFY2(run.milliseconds >= 9900 && run.milliseconds < 12000, qPrintable(QString::number(run.milliseconds)));
}

void TarnwellTest::waitsForItsTurn()
{
    if (!pressureMethod_ || !ownClaims_)
        QSKIP("needs the pressure method and a network namespace of the test's own");
    const FilledCgroup cgroup(pressureMethod_, kCgroupFill);
    if (!cgroup.unavailable().isEmpty())
        QSKIP(qPrintable(cgroup.unavailable()));
    QVERIFY(cgroup.filled());

    std::unique_ptr<PressureClaim> claim = HoldClaim();
    QVERIFY(claim->held());
    // RunTool blocks this thread until the tool has ended, so the claim has to be released from
    // another one.
    std::thread otherRunEnds([&claim] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        claim.reset();
    });
    const ToolRun run = cgroup.Run(kCgroupCount);
    // The join has to come before the comparisons, because these return from the function when
    // they fail: the thread would then still use the local claim, and destroying a thread that was
    // not joined ends the program.
    otherRunEnds.join();

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Outcome(run), QStringLiteral("result=stopped rule=cgroup-limit"));
    QVERIFY(cgroup.CacheFell());
    // The run cannot have finished before the claim was released after 1 s; a shorter time would
    // mean that it pressed without waiting.
    QVERIFY2(run.milliseconds >= 1000, qPrintable(QString::number(run.milliseconds)));
}

void TarnwellTest::waitsOnlyForItsOwnUser_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("otherUser");
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<bool>("waits");

    // 1 MiB is free already: past the claim, the run ends without pressing
    // (or finds too little cache to press for).
    const QStringList ends{"result=nothing-to-do reason=already-free", "result=nothing-to-do reason=little-cache"};
    // The claim is held properly here, but by another user, so the run must neither wait nor
    // report busy.
    QTest::newRow("another user's run holds the claim") << "listen" << true << ends << false;
    // A name that is bound without listening refuses connections. After the third refusal the run
    // goes on, so even the same user cannot block it this way.
    QTest::newRow("a socket that takes no connection holds it") << "bind" << false << ends << false;
    QTest::newRow("a run of the same user holds it") << "listen" << false << QStringList{"result=busy"} << true;
}

void TarnwellTest::waitsOnlyForItsOwnUser()
{
    QFETCH(QString, mode);
    QFETCH(bool, otherUser);
    QFETCH(QStringList, outcomes);
    QFETCH(bool, waits);

    if (!pressureMethod_)
        QSKIP("the tool frees by cgroup reclaim here, without the claim");
    // Root makes the holder nobody in the test's own network namespace;
    // another user needs a user namespace, with subordinate ids for a
    // second user in it.
    QStringList command;
    if (::geteuid() == 0 && ownClaims_) {
        command << HolderPath() << mode << (otherUser ? QStringLiteral("65534") : QStringLiteral("0"));
    } else {
        const QStringList userNamespace = UserNamespace(otherUser);
        // A trial with "true" shows whether the machine permits this namespace at all. Without it
        // a refusal would look like a failure of the tool.
        if (RunProgram(userNamespace.first(), userNamespace.mid(1) << QStringLiteral("true")).exitCode != 0)
            QSKIP(otherUser ? "needs root with a network namespace of the test's own, or a user namespace with "
                              "subordinate user ids (newuidmap, /etc/subuid)"
                            : "needs root with a network namespace of the test's own, or a user namespace");
        // User 0 in the namespace is the test's own user and so the same as the tool's; user 1
        // exists only through the subordinate ids.
        command << userNamespace << HolderPath() << mode << (otherUser ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The tool and its count go to the holder as the end of its own command line, so the run takes
    // place while the claim is held.
    command << ToolPath() << QString::number(kMiB);
    const ToolRun run = RunProgram(command.first(), command.mid(1));

    QCOMPARE(run.errors, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(outcomes.contains(Outcome(run)), qPrintable(Outcome(run)));
    // Comparing the two truth values checks both directions: the row that waits must take the full
    // time, and the others must stay below it.
    QVERIFY2((run.milliseconds >= 9900) == waits, qPrintable(QString::number(run.milliseconds) + " ms"));
}

void TarnwellTest::pressesBesideWithTheFloorsRaised()
{
    if (!pressureMethod_ || !ownClaims_)
        QSKIP("needs the pressure method and a network namespace of the test's own");
    // The larger fill is needed here. A run beside others may use 768 - 504 = 264 MiB, which the
    // 368 left free by the usual fill would cover without touching any cache; with 700 MiB of
    // cache only 68 are free.
    const FilledCgroup cgroup(pressureMethod_, kBesideFill);
    if (!cgroup.unavailable().isEmpty())
        QSKIP(qPrintable(cgroup.unavailable()));
    QVERIFY(cgroup.filled());

    // The name is bound but the socket does not listen, so the tool is refused, tries again and
    // then presses beside the holder instead of waiting.
    const int claim = BindClaimName();
    QVERIFY(claim >= 0);
    const ToolRun run = cgroup.Run(kCgroupCount);
    ::close(claim);

    qInfo("tarnwell: %s in %lld ms, %llu MiB of cache left", run.output.trimmed().constData(), run.milliseconds,
          cgroup.CacheLeft() / kMiB);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.errors, QByteArray());
    QCOMPARE(Outcome(run), QStringLiteral("result=stopped rule=cgroup-limit"));
    QVERIFY(cgroup.CacheFell());
    // The floor of 256 MiB, the lag and the raise keep about 504 MiB of the
    // cache; a run alone would keep about 264 MiB.
    QVERIFY2(cgroup.CacheLeft() > 450 * kMiB, qPrintable(QString::number(cgroup.CacheLeft() / kMiB) + " MiB"));
}

void TarnwellTest::goesOnWithoutThreads()
{
    const FilledCgroup cgroup(pressureMethod_, kCgroupFill);
    if (!cgroup.unavailable().isEmpty())
        QSKIP(qPrintable(cgroup.unavailable()));
    QVERIFY(cgroup.filled());

    // A user at the process limit: root is never held to it, so the run
    // gets a user id of its own that nothing else runs as.
    const QTemporaryDir reachable(QStringLiteral("/tmp/kestrova-tarnwell-XXXXXX"));
    const QString tool = CopyForEveryUser(reachable);
    QVERIFY(!tool.isEmpty());
    // Ids from 60000 to 64999, spread by process id so that test runs at the same time rarely
    // share one: process 12345 gets 62345. A shared id would share the process count too.
    const uid_t user = static_cast<uid_t>(60000 + QCoreApplication::applicationPid() % 5000);
    const ToolRun run = cgroup.Run(
        kCgroupCount,
        [user] {
            // The tool itself is the one process allowed, so any thread it tries to create is
            // refused.
            const rlimit one{1, 1};
            // The user id goes last, since the process loses the right to change its group with
            // it. A failure leaves with 126 through _exit, which skips the exit handlers copied
            // from the test process, and shows up in the exit code check.
            if (::setrlimit(RLIMIT_NPROC, &one) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)
                ::_exit(126);
        },
        tool);

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.errors, QByteArray());
    QCOMPARE(Outcome(run), QStringLiteral("result=stopped rule=cgroup-limit"));
    QVERIFY(cgroup.CacheFell());
}

void TarnwellTest::endsInTimeOnABusyCpu()
{
    const FilledCgroup cgroup(pressureMethod_, kCgroupFill);
    if (!cgroup.unavailable().isEmpty())
        QSKIP(qPrintable(cgroup.unavailable()));
    QVERIFY(cgroup.filled());

    // Twelve busy loops share the tool's one CPU with it, and the tool
    // yields to them.
    cpu_set_t allowed;
    QCOMPARE(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    // The search runs down from the highest number to a CPU that this process may use; pinning to
    // a fixed one could fail in a container or under a CPU set.
    int cpu = CPU_SETSIZE - 1;
    while (cpu > 0 && !CPU_ISSET(cpu, &allowed))
        --cpu;
    // Runs in the child between fork and exec, so it affects neither the test nor its watching of
    // MemAvailable. The CPU number is captured by value.
    const auto pin = [cpu] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (::sched_setaffinity(0, sizeof one, &one) != 0)
            ::_exit(124);
    };
    std::vector<std::unique_ptr<QProcess>> loops;
    for (int i = 0; i < 12; ++i) {
        loops.push_back(std::make_unique<QProcess>());
        loops.back()->setChildProcessModifier(pin);
        loops.back()->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        QVERIFY(loops.back()->waitForStarted());
    }
    // The tool goes to the same CPU as the loops and then to the lowest priority, 19. The exit
    // codes 124 and 123 tell a failed pin from a failed change of priority.
    const ToolRun run = cgroup.Run(kCgroupCount, [pin] {
        pin();
        if (::setpriority(PRIO_PROCESS, 0, 19) != 0)
            ::_exit(123);
    });
    // Destroying a QProcess kills its loop and waits for it, so the CPU is free again before the
    // results are judged.
    loops.clear();

    qInfo("tarnwell: %s in %lld ms", run.output.trimmed().constData(), run.milliseconds);
    QCOMPARE(run.exitCode, 0);
    // How far the run gets depends on the share of CPU it receives, so any well-formed ending
    // passes. What counts is the time below.
    QVERIFY2(Outcome(run).startsWith(QStringLiteral("result=")), run.output.constData());
    QVERIFY2(run.milliseconds < 19000, qPrintable(QString::number(run.milliseconds)));
}

void TarnwellTest::readsProcWithinBounds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qulonglong>("junkBytes");
    QTest::addColumn<QByteArray>("errors");

    // 64 MiB is far more than the 65536 bytes the tool accepts, and the message names that bound,
    // so the file is refused for its length and not for its contents.
    QTest::newRow("junk over meminfo") << "/proc/meminfo" << 64 * kMiB
                                       << QByteArray("tarnwell: /proc/meminfo: longer than 65536 bytes\n");
    // An empty file passes the length check and fails in the parser instead, with the same message
    // as in rejectsVmStat.
    QTest::newRow("empty vmstat") << "/proc/vmstat" << 0ULL
                                  << QByteArray("tarnwell: /proc/vmstat: no pswpout counter\n");
}

void TarnwellTest::readsProcWithinBounds()
{
    QFETCH(QString, file);
    QFETCH(qulonglong, junkBytes);
    QFETCH(QByteArray, errors);

    // Any user may bind-mount over /proc in a mount namespace of a user
    // namespace of their own.
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        QSKIP("bind-mounting over /proc needs unshare");
    const QStringList privateMounts{QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                                    QStringLiteral("--mount")};
    if (const QString unavailable = MountNamespaceUnavailable(privateMounts); !unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QTemporaryDir scratch(QDir::currentPath() + QStringLiteral("/tarnwell-XXXXXX"));
    QVERIFY(scratch.isValid());
    QFile junk(scratch.filePath(QStringLiteral("junk")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // Written in blocks of 1 MiB, 64 of them for the first row. With 0 bytes the loop does not run
    // and the file stays empty.
    const QByteArray block(static_cast<int>(kMiB), 'k');
    for (qulonglong written = 0; written < junkBytes; written += kMiB)
        QCOMPARE(junk.write(block), block.size());
    // Flushes the last of the junk, which has to be in the file before it is mounted over the one
    // in /proc.
    junk.close();

    // exec makes the exit code that of the tool. If the mount fails, the tool does not run at all,
    // and the missing message fails the comparison.
    const QString script = QStringLiteral("mount --bind \"$1\" \"$2\" && exec \"$3\" 268435456");
    const ToolRun run = RunProgram(unshare,
                                   privateMounts
                                       + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), script,
                                                     QStringLiteral("sh"), junk.fileName(), file, ToolPath()});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.output, QByteArray());
    QCOMPARE(run.errors, errors);
}

int main(int argc, char** argv)
{
    // A network namespace of its own gives the test its own abstract socket
    // names, so its claims meet neither other test runs nor a user's run.
    const bool ownClaims = EnterOwnNetworkNamespace();
    // Created only after the attempt to enter the namespace, which needs a process with a single
    // thread. It must exist before the tests, because the paths of the tools are derived from the
    // application's folder.
    QCoreApplication application(argc, argv);
    TarnwellTest test(ownClaims);
    // qExec returns 0 when all tests passed, so its result can serve as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnwell.moc"
