// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/PreferenceTable.h"

#include <QString>

namespace SettingsStore {

// The stored preferences; an empty map when there are none or they cannot
// be read as a map.
SettingsMap Load();

// Adds the default of every preference the map lacks; "MonoColor" has none.
// A key that is there keeps its value, whatever its type.
void FillDefaults(SettingsMap& settings);

void Save(const SettingsMap& settings);

// Where the settings of this user and program are kept.
QString FilePath();

// Unless the settings file and the organisation's file beside its folder are
// missing, plain files or links to one, and the settings file's lock, if
// there is one, can be had at once, this run's settings live nowhere: read
// as empty and never written. A pipe would hang every read, a folder in the
// lock's place or a held lock every write, and a link to a device would be
// replaced by a file. Called before anything reads them.
void StoreNowhereUnlessUsable();

}
