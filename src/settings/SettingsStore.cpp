// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsStore.h"

#include "settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr int LockPatienceMilliseconds = 250;

enum class Found {
    Nothing,
    PlainFile,
    Other
};

Found WhatIsAt(const QString& path, bool followLink)
{
    struct stat info
    {
    };
    const QByteArray name = QFile::encodeName(path);
    if ((followLink ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return errno == ENOENT ? Found::Nothing : Found::Other;
    return S_ISREG(info.st_mode) ? Found::PlainFile : Found::Other;
}

bool FileIsUsable(const QString& path)
{
    const Found found = WhatIsAt(path, false);
    if (found != Found::Other)
        return true;
    // A dangling link counts as something else: writing would make its target.
    return QFileInfo(path).isSymLink() && WhatIsAt(path, true) == Found::PlainFile;
}

// A lock left by a copy that died is taken over and let go at once.
bool LockIsFree(const QString& path)
{
    switch (WhatIsAt(path, false)) {
    case Found::Nothing:
        return true;
    case Found::PlainFile:
        return QLockFile(path).tryLock(LockPatienceMilliseconds);
    case Found::Other:
        break;
    }
    return false;
}

}

SettingsMap SettingsStore::Load()
{
    return QSettings().value(SettingsKey::Stored, QVariant()).toMap();
}

void SettingsStore::FillDefaults(SettingsMap& settings)
{
    for (const PreferenceRow& preference : PreferenceTable()) {
        if (preference.byDefault.isValid() && !settings.contains(preference.key))
            settings.insert(preference.key, preference.byDefault);
    }
}

void SettingsStore::Save(const SettingsMap& settings)
{
    QSettings().setValue(SettingsKey::Stored, settings);
}

QString SettingsStore::FilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .absoluteFilePath(QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName()
                          + QStringLiteral(".conf"));
}

void SettingsStore::StoreNowhereUnlessUsable()
{
    const QString file = FilePath();
    // The organisation's file beside the program's folder is read too.
    const QString organisationFile = QFileInfo(file).path() + QStringLiteral(".conf");
    if (FileIsUsable(file) && FileIsUsable(organisationFile) && LockIsFree(file + QStringLiteral(".lock")))
        return;
    // No folder can be made inside /dev/null, not even by root.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}
