// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FreeingRules.h"

#include <cstdint>
#include <string>

namespace Tarnwell {

struct Ending
{
    enum Kind {
        Complete,
        Stopped,
        NothingToDo,
        Busy
    };
    Kind kind = Complete;
    StopRule rule = StopRule::Deadline;
    Reason reason = Reason::NothingAsked;
};

// The tool's one line on standard output, ending in a line feed:
//   freed=BYTES cache_released=BYTES method=NAME result=complete
//   ... result=stopped rule=NAME
//   ... result=nothing-to-do reason=NAME
//   ... result=busy                    (another pressure run held the claim)
// freed is the rise of free memory (MemFree and the free pages on the
// per-CPU lists), cache_released the fall of the file lists (the reclaimed
// cgroup's with memory.reclaim, else the machine's); when other programs
// took more meanwhile, either is 0, never negative.
std::string ResultLine(std::int64_t freed, std::int64_t cacheReleased, Method method, const Ending& ending);

}
