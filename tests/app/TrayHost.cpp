// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayHost.h"

#include "DisplayProbe.h"
#include "ProgramSandbox.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

namespace {

// Runs the trayer program as a system tray and looks at the display from outside, through xwininfo
// and xdotool. Start() returns once the panel can be seen, and only from then on can
// EmbeddedIcon() find icons below it. The window ids it gives are what ClickInto() takes. The
// waits here poll in steps of 50 milliseconds up to a limit.
constexpr int ToolLimitMilliseconds = 10000;

bool PanelShown()
{
    bool succeeded = false;
    const QByteArray info =
        ToolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-name"), TrayPanelName}, &succeeded);
    // A window can exist before it is mapped, so finding the name is not enough.
    return succeeded && info.contains("Map State: IsViewable");
}

}

TrayHost::~TrayHost()
{
    Stop();
}

bool TrayHost::Start(const QString& tint, int height)
{
    // Runs in the child before trayer starts: the kernel then kills the tray when the test dies,
    // even in a crash that skips the destructor.
    trayer.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QStringList arguments{QStringLiteral("--edge"),  QStringLiteral("top"),         QStringLiteral("--align"),
                          QStringLiteral("right"),   QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                          QStringLiteral("--width"), QStringLiteral("120")};
    // Fully tinted, the transparent panel shows nothing of the root window.
    if (!tint.isEmpty())
        arguments << QStringLiteral("--transparent") << QStringLiteral("true") << QStringLiteral("--alpha")
                  << QStringLiteral("0") << QStringLiteral("--tint") << tint;
    if (height > 0)
        arguments << QStringLiteral("--height") << QString::number(height);
    trayer.start(QStringLiteral("trayer"), arguments);
    if (!trayer.waitForStarted(ToolLimitMilliseconds))
        return false;
    const QDeadlineTimer deadline(ToolLimitMilliseconds);
    while (!PanelShown()) {
        // The wait is both the pause between two looks and the check for a tray that ended early,
        // which would never show a panel.
        if (deadline.hasExpired() || trayer.waitForFinished(50))
            return false;
    }
    return true;
}

void TrayHost::Stop()
{
    if (trayer.state() == QProcess::NotRunning)
        return;
    trayer.terminate();
    // A tray that ignores the polite request is killed, and the second wait collects the process.
    if (!trayer.waitForFinished(ToolLimitMilliseconds)) {
        trayer.kill();
        trayer.waitForFinished(ToolLimitMilliseconds);
    }
}

QString TrayHost::EmbeddedIcon(qint64 processId) const
{
    if (trayer.state() != QProcess::Running)
        return QString();
    // An empty list gives an empty string here, which callers take for no icon yet.
    return MappedWindows(processId, {QStringLiteral("-name"), TrayPanelName, QStringLiteral("-tree")}).value(0);
}

QString AwaitEmbeddedIcon(const TrayHost& tray, QProcess* copy)
{
    const QDeadlineTimer deadline(StartLimitMilliseconds);
    for (;;) {
        const QString icon = tray.EmbeddedIcon(copy->processId());
        if (!icon.isEmpty())
            return icon;
        // Looked at after the icon, so a copy that has ended is reported at once instead of using
        // up the limit.
        if (copy->state() == QProcess::NotRunning)
            return EndOf(copy);
        if (deadline.hasExpired())
            return QStringLiteral("no icon");
        copy->waitForFinished(50);
    }
}

bool HasMenuOpen(qint64 processId)
{
    // Of the copy's windows only pop-ups pass by the window manager.
    for (const QString& window : MappedWindows(processId, {QStringLiteral("-root"), QStringLiteral("-children")})) {
        if (ToolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
                .contains("Override Redirect State: yes"))
            return true;
    }
    return false;
}

bool ClickInto(const QString& window, int button)
{
    // Positions may be negative, for a window partly off the screen.
    static const QRegularExpression figure(
        QStringLiteral("(Absolute upper-left X|Absolute upper-left Y|Width|Height):\\s+(-?\\d+)"));
    QMap<QString, int> geometry;
    for (const QRegularExpressionMatch& match : figure.globalMatch(
             QString::fromLocal8Bit(ToolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}))))
        geometry[match.captured(1)] = match.captured(2).toInt();
    // The map keeps one entry for each name, so four entries mean all four figures were found; a
    // window that is gone gives fewer.
    if (geometry.size() != 4)
        return false;
    // A window at 100 that is 25 wide is clicked at 100 + 12 = 112.
    const int x = geometry[QStringLiteral("Absolute upper-left X")] + geometry[QStringLiteral("Width")] / 2;
    const int y = geometry[QStringLiteral("Absolute upper-left Y")] + geometry[QStringLiteral("Height")] / 2;
    bool succeeded = false;
    ToolOutput(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
                QString::number(button)},
               &succeeded);
    return succeeded;
}

bool TypeKeys(const QStringList& keys)
{
    bool succeeded = false;
    ToolOutput(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys, &succeeded);
    return succeeded;
}
