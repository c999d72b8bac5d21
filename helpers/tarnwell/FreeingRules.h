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
constexpr std::uint64_t kRefaultLimit = 64 * kMebibyte;

using Microseconds = std::chrono::microseconds;
// The whole run, unmapping and the result line included, stays inside
// kDeadline; chunks stop early enough to leave the unmapping its time and
// the end kEndReserve.
constexpr Microseconds kDeadline = std::chrono::seconds(20);
constexpr Microseconds kEndReserve = std::chrono::seconds(1);

enum class Method { CgroupReclaim, MemoryPressure };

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
};

// Why a run does nothing at all.
enum class Reason { NothingAsked, LittleCache };

std::string_view MethodName(Method method);
std::string_view StopRuleName(StopRule rule);

struct MethodChoice {
    Method method = Method::MemoryPressure;
    std::string reclaimFile;
};

// memory.reclaim of the highest cgroup above the tool's own that writable()
// accepts (on current systemd desktops the user's service manager; on older
// ones only its children), else memory pressure. writable() is handed the
// memory.reclaim paths highest first and should open them for writing.
MethodChoice ChooseMethod(std::string_view mountInfo, std::string_view selfCgroup,
                          const std::function<bool(const std::string&)>& writable);

// A count of 0 asks for nothing; under kLeastCacheWorthFreeing of clean
// cache (the machine's, or the reclaim cgroup's) leaves nothing worth the
// stall.
std::optional<Reason> NothingToDo(std::uint64_t target, std::uint64_t reclaimableCache);

// MemAvailable is never pushed below this: max(256 MiB, 3 % of MemTotal).
std::uint64_t AvailableFloor(std::uint64_t memTotal);

// What may still be charged to a cgroup with a limit before it nears the
// limit, with the same floor as the machine's.
std::uint64_t CgroupHeadroom(std::uint64_t limit, std::uint64_t usage);

struct ChunkPlan {
    std::uint64_t bytes = 0;
    std::optional<StopRule> stop;
};

// The next piece of anonymous memory to touch, from a fresh reading: no
// more than a chunk, than is left of the target, than MemAvailable above its
// floor (less 8 MiB for the kernel's counting lag), or than the tool's
// cgroup still has room for. Whole pages only; 0 bytes without a stop rule
// means the target is reached.
ChunkPlan NextPressureChunk(std::uint64_t target, std::uint64_t touched, const MemInfo& memory,
                            std::optional<std::uint64_t> cgroupHeadroom, std::uint64_t pageSize);

// The next amount to ask memory.reclaim for: no more than a chunk, than is
// left of the target, or than the cgroup holds in clean file cache. When
// reclaim may swap (the kernel refused the swappiness key and swap has
// room), no more than half that cache, and nothing once under 32 MiB of it
// is left: the kernel takes only cache while its first pass finds 16 MiB
// or more of it, and below that swaps out the session's memory as well;
// a request may take half as much again as it asked for.
std::uint64_t NextReclaimChunk(std::uint64_t target, std::uint64_t reclaimed, std::uint64_t reclaimable,
                               bool maySwap);

// "BYTES swappiness=0", or the bare count for kernels that refuse the key.
std::string ReclaimRequest(std::uint64_t bytes, bool withSwappiness);

enum class ReclaimAction { RetryWithoutSwappiness, Finish, Stop, Fail };

struct ReclaimVerdict {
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
// that reports freed pages to its host was seen to need.
Microseconds ReleaseEstimate(std::uint64_t touchedBytes);

struct Observation {
    MemInfo memory;
    VmCounters counters;
    std::optional<std::uint64_t> fullStall;
};

// The checks made after every chunk: each one is a sign that the run has
// started to hurt something, or will not end in time.
class StopRules {
public:
    StopRules(const Observation& start, std::uint64_t pageSize);

    // chunkTime is how long the chunk just done took, elapsed the time since
    // the tool started, release what the end will need after one more
    // chunk; the next chunk is assumed to take as long as the last.
    std::optional<StopRule> Check(const Observation& now, Microseconds chunkTime, Microseconds elapsed,
                                  Microseconds release);

private:
    bool StalledOverHalf(const Observation& now, Microseconds chunkTime) const;

    Observation start_;
    Observation previous_;
    std::uint64_t pageSize_;
    int stalledChunks_ = 0;
};

}
