// hide_at_start SETTINGS_FILE
// Stores the preferences of a user who keeps the main window hidden at
// start-up, with every other preference at its default.
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: hide_at_start SETTINGS_FILE\n");
        return 2;
    }
    SettingsMap preferences;
    SettingsStore::FillDefaults(preferences);
    preferences[SettingsKey::HideAtStartUp] = true;
    QSettings store(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);
    store.setValue(SettingsKey::Stored, preferences);
    store.sync();
    return store.status() == QSettings::NoError ? 0 : 1;
}
