#pragma once

#include "Cgroups.h"
#include "FreeingRules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Tarnwell {

struct ReadError {
    std::string message;
};

// A fresh reading of /proc/meminfo, /proc/vmstat and, where the kernel keeps
// it, /proc/pressure/memory.
std::variant<Observation, ReadError> ReadObservation();

// The whole text of a file, or an empty one when it cannot be read.
std::string ReadOrEmpty(const std::string& path);

// The least room left under any limit of the tool's memory cgroups; none
// when no limit is set or readable.
std::optional<std::uint64_t> ReadCgroupHeadroom(const std::vector<LimitFiles>& limits);

}
