/*
 * Reads what a fake tool wrote and judges a recorded pid by its /proc entry.
 */
#include "ToolProbe.h"

#include <QFile>

QByteArray ReadWhenThere(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ProcessGone(const QByteArray& pid)
{
    // No pid recorded yet does not count as gone.
    if (pid.trimmed().isEmpty())
        return false;
    const QByteArray stat = ReadWhenThere(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.trimmed())));
    // The name may itself contain ')', so the last one counts: "7 (sh) Z" gives Z.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    return stat.isEmpty() || (nameEnd >= 0 && stat.mid(nameEnd + 2, 1) == "Z");
}
