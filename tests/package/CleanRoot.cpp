// SPDX-License-Identifier: GPL-3.0-or-later
#include "CleanRoot.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

// Runs the clean-root script with root's rights, waiting for its result or leaving the process to
// the caller, and finds what it needs around that: paths inside the root and apt's Debian sources.
QString CleanRoot::InRoot(const QString& path)
{
    return Root + path;
}

void CleanRoot::StartAsRoot(QProcess& process, const QStringList& arguments)
{
    // With -n, sudo fails at once instead of waiting for a password.
    if (::geteuid() == 0)
        process.start(QStringLiteral(KESTROVA_CLEAN_ROOT_SCRIPT), arguments);
    else
        process.start(QStringLiteral("sudo"),
                      QStringList{QStringLiteral("-n"), QStringLiteral(KESTROVA_CLEAN_ROOT_SCRIPT)} + arguments);
}

CleanRoot::Finished CleanRoot::RunAsRoot(const QStringList& arguments, int milliseconds)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    StartAsRoot(process, arguments);
    // This also catches a script that never started or died by a signal; -1 lies outside the 0 to
    // 255 of a normal exit.
    if (!process.waitForFinished(milliseconds) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return {-1, "did not finish: " + process.readAll()};
    }
    return {process.exitCode(), process.readAll()};
}

// Only Debian's own: other archives' keys are not in a clean root.
QStringList CleanRoot::DebianSources()
{
    QStringList candidates{QStringLiteral("/etc/apt/sources.list")};
    const QDir folder(QStringLiteral("/etc/apt/sources.list.d"));
    for (const QString& name : folder.entryList({QStringLiteral("*.list"), QStringLiteral("*.sources")}, QDir::Files))
        candidates << folder.filePath(name);
    QStringList sources;
    // A candidate that is absent or unreadable fails to open and is left out.
    for (const QString& candidate : candidates) {
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("debian.org/debian"))
            sources << candidate;
    }
    return sources;
}
