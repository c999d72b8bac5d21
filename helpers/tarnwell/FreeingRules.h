// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KernelFigures.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Tarnwell {

constexpr std::uint64_t kMebibyte = 1024 * 1024;
constexpr std::uint64_t kChunkBytes = 128 * kMebibyte;
// Under this much clean cache the stall of using up free memory, or of a
// reclaim pass, buys next to nothing.
constexpr std::uint64_t kLeastCacheWorthFreeing = 64 * kMebibyte;
// Nearer the floor than this a chunk would free too little to be worth its
// reading of the kernel's figures.
constexpr std::uint64_t kLeastChunkBytes = 4 * kMebibyte;
constexpr std::uint64_t kRefaultLimit = 64 * kMebibyte;

using Microseconds = std::chrono::microseconds;
// The whole run, unmapping and the result line included, stays inside
// kDeadline; chunks stop early enough to leave the unmapping its time and
// the end kEndReserve.
constexpr Microseconds kDeadline = std::chrono::seconds(20);
constexpr Microseconds kEndReserve = std::chrono::seconds(1);
// A chunk is cut short after this long, so that on a starved CPU the first
// one still measures the touch rate in time to give up within 2 s.
constexpr Microseconds kLongestChunk = std::chrono::seconds(1);
// How long a pressure run waits for another one to end before it gives up.
constexpr Microseconds kLongestClaimWait = std::chrono::seconds(10);

// Whether the run presses as the machine's one pressure run, or beside
// others it cannot take turns with (the claim is held by another user, or
// by a socket that takes no connection).
enum class Pressing {
    Alone,
    BesideOthers
};

// Pressing beside others, a run raises its floors by what others may have
// touched that its reading does not show yet: one whole chunk of a run that
// presses alone, and a chunk each of seven more that press beside; and it
// touches in chunks that small itself. Up to eight runs that meet so keep
// the machine's floor.
constexpr std::uint64_t kBesideChunkBytes = 16 * kMebibyte;
constexpr std::uint64_t kBesideFloorRaise = kChunkBytes + 7 * kBesideChunkBytes;

enum class Method {
    CgroupReclaim,
    MemoryPressure
};

enum class StopRule {
    Floor,
    SwapOut,
    OomKill,
    Refaults,
    Pressure,
    Deadline,
    CgroupLimit,
    ReclaimRefused,
    Interrupted,
    NoProgress,
    OutOfReach,
};

// Why a run does nothing at all.
enum class Reason {
    NothingAsked,
    LittleCache,
    AlreadyFree
};

std::string_view MethodName(Method method);
std::string_view StopRuleName(StopRule rule);

struct MethodChoice
{
    Method method = Method::MemoryPressure;
    std::string reclaimFile;
};

// memory.reclaim of the highest cgroup above the tool's own that writable()
// accepts (on current systemd desktops the user's service manager; on older
// ones only its children), else memory pressure. writable() is handed the
// memory.reclaim paths highest first and should open them for writing.
MethodChoice ChooseMethod(std::string_view mountInfo, std::string_view selfCgroup,
                          const std::function<bool(const std::string&)>& writable);

// A count below one page asks for nothing; under kLeastCacheWorthFreeing of
// clean cache (the machine's, or the reclaim cgroup's) leaves nothing worth
// the stall.
std::optional<Reason> NothingToDo(std::uint64_t target, std::uint64_t pageSize, std::uint64_t reclaimableCache);

// MemAvailable is never pushed below this: max(256 MiB, 3 % of MemTotal).
std::uint64_t AvailableFloor(std::uint64_t memTotal);

// The figures of the tool's memory cgroup whose limit is nearest.
struct CgroupFigures
{
    std::uint64_t limit = 0;
    std::uint64_t usage = 0;
    std::uint64_t reclaimable = 0;
};

// Where touching memory stands, in whichever of the machine and the nearest
// cgroup limit runs out first: free is what touching uses up before the
// kernel starts to reclaim, cache the clean cache reclaim can then take.
// The floors count a cgroup's cache as room, as the kernel reclaims it
// before it lets the cgroup pass its limit.
struct Room
{
    std::uint64_t free = 0;
    std::uint64_t cache = 0;
    std::uint64_t aboveFloor = 0;
    std::optional<std::uint64_t> aboveCgroupFloor;
};

// Beside others, the floors stand kBesideFloorRaise higher.
Room RoomOf(const MemInfo& memory, const std::optional<CgroupFigures>& cgroup, Pressing pressing = Pressing::Alone);

// The clean cache pressing can free before a floor stops it: once free
// memory is used up, what is left above the floors. MemAvailable counts the
// cache as available, so the floor keeps about its own size of it.
std::uint64_t ReachableCache(const Room& room);

// The clean cache a count can free: what it asks for beyond the memory that
// is free already, at most the cache in reach.
std::uint64_t WantedCache(std::uint64_t target, const Room& room);

struct ChunkPlan
{
    std::uint64_t bytes = 0;
    std::optional<StopRule> stop;
};

// The next piece of anonymous memory to touch, from a fresh reading: no
// more than a chunk, than is left of the target, or than is left above the
// floors (less 8 MiB for the kernel's counting lag); beside others, no
// more than kBesideChunkBytes. Whole pages only; 0 bytes without a stop
// rule means the target is reached.
ChunkPlan NextPressureChunk(std::uint64_t target, std::uint64_t touched, const Room& room, std::uint64_t pageSize,
                            Pressing pressing = Pressing::Alone);

// The next amount to ask memory.reclaim for: no more than a chunk, than is
// left of the target, or than the cgroup holds in clean file cache. When
// reclaim may swap (the kernel refused the swappiness key and swap has
// room), no more than half that cache, and nothing once under 32 MiB of it
// is left: the kernel takes only cache while its first pass finds 16 MiB
// or more of it, and below that swaps out the session's memory as well;
// a request may take half as much again as it asked for.
std::uint64_t NextReclaimChunk(std::uint64_t target, std::uint64_t reclaimed, std::uint64_t reclaimable, bool maySwap);

// "BYTES swappiness=0", or the bare count for kernels that refuse the key.
std::string ReclaimRequest(std::uint64_t bytes, bool withSwappiness);

enum class ReclaimAction {
    RetryWithoutSwappiness,
    Finish,
    Stop,
    Fail
};

struct ReclaimVerdict
{
    ReclaimAction action = ReclaimAction::Fail;
    std::optional<StopRule> rule;
};

// What a failed memory.reclaim write means, given the clean cache the cgroup
// still holds. EINVAL to a request with the swappiness key is a kernel
// older than the key; EAGAIN is the kernel having found less to reclaim
// than asked for, which ends the run as done once what is left is not worth
// freeing (the pages in use that reclaim keeps), and stops it otherwise.
ReclaimVerdict ClassifyReclaimError(int error, bool withSwappiness, std::uint64_t reclaimableLeft);

// How long giving back touched memory may take: twice what a virtual machine
// that reports freed pages to its host was seen to need, or half of the
// time the touching took, whichever is longer, since a busy CPU slows both
// alike.
Microseconds ReleaseEstimate(std::uint64_t touchedBytes, Microseconds touchTime);

// Until when the next chunk may touch: the deadline less the end's reserve
// and the release of everything touched by then.
Microseconds TouchBudget(Microseconds elapsed, Microseconds release);

// A run that reached its target is complete only when it released (nearly)
// all the cache the count asked for.
bool ReachedWantedCache(std::uint64_t released, std::uint64_t wanted);

struct Observation
{
    MemInfo memory;
    VmCounters counters;
    std::optional<std::uint64_t> fullStall;
    std::optional<CgroupFigures> cgroup;
};

struct ChunkReport
{
    std::uint64_t bytes = 0;
    Microseconds time{};
    Microseconds elapsed{};
    // What the end will need after one more chunk.
    Microseconds release{};
};

// The checks made after every chunk: each one is a sign that the run has
// started to hurt something, frees nothing, or will not end in time.
class StopRules
{
public:
    // The rules of the pressure method (no progress, out of reach) apply
    // only when given the target it touches towards; they measure the room
    // as the run presses.
    StopRules(const Observation& start, std::uint64_t pageSize,
              std::optional<std::uint64_t> pressureTarget = std::nullopt, Pressing pressing = Pressing::Alone);

    // The next chunk is assumed to take as long as the last.
    std::optional<StopRule> Check(const Observation& now, const ChunkReport& chunk);

    std::uint64_t wantedCache() const { return wanted_; }

private:
    bool StalledOverHalf(const Observation& now, Microseconds chunkTime) const;
    bool FreedNothing(const Room& now, std::uint64_t chunkBytes) const;
    bool OutOfReach(const Room& now, Microseconds elapsed) const;

    Observation start_;
    Observation previous_;
    std::uint64_t pageSize_;
    std::optional<std::uint64_t> target_;
    Pressing pressing_;
    std::uint64_t wanted_ = 0;
    std::uint64_t touched_ = 0;
    Microseconds touchTime_{};
    int stalledChunks_ = 0;
    int fruitlessChunks_ = 0;
};

}
