// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ResourcesFolder.h"

#include <QCoreApplication>
#include <QDir>

QString Global::ResourcesFolder()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources")).absolutePath();
}
