// SPDX-License-Identifier: GPL-3.0-or-later
#include "VmStatReport.h"

#include <QFile>

// Builds the path from the compiled-in data directory and the bare name, for the reader and the
// shell command alike.
QString VmStatReportPath(const QString& name)
{
    return QStringLiteral(KESTROVA_TEST_DATA_DIR "/vm_stat/") + name + QStringLiteral(".txt");
}

QByteArray VmStatReport(const QString& name)
{
    QFile report(VmStatReportPath(name));
    return report.open(QIODevice::ReadOnly) ? report.readAll() : QByteArray();
}

QByteArray PrintVmStatReport(const QString& name)
{
    // Single quotes keep a path with spaces one shell argument.
    return "cat '" + QFile::encodeName(VmStatReportPath(name)) + '\'';
}
