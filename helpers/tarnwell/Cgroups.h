// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tarnwell {

// Where a cgroup file system is mounted and which of its cgroups is the
// mount's top.
struct CgroupMount
{
    std::string root;
    std::string point;
};

// From /proc/self/mountinfo: the cgroup v2 mount, or the cgroup v1 mount
// that carries the given controller.
std::optional<CgroupMount> FindUnifiedMount(std::string_view mountInfo);
std::optional<CgroupMount> FindControllerMount(std::string_view mountInfo, std::string_view controller);

// From /proc/self/cgroup: the process's cgroup in the v2 hierarchy, or in
// the v1 hierarchy of the given controller.
std::optional<std::string> UnifiedCgroupPath(std::string_view selfCgroup);
std::optional<std::string> ControllerCgroupPath(std::string_view selfCgroup, std::string_view controller);

// The folders of the cgroup and of its ancestors that the mount shows, the
// process's own first; none when the cgroup lies outside the mount.
std::vector<std::string> CgroupFolders(const CgroupMount& mount, std::string_view cgroupPath);

// The cgroups whose memory.reclaim may free cache for the whole session,
// highest first: every visible ancestor of the process's own cgroup, or the
// own one when it is the top (reclaim in a leaf of its own frees nothing of
// anyone else's).
std::vector<std::string> ReclaimCandidates(const CgroupMount& mount, std::string_view cgroupPath);

struct LimitFiles
{
    std::string limit;
    std::string usage;
};

// The limit and usage files of the process's memory cgroup and of every
// ancestor that can have a limit, v2 (memory.max and memory.high) and v1
// alike.
std::vector<LimitFiles> MemoryLimitFiles(std::string_view mountInfo, std::string_view selfCgroup);

// A memory.max or memory.limit_in_bytes text; none when it sets no limit
// or cannot be read, since the floor on MemAvailable guards the machine
// either way.
std::optional<std::uint64_t> ParseCgroupLimit(std::string_view text);

// The file cache on both LRU lists of a cgroup v2 memory.stat, dirty pages
// included: what leaves them is what a reclaim there released.
std::optional<std::uint64_t> ParseCgroupFileLists(std::string_view stat);

// A memory.current or memory.usage_in_bytes text.
std::optional<std::uint64_t> ParseCgroupUsage(std::string_view text);

}
