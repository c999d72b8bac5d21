#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

// The user's preferences, stored whole under "Application/Settings".
using SettingsMap = QMap<QString, QVariant>;

namespace SettingsStore {

// The stored preferences; an empty map when there are none or they cannot
// be read as a map.
SettingsMap Load();

// Adds the default of every preference the map lacks; "MonoColor" has none.
void FillDefaults(SettingsMap& settings);

void Save(const SettingsMap& settings);

}
