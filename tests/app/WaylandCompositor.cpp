// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaylandCompositor.h"

#include "ProgramSandbox.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <csignal>
#include <sys/prctl.h>

// Runs weston as a child process and waits until its socket file appears in the given runtime
// folder. Start() and clients must use the same folder and SocketName(). Stop() may be called more
// than once, and the destructor calls it again.
WaylandCompositor::~WaylandCompositor()
{
    Stop();
}

bool WaylandCompositor::Stop()
{
    if (weston.state() == QProcess::NotRunning)
        return true;
    // Asks first and kills only after the limit; the result tells whether the process has really
    // ended.
    weston.terminate();
    if (weston.waitForFinished(StartLimitMilliseconds))
        return true;
    weston.kill();
    return weston.waitForFinished(StartLimitMilliseconds);
}

bool WaylandCompositor::Start(const QString& runtimeDir)
{
    // Starts out empty, so weston sees no display variables of the test's own session.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    weston.setProcessEnvironment(environment);
    weston.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    weston.start(QStringLiteral("weston"),
                 {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + SocketName(),
                  QStringLiteral("--idle-time=0")});
    if (!weston.waitForStarted(StartLimitMilliseconds))
        return false;
    const QDeadlineTimer deadline(StartLimitMilliseconds);
    // A started process does not listen yet; the socket file is the sign that it does.
    while (!QFileInfo::exists(runtimeDir + QLatin1Char('/') + SocketName())) {
        if (deadline.hasExpired() || weston.waitForFinished(50))
            return false;
    }
    return true;
}

QString WaylandCompositor::SocketName() const
{
    return QStringLiteral("wayland-kestrova-test");
}
