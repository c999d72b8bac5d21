// SPDX-License-Identifier: GPL-3.0-or-later
#include "Arguments.h"
#include "CgroupReclaimer.h"
#include "Cgroups.h"
#include "FreeingRules.h"
#include "MemoryToucher.h"
#include "PressureClaim.h"
#include "ResultLine.h"
#include "Saturating.h"
#include "SystemReadings.h"
#include "common/FileDescriptorIo.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <variant>

namespace {

using namespace Tarnwell;
using Clock = std::chrono::steady_clock;

constexpr const char* kOomScoreAdjPath = "/proc/self/oom_score_adj";

struct Failure
{
    std::string message;
};

using RunResult = std::variant<Ending, Failure>;

Ending Stopped(StopRule rule)
{
    return {Ending::Stopped, rule, {}};
}

Microseconds Since(Clock::time_point start)
{
    return std::chrono::duration_cast<Microseconds>(Clock::now() - start);
}

std::string Errno(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// Should the kernel still run out of memory, the tool is the process it
// kills: the rest of the session is what the run protects.
bool OfferToOomKiller()
{
    int fd;
    do
        fd = ::open(kOomScoreAdjPath, O_WRONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    const bool written = HelperIo::WriteAll(fd, "1000");
    const int writeError = errno;
    ::close(fd);
    errno = writeError;
    return written;
}

// A fresh reading after a chunk, kept for sizing the next one; the run's
// end when a stop rule fires or the reading fails.
std::optional<RunResult> AfterChunk(StopRules& rules, const ChunkReport& chunk, Observation& latest,
                                    const std::vector<LimitFiles>& limits = {})
{
    const auto now = ReadObservation(limits);
    if (const auto* error = std::get_if<ReadError>(&now))
        return Failure{error->message};
    const Observation& observation = std::get<Observation>(now);
    if (const std::optional<StopRule> rule = rules.Check(observation, chunk))
        return Stopped(*rule);
    latest = observation;
    return std::nullopt;
}

RunResult RunMemoryPressure(std::uint64_t target, const Observation& start, std::size_t pageSize,
                            const std::vector<LimitFiles>& limits, Pressing pressing, Clock::time_point started)
{
    const Room startRoom = RoomOf(start.memory, start.cgroup, pressing);
    if (target <= startRoom.free)
        return Ending{Ending::NothingToDo, {}, Reason::AlreadyFree};
    // Pressing would use up all free memory only to meet the floor first.
    if (ReachableCache(startRoom) < kLeastCacheWorthFreeing)
        return Ending{Ending::NothingToDo, {}, Reason::LittleCache};
    if (!OfferToOomKiller())
        return Failure{Errno(kOomScoreAdjPath)};
    StopRules rules(start, pageSize, target, pressing);
    MemoryToucher toucher(pageSize);
    Observation latest = start;
    Microseconds touchTime{};
    for (;;) {
        const ChunkPlan plan = NextPressureChunk(target, toucher.touched(),
                                                 RoomOf(latest.memory, latest.cgroup, pressing), pageSize, pressing);
        if (plan.stop)
            return Stopped(*plan.stop);
        if (plan.bytes == 0)
            break;
        const Clock::time_point chunkStart = Clock::now();
        const Microseconds untilDeadline =
            TouchBudget(Since(started), ReleaseEstimate(toucher.touched() + plan.bytes, touchTime));
        // Huge pages fault in twice as fast, but on a machine whose free
        // memory is fragmented every fault waits for compaction, which the
        // pressure rule rightly takes for a stalling machine.
        const std::int64_t touched =
            toucher.Touch(plan.bytes, false, chunkStart + std::min(untilDeadline, kLongestChunk));
        if (touched < 0)
            return Failure{Errno("touching memory")};
        const Microseconds chunkTime = Since(chunkStart);
        touchTime += chunkTime;
        if (static_cast<std::uint64_t>(touched) < plan.bytes && untilDeadline <= kLongestChunk)
            return Stopped(StopRule::Deadline);
        const ChunkReport chunk{static_cast<std::uint64_t>(touched), chunkTime, Since(started),
                                ReleaseEstimate(toucher.touched() + kChunkBytes, touchTime)};
        if (std::optional<RunResult> end = AfterChunk(rules, chunk, latest, limits))
            return *end;
    }
    const std::uint64_t left = RoomOf(latest.memory, latest.cgroup).cache;
    const std::uint64_t released = startRoom.cache > left ? startRoom.cache - left : 0;
    return ReachedWantedCache(released, rules.wantedCache()) ? Ending{} : Stopped(StopRule::NoProgress);
}

std::string CgroupStat(const std::string& reclaimFile)
{
    return ReadOrEmpty(reclaimFile.substr(0, reclaimFile.rfind('/')) + "/memory.stat");
}

// The cgroup's own account of its cache where it keeps one; the top cgroup
// has none, and there the machine's figures are its own.
std::uint64_t CgroupReclaimable(const std::string& reclaimFile, const MemInfo& memory)
{
    return ParseCgroupReclaimable(CgroupStat(reclaimFile)).value_or(ReclaimableFileCache(memory));
}

// The cache whose fall the line reports: with memory.reclaim that of the
// cgroup reclaimed from, so that others' cache coming and going meanwhile
// is not counted as the tool's.
std::uint64_t CacheOnLists(const MethodChoice& choice, const MemInfo& memory)
{
    const std::uint64_t machine = Plus(memory.activeFile, memory.inactiveFile);
    if (choice.method != Method::CgroupReclaim)
        return machine;
    return ParseCgroupFileLists(CgroupStat(choice.reclaimFile)).value_or(machine);
}

RunResult RunCgroupReclaim(std::uint64_t target, const Observation& start, std::size_t pageSize,
                           const MethodChoice& choice, CgroupReclaimer& reclaimer, Clock::time_point started)
{
    StopRules rules(start, pageSize);
    std::uint64_t reclaimed = 0;
    Observation latest = start;
    for (;;) {
        const bool maySwap = !reclaimer.withSwappiness() && latest.memory.swapFree > 0;
        const std::uint64_t bytes =
            NextReclaimChunk(target, reclaimed, CgroupReclaimable(choice.reclaimFile, latest.memory), maySwap);
        if (bytes < pageSize)
            return Ending{};
        const Clock::time_point chunkStart = Clock::now();
        if (const int error = reclaimer.Reclaim(bytes)) {
            const ReclaimVerdict verdict = ClassifyReclaimError(error, reclaimer.withSwappiness(),
                                                                CgroupReclaimable(choice.reclaimFile, latest.memory));
            if (verdict.action == ReclaimAction::RetryWithoutSwappiness) {
                reclaimer.DropSwappiness();
                continue;
            }
            if (verdict.action == ReclaimAction::Finish)
                return Ending{};
            if (verdict.action == ReclaimAction::Stop)
                return Stopped(*verdict.rule);
            errno = error;
            return Failure{Errno(choice.reclaimFile)};
        }
        reclaimed += bytes;
        if (std::optional<RunResult> end = AfterChunk(rules, {bytes, Since(chunkStart), Since(started), {}}, latest))
            return *end;
    }
}

// Free memory as the line counts it: MemFree and the free pages on the
// per-CPU lists, so that what reclaim freed is counted when it is freed.
std::uint64_t FreeMemory(const MemInfo& memory, std::size_t pageSize)
{
    return Plus(memory.free, ParsePerCpuFree(ReadOrEmpty("/proc/zoneinfo"), pageSize));
}

int Fail(const std::string& message)
{
    HelperIo::WriteAll(STDERR_FILENO, "tarnwell: " + message + "\n");
    return 1;
}

int Report(const std::string& line)
{
    if (!HelperIo::WriteAll(STDOUT_FILENO, line))
        return Fail(Errno("standard output"));
    return 0;
}

}

int main(int argc, char** argv)
{
    const Clock::time_point started = Clock::now();
    const std::optional<std::uint64_t> target = ParseByteCount(argc, argv);
    if (!target) {
        HelperIo::WriteAll(STDERR_FILENO, "usage: tarnwell BYTES\n");
        return 2;
    }
    // The chunks end well before the deadline; should one reclaim or fault
    // still hang in the kernel, the alarm's default action ends the tool,
    // and its memory goes back with it. An ignored signal would stay
    // ignored across the exec that started us.
    ::signal(SIGALRM, SIG_DFL);
    ::alarm(static_cast<unsigned>(std::chrono::duration_cast<std::chrono::seconds>(kDeadline).count()));

    const long pageSizeValue = ::sysconf(_SC_PAGESIZE);
    const std::size_t pageSize = pageSizeValue > 0 ? static_cast<std::size_t>(pageSizeValue) : 4096;
    const std::string mountInfo = ReadOrEmpty("/proc/self/mountinfo");
    const std::string selfCgroup = ReadOrEmpty("/proc/self/cgroup");
    int reclaimFile = -1;
    const MethodChoice choice = ChooseMethod(mountInfo, selfCgroup, [&reclaimFile](const std::string& path) {
        reclaimFile = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        return reclaimFile >= 0;
    });
    const std::unique_ptr<CgroupReclaimer> reclaimer =
        reclaimFile >= 0 ? std::make_unique<CgroupReclaimer>(reclaimFile) : nullptr;

    const std::vector<LimitFiles> limits =
        reclaimer ? std::vector<LimitFiles>{} : MemoryLimitFiles(mountInfo, selfCgroup);
    // Two pressure runs that meet each size their chunks from the same free
    // memory and together pass the floor, so the machine has one at a time;
    // a run that cannot take its turn with the claim's holder presses
    // beside it with room to spare for both.
    std::unique_ptr<PressureClaim> claim;
    Pressing pressing = Pressing::Alone;
    if (!reclaimer && *target >= pageSize) {
        claim = std::make_unique<PressureClaim>(started + kLongestClaimWait);
        if (claim->busy())
            return Report(ResultLine(0, 0, choice.method, Ending{Ending::Busy}));
        if (claim->besideAnother())
            pressing = Pressing::BesideOthers;
        else if (!claim->held()) {
            errno = claim->error();
            return Fail(Errno("claiming the pressure run"));
        }
    }

    const auto before = ReadObservation(limits);
    if (const auto* error = std::get_if<ReadError>(&before))
        return Fail(error->message);
    const Observation& start = std::get<Observation>(before);
    const std::uint64_t freeBefore = FreeMemory(start.memory, pageSize);
    const std::uint64_t cacheBefore = CacheOnLists(choice, start.memory);

    const std::uint64_t cache = choice.method == Method::CgroupReclaim
        ? CgroupReclaimable(choice.reclaimFile, start.memory)
        : RoomOf(start.memory, start.cgroup).cache;
    RunResult result;
    if (const std::optional<Reason> reason = NothingToDo(*target, pageSize, cache))
        result = Ending{Ending::NothingToDo, {}, *reason};
    else if (reclaimer)
        result = RunCgroupReclaim(*target, start, pageSize, choice, *reclaimer, started);
    else
        result = RunMemoryPressure(*target, start, pageSize, limits, pressing, started);
    if (const auto* failure = std::get_if<Failure>(&result))
        return Fail(failure->message);

    const auto after = ReadObservation();
    if (const auto* error = std::get_if<ReadError>(&after))
        return Fail(error->message);
    const MemInfo& end = std::get<Observation>(after).memory;
    return Report(ResultLine(Change(freeBefore, FreeMemory(end, pageSize)),
                             Change(CacheOnLists(choice, end), cacheBefore), choice.method, std::get<Ending>(result)));
}
