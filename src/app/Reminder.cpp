// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Reminder.h"

#include "settings/SettingsKeys.h"

#include <QCoreApplication>

// Decides from the preferences and the latest figures whether to offer freeing memory, and words
// that offer.
bool ReminderDue(const SettingsMap& settings, const StatsMap& stats)
{
    if (!settings.value(SettingsKey::Remind).toBool())
        return false;
    // A stored 1.0 gives 1073741824 bytes; a missing threshold reads as 0, so one inactive byte
    // would be enough.
    const double threshold = settings.value(SettingsKey::RemindThreshold).toDouble() * 1024.0 * 1024.0 * 1024.0;
    return static_cast<double>(stats.value(StatsKey::Inactive).toLongLong()) > threshold;
}

QString ReminderMessage(const StatsMap& stats)
{
    return QCoreApplication::translate("MyApp", "Your inactive memory has reached %1. Do you want to free memory now?")
        .arg(stats.value(StatsKey::FormattedInactive).toString());
}
