#include "app/SettingsStore.h"

#include <QSettings>

#include <utility>

namespace {

const QString SettingsKey = QStringLiteral("Application/Settings");

}

SettingsMap SettingsStore::Load()
{
    return QSettings().value(SettingsKey, QVariant()).toMap();
}

void SettingsStore::FillDefaults(SettingsMap& settings)
{
    static const std::pair<QString, QVariant> defaults[] = {
        {QStringLiteral("AutoLaunch"), false},
        {QStringLiteral("StayOnTop"), true},
        {QStringLiteral("AutoHide"), false},
        {QStringLiteral("HideAtStartUp"), false},
        {QStringLiteral("WindowStyle"), 0},
        {QStringLiteral("PieChartIcon"), true},
        {QStringLiteral("Remind"), false},
        {QStringLiteral("RemindThreshold"), 1.0},
        {QStringLiteral("NoTitleBar"), false},
        {QStringLiteral("UpdateFrequency"), 0},
    };
    for (const auto& [key, value] : defaults) {
        if (!settings.contains(key))
            settings.insert(key, value);
    }
}

void SettingsStore::Save(const SettingsMap& settings)
{
    QSettings().setValue(SettingsKey, settings);
}
