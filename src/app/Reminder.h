// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/SettingsStore.h"
#include "stats/StatsMap.h"

// Whether the user asked to be reminded and inactive memory is now past the
// threshold, in gigabytes of 2^30 bytes; reaching it exactly is not enough.
bool ReminderDue(const SettingsMap& settings, const StatsMap& stats);

// The question the reminder asks, with the inactive figure as shown.
QString ReminderMessage(const StatsMap& stats);
