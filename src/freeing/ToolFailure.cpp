// SPDX-License-Identifier: GPL-3.0-or-later
#include "freeing/ToolFailure.h"

#include <QFileInfo>
#include <QProcess>

ToolFailure::ToolFailure(Kind kind, int code)
    : failureKind(kind)
    , failureCode(code)
{}

std::optional<ToolFailure> ToolFailure::Of(const QProcess& tool)
{
    switch (tool.error()) {
    case QProcess::FailedToStart:
        return ToolFailure(QFileInfo::exists(tool.program()) ? Kind::NotStartable : Kind::Missing);
    case QProcess::Crashed:
        // Of a process that a signal ended, Qt keeps the signal as its code.
        return ToolFailure(Kind::Killed, tool.exitCode());
    case QProcess::ReadError:
    case QProcess::WriteError:
        return ToolFailure(Kind::Unreadable);
    case QProcess::Timedout:
    case QProcess::UnknownError:
        break;
    }
    // The tool says why it gave up on its standard error, which nobody
    // reads; its status is all that tells of it.
    if (tool.state() == QProcess::NotRunning && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() != 0)
        return ToolFailure(Kind::ExitStatus, tool.exitCode());
    return std::nullopt;
}

QString ToolFailure::Reason() const
{
    switch (failureKind) {
    case Kind::Missing:
        return tr("The freeing tool is missing.");
    case Kind::NotStartable:
        return tr("The freeing tool could not be started.");
    case Kind::ExitStatus:
        return tr("The freeing tool ended with status %1.").arg(failureCode);
    case Kind::Killed:
        return tr("The freeing tool was killed by signal %1.").arg(failureCode);
    case Kind::Unreadable:
        return tr("The freeing tool's answer could not be read.");
    }
    return {};
}
