// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessProbe.h"

#include <QFile>
#include <QString>

// Turns a recorded id into a number and looks that process up under /proc, with 0 standing for no
// process between the two.
qint64 ProcessId(const QByteArray& recorded)
{
    bool ok = false;
    const qint64 processId = recorded.trimmed().toLongLong(&ok);
    return ok && processId > 0 ? processId : 0;
}

bool HasEnded(qint64 processId)
{
    if (processId <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // The state follows the name in parentheses, which may hold anything.
    const QByteArray fields = stat.readAll();
    // The name may hold parentheses itself: in "7 (a) b) Z 1" the last one counts, and the state
    // is two characters on.
    const qsizetype nameEnd = fields.lastIndexOf(')');
    return fields.isEmpty() || (nameEnd >= 0 && fields.mid(nameEnd + 2, 1) == "Z");
}
