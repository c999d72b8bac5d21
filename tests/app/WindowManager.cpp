// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowManager.h"

#include "DisplayProbe.h"
#include "ProgramSandbox.h"

#include <QDeadlineTimer>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

bool ManagedByOpenbox()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    xprop.waitForFinished(StartLimitMilliseconds);
    const QByteArray answer = xprop.readAllStandardOutput();
    const qsizetype hash = answer.indexOf('#');
    if (hash < 0)
        return false;
    xprop.start(
        QStringLiteral("xprop"),
        {QStringLiteral("-id"), QString::fromLatin1(answer.mid(hash + 1).trimmed()), QStringLiteral("_NET_WM_NAME")});
    xprop.waitForFinished(StartLimitMilliseconds);
    return xprop.readAllStandardOutput().contains("\"Openbox\"");
}

}

WindowManager::~WindowManager()
{
    openbox.terminate();
    if (!openbox.waitForFinished(StartLimitMilliseconds))
        openbox.kill();
    openbox.waitForFinished(StartLimitMilliseconds);
}

bool WindowManager::Start()
{
    // The test's X server outlives window managers, and the root keeps what
    // the last one said there; the server also hands a window id out again.
    // A later window could so be called active, or a new openbox found
    // running, before this one has said so.
    ToolOutput(QStringLiteral("xprop"),
               {QStringLiteral("-root"), QStringLiteral("-remove"), QStringLiteral("_NET_ACTIVE_WINDOW"),
                QStringLiteral("-remove"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    openbox.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!openbox.waitForStarted(StartLimitMilliseconds))
        return false;
    const QDeadlineTimer deadline(StartLimitMilliseconds);
    while (!deadline.hasExpired()) {
        if (ManagedByOpenbox())
            return true;
        if (openbox.waitForFinished(50))
            return false;
    }
    return false;
}

OtherWindow::OtherWindow(const QString& title)
{
    xmessage.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    xmessage.start(QStringLiteral("xmessage"),
                   {QStringLiteral("-title"), title, QStringLiteral("-geometry"), QStringLiteral("+60+60"),
                    QStringLiteral("another program")});
    const QDeadlineTimer deadline(StartLimitMilliseconds);
    while (!(id = WindowNamed(title)) && !deadline.hasExpired())
        QTest::qWait(50);
    // The window has its name before it is mapped; until the window manager
    // manages it, a request to activate it goes unheard.
    while (id && !StackingOrder().contains(id) && !deadline.hasExpired())
        QTest::qWait(50);
}

OtherWindow::~OtherWindow()
{
    xmessage.kill();
    xmessage.waitForFinished(StartLimitMilliseconds);
}

bool OtherWindow::Raise() const
{
    // With --sync xdotool returns only after the window has become active, so the stacking can be
    // looked at next.
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(id)})
        == 0;
}

bool Above(quint64 upper, quint64 lower)
{
    const QList<quint64> order = StackingOrder();
    // The order runs from bottom to top: in 5, 9, 7 the window 7 is above 5, as 2 > 0. Without the
    // contains checks a missing lower window, at index -1, would count as below any listed one.
    return order.contains(upper) && order.contains(lower) && order.indexOf(upper) > order.indexOf(lower);
}
