// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultLine.h"

#include <algorithm>

namespace {

// Builds the one line a run prints, from its two byte counts, its method and its ending. The
// ending's kind picks the result word, and the rule or reason is read only for the kind that uses
// it, so the defaults in those fields otherwise stay out of the line.
std::string_view ReasonName(Tarnwell::Reason reason)
{
    switch (reason) {
    case Tarnwell::Reason::NothingAsked:
        return "nothing-asked";
    case Tarnwell::Reason::LittleCache:
        return "little-cache";
    case Tarnwell::Reason::AlreadyFree:
        return "already-free";
    }
    return {};
}

}

std::string Tarnwell::ResultLine(std::int64_t freed, std::int64_t cacheReleased, Method method, const Ending& ending)
{
    // Clamping comes before formatting, so a change of -4096 is printed as 0.
    std::string line = "freed=" + std::to_string(std::max<std::int64_t>(freed, 0))
        + " cache_released=" + std::to_string(std::max<std::int64_t>(cacheReleased, 0))
        + " method=" + std::string(MethodName(method)) + " result=";
    switch (ending.kind) {
    case Ending::Complete:
        line += "complete";
        break;
    case Ending::Stopped:
        line += "stopped rule=" + std::string(StopRuleName(ending.rule));
        break;
    case Ending::NothingToDo:
        line += "nothing-to-do reason=" + std::string(ReasonName(ending.reason));
        break;
    case Ending::Busy:
        line += "busy";
        break;
    }
    return line + "\n";
}
