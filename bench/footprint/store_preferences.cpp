// SPDX-License-Identifier: GPL-3.0-or-later
// store_preferences SETTINGS_FILE hidden|dark
// Stores the preferences of a user who keeps the main window hidden at
// start-up, or of one who shows it in the "Dark & Translucent" style, with
// every other preference at its default.
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const bool hidden = argc == 3 && std::strcmp(argv[2], "hidden") == 0;
    const bool dark = argc == 3 && std::strcmp(argv[2], "dark") == 0;
    if (!hidden && !dark) {
        std::fprintf(stderr, "usage: store_preferences SETTINGS_FILE hidden|dark\n");
        return 2;
    }
    SettingsMap preferences;
    SettingsStore::FillDefaults(preferences);
    if (hidden)
        preferences[SettingsKey::HideAtStartUp] = true;
    // The style's index in the preferences' list: classic, then dark.
    if (dark)
        preferences[SettingsKey::WindowStyle] = 1;
    QSettings store(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);
    store.setValue(SettingsKey::Stored, preferences);
    store.sync();
    return store.status() == QSettings::NoError ? 0 : 1;
}
