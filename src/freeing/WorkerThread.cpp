#include "freeing/WorkerThread.h"

#include "platform/Global.h"

#include <QMutexLocker>

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr qint64 FreeingMargin = 104857600; // 100 MiB

// A pidfd names the very process it was opened for, even once that process
// has been reaped, so a kill through it can never hit a recycled pid.
int OpenProcessHandle(qint64 pid)
{
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    return int(pid);
#endif
}

void KillProcessHandle(int handle)
{
#ifdef SYS_pidfd_open
    syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
#else
    ::kill(pid_t(handle), SIGKILL);
#endif
}

void CloseProcessHandle(int handle)
{
#ifdef SYS_pidfd_open
    ::close(handle);
#else
    Q_UNUSED(handle);
#endif
}

}

WorkerThread::WorkerThread(QObject* parent)
    : QThread(parent)
{
}

QString WorkerThread::ToolArgument(qlonglong free, qlonglong inactive)
{
    return QStringLiteral("%1").arg(qint64(inactive) + qint64(free) + FreeingMargin);
}

QString WorkerThread::ToolPath()
{
    return Global::ResourcesFolder() + QStringLiteral("/tarnwell");
}

void WorkerThread::Start(qlonglong free, qlonglong inactive)
{
    // A request from the menu may arrive mid-run; the run in progress wins.
    if (isRunning())
        return;
    freeBytes = free;
    inactiveBytes = inactive;
    start(QThread::InheritPriority);
}

void WorkerThread::OnError(QProcess::ProcessError)
{
    // The kill of an abort shows up as a crash of the tool; that is no
    // failure to report.
    if (!bAborted)
        emit Failed();
}

void WorkerThread::Abort()
{
    const bool wasRunning = isRunning();
    bAborted = wasRunning;
    KillRunningTool();
    terminate();
    wait();
    // A thread cut off in its wait never released the handle itself.
    SetRunningTool(-1);
    if (wasRunning)
        emit terminated();
}

void WorkerThread::run()
{
    // Termination may only cut in while the thread waits for the tool, never
    // while it holds the lock or half-opened handle of SetRunningTool().
    setTerminationEnabled(false);
    QProcess process;
    connect(&process, &QProcess::errorOccurred, this, &WorkerThread::OnError);
    process.start(ToolPath(), {ToolArgument(freeBytes, inactiveBytes)}, QIODevice::ReadWrite);
    if (process.waitForStarted(-1))
        SetRunningTool(OpenProcessHandle(process.processId()));

    setTerminationEnabled(true);
    process.waitForReadyRead(-1);
    setTerminationEnabled(false);

    SetRunningTool(-1);
    // Leaving the scope deletes the process object, which stops a tool that
    // spoke before it ended. That stop is ours, not a failure of the tool.
    disconnect(&process, nullptr, this, nullptr);
}

void WorkerThread::SetRunningTool(int handle)
{
    QMutexLocker locker(&toolLock);
    if (toolHandle >= 0)
        CloseProcessHandle(toolHandle);
    toolHandle = handle;
}

void WorkerThread::KillRunningTool()
{
    QMutexLocker locker(&toolLock);
    if (toolHandle >= 0)
        KillProcessHandle(toolHandle);
}
