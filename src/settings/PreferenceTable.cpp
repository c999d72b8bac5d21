// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/PreferenceTable.h"

#include "settings/SettingsKeys.h"

// Holds the one list of preferences with their types and defaults, and compares two settings maps
// by it, so keys outside the table never count as changes.
const std::vector<PreferenceRow>& PreferenceTable()
{
    static const std::vector<PreferenceRow> table{
        {SettingsKey::AutoLaunch, QMetaType::Bool, false},     {SettingsKey::StayOnTop, QMetaType::Bool, true},
        {SettingsKey::AutoHide, QMetaType::Bool, false},       {SettingsKey::HideAtStartUp, QMetaType::Bool, false},
        {SettingsKey::WindowStyle, QMetaType::Int, 0},         {SettingsKey::PieChartIcon, QMetaType::Bool, true},
        {SettingsKey::Remind, QMetaType::Bool, false},         {SettingsKey::RemindThreshold, QMetaType::Double, 1.0},
        {SettingsKey::NoTitleBar, QMetaType::Bool, false},     {SettingsKey::UpdateFrequency, QMetaType::Int, 0},
        {SettingsKey::MonoColor, QMetaType::Bool, QVariant()},
    };
    return table;
}

QVariant PreferenceRow::Read(const QVariant& value) const
{
    QVariant read = value;
    // The result can be ignored: a failed conversion still leaves the type's default value behind.
    read.convert(QMetaType(type));
    return read;
}

QSet<QString> ChangedPreferences(const SettingsMap& before, const SettingsMap& after)
{
    QSet<QString> changed;
    for (const PreferenceRow& preference : PreferenceTable()) {
        // Comparing after conversion makes a stored "true" equal to true and a missing Bool equal
        // to false. A missing RemindThreshold reads as 0.0, though, so it differs from its default
        // of 1.0.
        if (preference.Read(before.value(preference.key)) != preference.Read(after.value(preference.key)))
            changed.insert(preference.key);
    }
    return changed;
}
