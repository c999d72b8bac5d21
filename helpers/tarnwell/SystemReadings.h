// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Cgroups.h"
#include "FreeingRules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Tarnwell {

struct ReadError
{
    std::string message;
};

// A fresh reading of /proc/meminfo, /proc/vmstat, where the kernel keeps it
// /proc/pressure/memory, and of the nearest of the given cgroup limits.
std::variant<Observation, ReadError> ReadObservation(const std::vector<LimitFiles>& limits = {});

// The whole text of a file, or an empty one when it cannot be read or is
// longer than any file the tool reads should be.
std::string ReadOrEmpty(const std::string& path);

// The cgroup of the given ones with the least room left under its limit;
// none when no limit is set or readable.
std::optional<CgroupFigures> ReadNearestCgroup(const std::vector<LimitFiles>& limits);

}
