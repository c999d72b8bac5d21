// SPDX-License-Identifier: GPL-3.0-or-later
#include "FreeingRules.h"

#include "Cgroups.h"
#include "Saturating.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr std::uint64_t kLeastFloor = 256 * Tarnwell::kMebibyte;
constexpr int kStalledChunksToStop = 2;
// Added on top of each floor in RoomOf, so that lagging counters do not let a chunk land on the
// floor itself.
constexpr std::uint64_t kCounterLag = 8 * Tarnwell::kMebibyte;
constexpr std::uint64_t kReleaseMicrosecondsPerGibibyte = 250000;
// A chunk that free memory could not have paid for, and did not pay half
// of, had to reclaim; one that got less than a quarter of that back from
// the cache found next to none there. It takes two such chunks in a row, as
// other programs' exits can make one look so.
constexpr std::uint64_t kUnpaidShareDivisor = 2;
constexpr std::uint64_t kReleasedShareDivisor = 4;
constexpr int kFruitlessChunksToStop = 2;
// Counters move while the run reads them: a run that touched its whole
// target and saw seven eighths of the wanted cache go has freed it.
constexpr std::uint64_t kReachedNumerator = 7;
constexpr std::uint64_t kReachedDenominator = 8;
constexpr std::uint64_t kReclaimTail = 32 * Tarnwell::kMebibyte;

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
    case StopRule::NoProgress:
        return "no-progress";
    case StopRule::OutOfReach:
        return "out-of-reach";
    }
    return {};
}

std::optional<Tarnwell::Reason> Tarnwell::NothingToDo(std::uint64_t target, std::uint64_t pageSize,
                                                      std::uint64_t reclaimableCache)
{
    // Less than a page cannot be touched. This is tested first, so a zero target reports
    // NothingAsked even when there is little cache too.
    if (target < pageSize)
        return Reason::NothingAsked;
    if (reclaimableCache < kLeastCacheWorthFreeing)
        return Reason::LittleCache;
    return std::nullopt;
}

std::uint64_t Tarnwell::AvailableFloor(std::uint64_t memTotal)
{
    // Three percent, but at least 256 MiB: 4 GiB keeps 256 MiB, 16 GiB about 491 MiB. Dividing
    // before multiplying keeps a huge cgroup limit, which also comes through here, from
    // overflowing.
    return std::max(kLeastFloor, memTotal / 100 * 3);
}

Tarnwell::Room Tarnwell::RoomOf(const MemInfo& memory, const std::optional<CgroupFigures>& cgroup, Pressing pressing)
{
    const std::uint64_t margin = kCounterLag + (pressing == Pressing::BesideOthers ? kBesideFloorRaise : 0);
    Room room{memory.free, ReclaimableFileCache(memory), Less(memory.available, AvailableFloor(memory.total) + margin),
              std::nullopt};
    if (!cgroup)
        return room;
    const std::uint64_t cgroupFree = Less(cgroup->limit, cgroup->usage);
    room.aboveCgroupFloor = Less(Plus(cgroupFree, cgroup->reclaimable), AvailableFloor(cgroup->limit) + margin);
    if (cgroupFree < room.free) {
        room.free = cgroupFree;
        room.cache = cgroup->reclaimable;
    }
    return room;
}

std::uint64_t Tarnwell::ReachableCache(const Room& room)
{
    const std::uint64_t aboveFloors = std::min(room.aboveFloor, room.aboveCgroupFloor.value_or(room.aboveFloor));
    // Touched memory uses up free memory before it pushes out cache, so just the part of the room
    // beyond free counts. With 1272 above the lower floor, 512 free and 1024 of cache, 760 can be
    // reached.
    return std::min(room.cache, Less(aboveFloors, room.free));
}

std::uint64_t Tarnwell::WantedCache(std::uint64_t target, const Room& room)
{
    // Free memory pays for the first part of the target: of 1000 MiB with 512 free, 488 have to
    // come from cache, if that much can be reached.
    return std::min(ReachableCache(room), Less(target, room.free));
}

Tarnwell::ChunkPlan Tarnwell::NextPressureChunk(std::uint64_t target, std::uint64_t touched, const Room& room,
                                                std::uint64_t pageSize, Pressing pressing)
{
    const std::uint64_t largest = pressing == Pressing::BesideOthers ? kBesideChunkBytes : kChunkBytes;
    const std::uint64_t left = Less(target, touched);
    if (left < pageSize)
        return {};
    // MemAvailable is summed from per-CPU counters that lag by a few pages
    // each, so the last chunks stop short of the floor rather than on it.
    if (room.aboveFloor < kLeastChunkBytes)
        return {0, StopRule::Floor};
    if (room.aboveCgroupFloor && *room.aboveCgroupFloor < kLeastChunkBytes)
        return {0, StopRule::CgroupLimit};
    const std::uint64_t bytes =
        std::min({largest, left, room.aboveFloor, room.aboveCgroupFloor.value_or(largest)}) / pageSize * pageSize;
    return {bytes, std::nullopt};
}

std::uint64_t Tarnwell::NextReclaimChunk(std::uint64_t target, std::uint64_t reclaimed, std::uint64_t reclaimable,
                                         bool maySwap)
{
    // Without swappiness=0 the kernel may swap instead of dropping cache, so half of the cache is
    // asked for at most and a small rest is left alone. If each request is met, 100 MiB allow 50,
    // then 25, then nothing, as 25 is below the tail.
    if (maySwap)
        reclaimable = reclaimable < kReclaimTail ? 0 : reclaimable / 2;
    return std::min({kChunkBytes, Less(target, reclaimed), reclaimable});
}

std::string Tarnwell::ReclaimRequest(std::uint64_t bytes, bool withSwappiness)
{
    return std::to_string(bytes) + (withSwappiness ? " swappiness=0" : "");
}

Tarnwell::ReclaimVerdict Tarnwell::ClassifyReclaimError(int error, bool withSwappiness, std::uint64_t reclaimableLeft)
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

Tarnwell::Microseconds Tarnwell::ReleaseEstimate(std::uint64_t touchedBytes, Microseconds touchTime)
{
    const std::uint64_t mebibytes = touchedBytes / kMebibyte;
    // The slower of two guesses: a quarter second per GiB, or half the time the touching took. For
    // 2 GiB touched in 1.6 s these are 0.5 s and 0.8 s, so 0.8 s is set aside.
    return std::max(Microseconds(static_cast<Microseconds::rep>(mebibytes * kReleaseMicrosecondsPerGibibyte / 1024)),
                    touchTime / 2);
}

Tarnwell::Microseconds Tarnwell::TouchBudget(Microseconds elapsed, Microseconds release)
{
    return std::max(Microseconds::zero(), kDeadline - kEndReserve - release - elapsed);
}

bool Tarnwell::ReachedWantedCache(std::uint64_t released, std::uint64_t wanted)
{
    // released / wanted >= 7/8, without a product that could pass 64 bits.
    static_assert(kReachedDenominator - kReachedNumerator == 1);
    return released >= wanted - wanted / kReachedDenominator;
}

Tarnwell::StopRules::StopRules(const Observation& start, std::uint64_t pageSize,
                               std::optional<std::uint64_t> pressureTarget, Pressing pressing)
    : start_(start)
    , previous_(start)
    , pageSize_(pageSize)
    , target_(pressureTarget)
    , pressing_(pressing)
    , wanted_(pressureTarget ? WantedCache(*pressureTarget, RoomOf(start.memory, start.cgroup, pressing)) : 0)
{}

std::optional<Tarnwell::StopRule> Tarnwell::StopRules::Check(const Observation& now, const ChunkReport& chunk)
{
    const bool stalled = StalledOverHalf(now, chunk.time);
    stalledChunks_ = stalled ? stalledChunks_ + 1 : 0;
    touched_ += chunk.bytes;
    touchTime_ += chunk.time;
    const Room room = RoomOf(now.memory, now.cgroup, pressing_);
    fruitlessChunks_ = target_ && FreedNothing(room, chunk.bytes) ? fruitlessChunks_ + 1 : 0;
    previous_ = now;

    if (now.memory.available <= AvailableFloor(now.memory.total))
        return StopRule::Floor;
    if (now.counters.swapOuts > start_.counters.swapOuts || now.memory.swapFree < start_.memory.swapFree)
        return StopRule::SwapOut;
    if (now.counters.oomKills > start_.counters.oomKills)
        return StopRule::OomKill;
    if (Times(Less(now.counters.fileRefaults, start_.counters.fileRefaults), pageSize_) > kRefaultLimit)
        return StopRule::Refaults;
    if (stalledChunks_ >= kStalledChunksToStop)
        return StopRule::Pressure;
    if (fruitlessChunks_ >= kFruitlessChunksToStop)
        return StopRule::NoProgress;
    if (target_ && OutOfReach(room, chunk.elapsed))
        return StopRule::OutOfReach;
    if (Plus(Plus(chunk.elapsed, chunk.time), chunk.release) > kDeadline - kEndReserve)
        return StopRule::Deadline;
    return std::nullopt;
}

bool Tarnwell::StopRules::StalledOverHalf(const Observation& now, Microseconds chunkTime) const
{
    // Stall figures may be absent; without two to compare, the chunk counts as not stalled and
    // breaks a row.
    if (!now.fullStall || !previous_.fullStall)
        return false;
    const std::uint64_t stall = Less(*now.fullStall, *previous_.fullStall);
    // More than half is needed: a stall of 60000 in a chunk of 100000 microseconds counts, 50000
    // does not.
    return stall * 2 > static_cast<std::uint64_t>(chunkTime.count());
}

bool Tarnwell::StopRules::FreedNothing(const Room& now, std::uint64_t chunkBytes) const
{
    const Room before = RoomOf(previous_.memory, previous_.cgroup);
    if (chunkBytes < kLeastChunkBytes || before.free >= chunkBytes)
        return false;
    const std::uint64_t unpaid = Less(chunkBytes, Less(before.free, now.free));
    const std::uint64_t released = Less(before.cache, now.cache);
    return unpaid * kUnpaidShareDivisor >= chunkBytes && Times(released, kReleasedShareDivisor) < unpaid;
}

// Judged only until reclaim has begun to pay: from then on the deadline
// rule ends the run with what it freed.
bool Tarnwell::StopRules::OutOfReach(const Room& now, Microseconds elapsed) const
{
    const std::uint64_t released = Less(RoomOf(start_.memory, start_.cgroup).cache, now.cache);
    if (released >= std::min(kChunkBytes, wanted_ / 4) || touched_ == 0 || touchTime_.count() <= 0)
        return false;
    const std::uint64_t wantedNow = WantedCache(Less(*target_, touched_), now);
    if (wantedNow == 0)
        return true;
    const std::uint64_t toTouch = Plus(now.free, wantedNow);
    const Microseconds needed = MicrosecondsOf(static_cast<double>(toTouch) * static_cast<double>(touchTime_.count())
                                               / static_cast<double>(touched_));
    const Microseconds release = ReleaseEstimate(Plus(touched_, toTouch), Plus(touchTime_, needed));
    return Plus(Plus(elapsed, needed), release) > kDeadline - kEndReserve;
}

Tarnwell::MethodChoice Tarnwell::ChooseMethod(std::string_view mountInfo, std::string_view selfCgroup,
                                              const std::function<bool(const std::string&)>& writable)
{
    const std::optional<CgroupMount> mount = FindUnifiedMount(mountInfo);
    const std::optional<std::string> path = UnifiedCgroupPath(selfCgroup);
    if (mount && path) {
        // Candidates come highest first, so the first writable one covers the most cgroups. With
        // none, memory pressure is chosen and the path stays empty.
        for (const std::string& folder : ReclaimCandidates(*mount, *path)) {
            const std::string reclaimFile = folder + "/memory.reclaim";
            if (writable(reclaimFile))
                return {Method::CgroupReclaim, reclaimFile};
        }
    }
    return {Method::MemoryPressure, {}};
}
