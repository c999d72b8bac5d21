// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "freeing/ToolFailure.h"
#include "freeing/ToolReport.h"

#include <QtGlobal>

#include <optional>

// How one freeing run ended: what the tool's line said, whether the tool
// failed or the run was cut short, and how much more memory was free at the
// end than at the request. The worker tells these apart as they happen;
// once its thread has ended they are one value, shown in one place.
struct RunOutcome
{
    // Said only of a run that gave nothing back; Unknown for any other.
    ToolReport report = ToolReport::Unknown;
    std::optional<ToolFailure> failure;
    bool bTerminated = false;
    // Never below 0: others may have taken memory meanwhile.
    qint64 freedBytes = 0;

    // The tool said its run gave nothing back; its reason is worth more than
    // any amount the figures show.
    bool ToolFreedNothing() const { return report != ToolReport::Unknown && report != ToolReport::Freed; }
    // Neither an amount nor a reason of the tool's can be trusted.
    bool CutShort() const { return failure.has_value() || bTerminated; }
};
