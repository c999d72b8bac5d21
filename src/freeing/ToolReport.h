#pragma once

#include <QByteArrayView>

// What the freeing tool's line says about its run. A line of another form,
// or none, says nothing either way: the figures sampled after the run speak.
enum class ToolReport { Unknown, Freed, NothingFreed };

// The tool's line reads
//   freed=BYTES cache_released=BYTES method=NAME result=RESULT [rule=NAME | reason=NAME]
// A run freed something only when it completed, or was stopped by a rule
// other than the cache being out of reach, and the cache fell.
ToolReport ReadToolReport(QByteArrayView line);
