// SPDX-License-Identifier: GPL-3.0-or-later
#include "freeing/WorkerThread.h"

#include "freeing/ToolReport.h"
#include "platform/ResourcesFolder.h"
#include "stats/SaturatingSum.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr qint64 FreeingMargin = 104857600; // 100 MiB

#ifdef SYS_pidfd_open
constexpr unsigned int SignalProcessGroup = 1U << 2; // PIDFD_SIGNAL_PROCESS_GROUP, Linux 6.9
#endif

// A pidfd names the very process it was opened for, even once that process
// has been reaped, so a signal through it can never hit a recycled pid.
int OpenProcessHandle(qint64 pid)
{
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

void CloseProcessHandle(int handle)
{
    if (handle >= 0)
        ::close(handle);
}

// The tool leads its own process group, so the group's number is the tool's
// pid. Recent kernels signal the group through the handle; older ones take
// the number, which cannot be handed out again while its leader is unreaped.
// The tool itself is killed through the handle in any case, also when it has
// left the group.
void KillToolGroup(int handle, qint64 group)
{
#ifdef SYS_pidfd_open
    if (handle >= 0) {
        if (syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, SignalProcessGroup) != 0 && errno == EINVAL
            && syscall(SYS_pidfd_send_signal, handle, 0, nullptr, 0) == 0)
            ::kill(-pid_t(group), SIGKILL);
        syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
        return;
    }
#else
    Q_UNUSED(handle);
#endif
    ::kill(-pid_t(group), SIGKILL);
    ::kill(pid_t(group), SIGKILL);
}

}

WorkerThread::WorkerThread(QObject* parent)
    : QThread(parent)
{}

WorkerThread::~WorkerThread()
{
    // A thread object must not go while its thread runs.
    Abort();
}

QString WorkerThread::ToolArgument(qlonglong free, qlonglong inactive)
{
    return QStringLiteral("%1").arg(SaturatingSum({inactive, free, FreeingMargin}));
}

QString WorkerThread::ToolPath()
{
    const QFileInfo resources(Global::ResourcesFolder());
    // Without a Resources folder the tool is looked for one level up.
    const QString folder = resources.isDir() ? resources.filePath() : resources.path();
    return folder + QStringLiteral("/tarnwell");
}

void WorkerThread::Start(qlonglong free, qlonglong inactive)
{
    // A request from the menu may arrive mid-run; the run in progress wins.
    if (isRunning())
        return;
    freeBytes = free;
    inactiveBytes = inactive;
    bAborted = false;
    start(QThread::InheritPriority);
}

void WorkerThread::Abort()
{
    if (!isRunning())
        return;
    {
        QMutexLocker locker(&toolLock);
        bAborted = true;
        if (toolGroup > 0)
            KillToolGroup(toolHandle, toolGroup);
    }
    // The tool's death ends the thread's wait for it; the thread is never
    // cut off, so no destructor on it is ever skipped.
    wait();
}

void WorkerThread::run()
{
    QProcess process;
    // Nobody reads what the tool says about itself; kept, it could fill the
    // program's memory.
    process.setStandardErrorFile(QProcess::nullDevice());
    // A group of its own, so an abort also ends whatever the tool started.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    bool aborted = false;
    {
        QMutexLocker locker(&toolLock);
        aborted = bAborted;
    }
    if (!aborted) {
        process.start(ToolPath(), {ToolArgument(freeBytes, inactiveBytes)}, QIODevice::ReadWrite);
        if (process.waitForStarted(-1) && HoldTool(process.processId()) && process.waitForReadyRead(-1)) {
            const ToolReport report = ReadToolReport(process.readLine());
            if (report != ToolReport::Unknown && report != ToolReport::Freed)
                emit NothingFreed(report);
        }
        // The kill of an abort shows up as a crash of the tool; that is no
        // failure to report. The failure is read here, on the thread the
        // process object lives on, while it still knows how the tool ended.
        aborted = ReleaseTool();
        if (!aborted)
            if (const std::optional<ToolFailure> failure = ToolFailure::Of(process))
                emit Failed(*failure);
    }

    // Leaving the scope deletes the process object, which stops a tool that
    // spoke before it ended. That stop is ours, not a failure of the tool.
    if (aborted)
        emit terminated();
}

bool WorkerThread::HoldTool(qint64 pid)
{
    QMutexLocker locker(&toolLock);
    toolHandle = OpenProcessHandle(pid);
    toolGroup = pid;
    // An abort that came while the tool was starting found nothing to kill.
    if (bAborted)
        KillToolGroup(toolHandle, toolGroup);
    return !bAborted;
}

bool WorkerThread::ReleaseTool()
{
    QMutexLocker locker(&toolLock);
    CloseProcessHandle(toolHandle);
    toolHandle = -1;
    toolGroup = 0;
    return bAborted;
}
