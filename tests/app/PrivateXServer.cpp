// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateXServer.h"

#include "ProgramSandbox.h"

#include <QDeadlineTimer>

#include <csignal>
#include <sys/prctl.h>

// Runs Xvfb as a child process and turns the display number it prints into the name that clients
// use. That name is set only when Start returns true. Stop treats a server that is not running as
// stopped, so the destructor may follow an earlier Stop.
PrivateXServer::~PrivateXServer()
{
    Stop(true);
}

bool PrivateXServer::Start(const QSize& screen)
{
    xvfb.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // The server writes its display number to standard output once it listens.
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!xvfb.waitForStarted(StartLimitMilliseconds))
        return false;
    const QDeadlineTimer deadline(StartLimitMilliseconds);
    // Waiting for a whole line keeps a partly written number from being taken as the display, and
    // the state check ends the wait early if the server exits.
    while (!xvfb.canReadLine()) {
        if (deadline.hasExpired() || xvfb.state() != QProcess::Running)
            return false;
        xvfb.waitForReadyRead(50);
    }
    name = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine()).trimmed();
    return true;
}

bool PrivateXServer::Stop(bool kill)
{
    if (xvfb.state() == QProcess::NotRunning)
        return true;
    if (kill)
        xvfb.kill();
    else
        xvfb.terminate();
    return xvfb.waitForFinished(StartLimitMilliseconds);
}
