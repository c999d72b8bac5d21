// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stats/StatsMap.h"

// A memory report is under 2 KiB; what runs on many times longer is no report.
constexpr qsizetype LongestMemoryReport = 16384;

// Reads the page counts of a memory statistics report into stats as byte
// counts and sets "Used". A figure whose line is missing keeps its value; one
// that was never read has an entry without a value. A report with a count
// below zero, or one of more bytes than 64 bits hold, is malformed: every
// figure keeps its value, as for an empty report.
void ReadStats(const QString& report, StatsMap& stats);
