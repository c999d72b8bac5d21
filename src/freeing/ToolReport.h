// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

// What the freeing tool's line says about its run. A line of another form,
// or none, says nothing either way: the figures sampled after the run speak.
// Every value after Freed is a run that gave nothing back, and why.
enum class ToolReport {
    Unknown,
    Freed,
    // Ended without a reason of its own, yet the cache did not fall.
    NoneReleased,
    // Another run held the machine's one turn for too long.
    Busy,
    NothingAsked,
    LittleCache,
    AlreadyFree,
    // The cache asked for lay below the floor, or too far to reach in time.
    OutOfReach,
};

// The tool's line reads
//   freed=BYTES cache_released=BYTES method=NAME result=RESULT [rule=NAME | reason=NAME]
// A run freed something only when it completed, or was stopped by a rule
// other than the cache being out of reach, and the cache fell.
ToolReport ReadToolReport(QByteArrayView line);
