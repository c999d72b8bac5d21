// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/UserSessionPressure.h"

#include "details/SmallFile.h"

#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

namespace {

// The unified hierarchy's line has hierarchy 0 and no controllers.
QByteArray UnifiedPath(const QByteArray& ownCgroups)
{
    for (const QByteArray& line : ownCgroups.split('\n')) {
        if (line.startsWith("0::/"))
            return line.mid(3).trimmed();
    }
    return {};
}

}

QString UserSessionCgroup(const QByteArray& ownCgroups)
{
    const QList<QByteArray> parts = UnifiedPath(ownCgroups).split('/');
    static const QRegularExpression manager(QStringLiteral("^user@(\\d+)\\.service$"));
    static const QRegularExpression slice(QStringLiteral("^user-(\\d+)\\.slice$"));
    QString path;
    QString sliceUser;
    for (const QByteArray& part : parts) {
        if (part.isEmpty())
            continue;
        const QString name = QString::fromUtf8(part);
        path += QLatin1Char('/') + name;
        if (manager.match(name).hasMatch())
            return path;
        const QRegularExpressionMatch sliceMatch = slice.match(name);
        if (sliceMatch.hasMatch())
            sliceUser = sliceMatch.captured(1);
        else if (!sliceUser.isEmpty())
            return path.left(path.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/user@%1.service").arg(sliceUser);
    }
    return {};
}

QString UserSessionPressurePath(const DetailsSources& sources)
{
    const QString cgroup = UserSessionCgroup(ReadSmallFile(sources.procRoot + QStringLiteral("/self/cgroup")));
    if (cgroup.isEmpty())
        return {};
    const QString path = sources.cgroupRoot + cgroup + QStringLiteral("/memory.pressure");
    return QFileInfo::exists(path) ? path : QString();
}
