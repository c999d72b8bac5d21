#include "FreeingRules.h"

#include "Cgroups.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr std::uint64_t kLeastFloor = 256 * Tarnwell::kMebibyte;
constexpr int kStalledChunksToStop = 2;
constexpr std::uint64_t kCounterLag = 8 * Tarnwell::kMebibyte;
constexpr std::uint64_t kReleaseMicrosecondsPerGibibyte = 250000;
constexpr std::uint64_t kReclaimTail = 32 * Tarnwell::kMebibyte;

std::uint64_t Less(std::uint64_t from, std::uint64_t amount)
{
    return amount < from ? from - amount : 0;
}

}

std::string_view Tarnwell::MethodName(Method method)
{
    switch (method) {
    case Method::CgroupReclaim:
        return "cgroup-reclaim";
    case Method::MemoryPressure:
        return "memory-pressure";
    }
    return {};
}

std::string_view Tarnwell::StopRuleName(StopRule rule)
{
    switch (rule) {
    case StopRule::Floor:
        return "available-floor";
    case StopRule::SwapOut:
        return "swap-out";
    case StopRule::OomKill:
        return "oom-kill";
    case StopRule::Refaults:
        return "refaults";
    case StopRule::Pressure:
        return "pressure";
    case StopRule::Deadline:
        return "deadline";
    case StopRule::CgroupLimit:
        return "cgroup-limit";
    case StopRule::ReclaimRefused:
        return "reclaim-refused";
    case StopRule::Interrupted:
        return "interrupted";
    }
    return {};
}

std::optional<Tarnwell::Reason> Tarnwell::NothingToDo(std::uint64_t target, std::uint64_t reclaimableCache)
{
    if (target == 0)
        return Reason::NothingAsked;
    if (reclaimableCache < kLeastCacheWorthFreeing)
        return Reason::LittleCache;
    return std::nullopt;
}

std::uint64_t Tarnwell::AvailableFloor(std::uint64_t memTotal)
{
    return std::max(kLeastFloor, memTotal / 100 * 3);
}

std::uint64_t Tarnwell::CgroupHeadroom(std::uint64_t limit, std::uint64_t usage)
{
    return Less(Less(limit, usage), AvailableFloor(limit));
}

Tarnwell::ChunkPlan Tarnwell::NextPressureChunk(std::uint64_t target, std::uint64_t touched, const MemInfo& memory,
                                                std::optional<std::uint64_t> cgroupHeadroom, std::uint64_t pageSize)
{
    const std::uint64_t left = Less(target, touched);
    if (left < pageSize)
        return {};
    // MemAvailable is summed from per-CPU counters that lag by a few pages
    // each, so the last chunks stop short of the floor rather than on it.
    const std::uint64_t aboveFloor =
        Less(memory.available, AvailableFloor(memory.total) + kCounterLag);
    if (aboveFloor < pageSize)
        return {0, StopRule::Floor};
    if (cgroupHeadroom && *cgroupHeadroom < pageSize)
        return {0, StopRule::CgroupLimit};
    std::uint64_t bytes = std::min({kChunkBytes, left, aboveFloor});
    if (cgroupHeadroom)
        bytes = std::min(bytes, *cgroupHeadroom);
    return {bytes / pageSize * pageSize, std::nullopt};
}

std::uint64_t Tarnwell::NextReclaimChunk(std::uint64_t target, std::uint64_t reclaimed, std::uint64_t reclaimable,
                                         bool maySwap)
{
    if (maySwap)
        reclaimable = reclaimable < kReclaimTail ? 0 : reclaimable / 2;
    return std::min({kChunkBytes, Less(target, reclaimed), reclaimable});
}

std::string Tarnwell::ReclaimRequest(std::uint64_t bytes, bool withSwappiness)
{
    return std::to_string(bytes) + (withSwappiness ? " swappiness=0" : "");
}

Tarnwell::ReclaimVerdict Tarnwell::ClassifyReclaimError(int error, bool withSwappiness,
                                                        std::uint64_t reclaimableLeft)
{
    if (error == EINVAL && withSwappiness)
        return {ReclaimAction::RetryWithoutSwappiness, std::nullopt};
    if (error == EAGAIN && reclaimableLeft < kLeastCacheWorthFreeing)
        return {ReclaimAction::Finish, std::nullopt};
    if (error == EAGAIN)
        return {ReclaimAction::Stop, StopRule::ReclaimRefused};
    if (error == EINTR)
        return {ReclaimAction::Stop, StopRule::Interrupted};
    return {ReclaimAction::Fail, std::nullopt};
}

Tarnwell::Microseconds Tarnwell::ReleaseEstimate(std::uint64_t touchedBytes)
{
    const std::uint64_t mebibytes = touchedBytes / kMebibyte;
    return Microseconds(static_cast<Microseconds::rep>(mebibytes * kReleaseMicrosecondsPerGibibyte / 1024));
}

Tarnwell::StopRules::StopRules(const Observation& start, std::uint64_t pageSize)
    : start_(start), previous_(start), pageSize_(pageSize)
{
}

std::optional<Tarnwell::StopRule> Tarnwell::StopRules::Check(const Observation& now, Microseconds chunkTime,
                                                             Microseconds elapsed, Microseconds release)
{
    const bool stalled = StalledOverHalf(now, chunkTime);
    stalledChunks_ = stalled ? stalledChunks_ + 1 : 0;
    previous_ = now;

    if (now.memory.available <= AvailableFloor(now.memory.total))
        return StopRule::Floor;
    if (now.counters.swapOuts > start_.counters.swapOuts || now.memory.swapFree < start_.memory.swapFree)
        return StopRule::SwapOut;
    if (now.counters.oomKills > start_.counters.oomKills)
        return StopRule::OomKill;
    if (Less(now.counters.fileRefaults, start_.counters.fileRefaults) * pageSize_ > kRefaultLimit)
        return StopRule::Refaults;
    if (stalledChunks_ >= kStalledChunksToStop)
        return StopRule::Pressure;
    if (elapsed + chunkTime + release > kDeadline - kEndReserve)
        return StopRule::Deadline;
    return std::nullopt;
}

bool Tarnwell::StopRules::StalledOverHalf(const Observation& now, Microseconds chunkTime) const
{
    if (!now.fullStall || !previous_.fullStall)
        return false;
    const std::uint64_t stall = Less(*now.fullStall, *previous_.fullStall);
    return stall * 2 > static_cast<std::uint64_t>(chunkTime.count());
}

Tarnwell::MethodChoice Tarnwell::ChooseMethod(std::string_view mountInfo, std::string_view selfCgroup,
                                              const std::function<bool(const std::string&)>& writable)
{
    const std::optional<CgroupMount> mount = FindUnifiedMount(mountInfo);
    const std::optional<std::string> path = UnifiedCgroupPath(selfCgroup);
    if (mount && path) {
        for (const std::string& folder : ReclaimCandidates(*mount, *path)) {
            const std::string reclaimFile = folder + "/memory.reclaim";
            if (writable(reclaimFile))
                return {Method::CgroupReclaim, reclaimFile};
        }
    }
    return {Method::MemoryPressure, {}};
}
