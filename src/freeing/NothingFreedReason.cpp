// SPDX-License-Identifier: GPL-3.0-or-later
#include "freeing/NothingFreedReason.h"

// Turns a tool report into one translated line; the switch has no default, so a compiler can warn
// when a new report lacks a text.
QString NothingFreedReason::Of(ToolReport report)
{
    switch (report) {
    case ToolReport::Unknown:
    case ToolReport::Freed:
        break;
    case ToolReport::NoneReleased:
        return tr("Nothing: none was given back");
    case ToolReport::Busy:
        return tr("Nothing: another run is under way");
    case ToolReport::NothingAsked:
        return tr("Nothing: no amount was asked for");
    case ToolReport::LittleCache:
        return tr("Nothing: little to give back");
    case ToolReport::AlreadyFree:
        return tr("Nothing: enough is already free");
    case ToolReport::OutOfReach:
        return tr("Nothing: out of reach above the safety floor");
    }
    // Unknown and Freed break out to here, as would a value outside the enumerators.
    return {};
}
