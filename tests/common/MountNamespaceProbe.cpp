// SPDX-License-Identifier: GPL-3.0-or-later
#include "MountNamespaceProbe.h"

#include <QProcess>

namespace {

// Runs unshare around the harmless command true and turns the outcome into an empty string or a
// one-line reason, waiting ten seconds at most.
constexpr int ProbeLimitMilliseconds = 10000;

}

QString MountNamespaceUnavailable(const QStringList& unshareOptions)
{
    QProcess unshare;
    unshare.start(QStringLiteral("unshare"),
                  unshareOptions + QStringList{QStringLiteral("--"), QStringLiteral("true")});
    const QString tried = QStringLiteral("no mount namespace from unshare ") + unshareOptions.join(QLatin1Char(' '));
    // This is also false when unshare could not be started, so errorString() tells of a missing
    // tool as well as of the time limit.
    if (!unshare.waitForFinished(ProbeLimitMilliseconds))
        return tried + QStringLiteral(": ") + unshare.errorString();
    if (unshare.exitStatus() == QProcess::NormalExit && unshare.exitCode() == 0)
        return QString();
    const QString said = QString::fromLocal8Bit(unshare.readAllStandardError()).section(QLatin1Char('\n'), 0, 0);
    return tried + QStringLiteral(": ") + (said.isEmpty() ? QStringLiteral("exit %1").arg(unshare.exitCode()) : said);
}
