/*
 * Keeps the preferences as one map under a single QSettings key, so Save replaces the whole map
 * and a key missing from it is gone from the store too.
 */
#include "app/SettingsStore.h"

#include "app/SettingsKeys.h"

#include <QSettings>

#include <utility>

SettingsMap SettingsStore::Load()
{
    return QSettings().value(SettingsKey::Stored, QVariant()).toMap();
}

void SettingsStore::FillDefaults(SettingsMap& settings)
{
    static const std::pair<QString, QVariant> defaults[] = {
        {SettingsKey::AutoLaunch, false},
        {SettingsKey::StayOnTop, true},
        {SettingsKey::AutoHide, false},
        {SettingsKey::HideAtStartUp, false},
        {SettingsKey::WindowStyle, 0},
        {SettingsKey::PieChartIcon, true},
        {SettingsKey::Remind, false},
        {SettingsKey::RemindThreshold, 1.0},
        {SettingsKey::NoTitleBar, false},
        {SettingsKey::UpdateFrequency, 0},
    };
    for (const auto& [key, value] : defaults) {
        // Tests for the key, not the value: a stored false or 0 stays, and filling a map twice
        // changes nothing more.
        if (!settings.contains(key))
            settings.insert(key, value);
    }
}

void SettingsStore::Save(const SettingsMap& settings)
{
    QSettings().setValue(SettingsKey::Stored, settings);
}
