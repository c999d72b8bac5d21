// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/UserSessionPressure.h"

#include "details/SmallFile.h"

#include <QByteArrayView>
#include <QFileInfo>
#include <QList>

#include <algorithm>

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

// The user's number in a name made of prefix, digits and suffix, as
// "user@1000.service"; empty in a name of any other make. Plain
// comparisons, where patterns would keep their compiled code for the rest
// of the run.
QByteArrayView UserNumber(QByteArrayView name, QByteArrayView prefix, QByteArrayView suffix)
{
    if (name.size() <= prefix.size() + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
        return {};
    const QByteArrayView digits = name.sliced(prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ? digits
                                                                                                  : QByteArrayView();
}

}

QString UserSessionCgroup(const QByteArray& ownCgroups)
{
    QByteArray path;
    QByteArray sliceUser;
    for (const QByteArray& part : UnifiedPath(ownCgroups).split('/')) {
        if (part.isEmpty())
            continue;
        path += '/' + part;
        if (!UserNumber(part, "user@", ".service").isEmpty())
            return QString::fromUtf8(path);
        if (const QByteArrayView user = UserNumber(part, "user-", ".slice"); !user.isEmpty())
            sliceUser = user.toByteArray();
        else if (!sliceUser.isEmpty())
            return QString::fromUtf8(path.left(path.lastIndexOf('/')) + "/user@" + sliceUser + ".service");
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
