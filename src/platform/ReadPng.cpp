// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ReadPng.h"

#include <QImageReader>
#include <QPixmap>

QPixmap Global::ReadPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QPixmap Global::ReadPng(const QString& path, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 1.0)
        return ReadPng(path);
    QString dense = path;
    dense.insert(dense.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
    QPixmap picture = ReadPng(dense);
    picture.setDevicePixelRatio(2.0);
    return picture;
}
