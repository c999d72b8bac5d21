// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Tarnwell {

struct ParseError
{
    std::string message;
};

// The /proc/meminfo figures the tool steers by, in bytes.
struct MemInfo
{
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    std::uint64_t available = 0;
    std::uint64_t activeFile = 0;
    std::uint64_t inactiveFile = 0;
    std::uint64_t dirty = 0;
    std::uint64_t writeback = 0;
    std::uint64_t swapFree = 0;
};

// Event counters from /proc/vmstat, in kernel pages.
struct VmCounters
{
    std::uint64_t swapOuts = 0;
    std::uint64_t oomKills = 0;
    std::uint64_t fileRefaults = 0;
};

// MemTotal, MemFree, MemAvailable and both file lists are required: without
// them there is neither a floor nor an estimate of the cache to win.
std::variant<MemInfo, ParseError> ParseMemInfo(std::string_view text);

// The swap-out, OOM-kill and refault counters are required: without them
// the stop rules could not see the run doing harm. The compressed cache's
// swap-outs count where the kernel has it.
std::variant<VmCounters, ParseError> ParseVmStat(std::string_view text);

// Microseconds in which all non-idle tasks stalled on memory: the total of
// the "full" line of /proc/pressure/memory. None when the kernel keeps no
// such account.
std::optional<std::uint64_t> ParseFullStall(std::string_view text);

// Clean file cache on the LRU lists of a cgroup's memory.stat, in bytes: the
// cgroup's and its descendants' lists, under v2's names or v1's total_ ones.
std::optional<std::uint64_t> ParseCgroupReclaimable(std::string_view text);

// Clean file cache on the LRU lists: what reclaim can take without writing
// anything out or touching anonymous memory.
std::uint64_t ReclaimableFileCache(const MemInfo& memory);

// Free pages held on the per-CPU lists of /proc/zoneinfo, in bytes. MemFree
// leaves them out, and the pages reclaim frees wait there first: up to the
// zone's low watermark, tens of MiB.
std::uint64_t ParsePerCpuFree(std::string_view zoneInfo, std::uint64_t pageSize);

}
