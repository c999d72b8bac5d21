#include "ProcessProbe.h"

#include <QByteArray>
#include <QFile>
#include <QString>

bool HasEnded(qint64 processId)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // The state follows the name in parentheses, which may hold anything.
    const QByteArray fields = stat.readAll();
    return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
}
