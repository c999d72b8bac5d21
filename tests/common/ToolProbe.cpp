// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolProbe.h"

#include <QFile>

// An unopenable file and an empty one both give empty bytes.
QByteArray ReadWhenThere(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
