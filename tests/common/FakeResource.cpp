// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeResource.h"

#include "platform/ResourcesFolder.h"

#include <QFile>
#include <QSaveFile>

// Puts test files under Global::ResourcesFolder(); a fake program is such a file with a shell
// header, made executable once written.
bool WriteResource(const QString& name, const QByteArray& contents)
{
    QSaveFile file(Global::ResourcesFolder() + QLatin1Char('/') + name);
    // A short write skips commit, so QSaveFile drops its temporary file and the old one stays.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit();
}

bool InstallFakeProgram(const QString& name, const QByteArray& shellBody)
{
    return WriteResource(name, "#!/bin/sh\n" + shellBody + '\n')
        && QFile::setPermissions(Global::ResourcesFolder() + QLatin1Char('/') + name,
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
