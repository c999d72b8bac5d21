#pragma once

#include <QMutex>
#include <QProcess>
#include <QThread>

// Runs the freeing tool on a thread of its own, so the window stays
// responsive while the system reorganises its memory.
class WorkerThread : public QThread
{
    Q_OBJECT

public:
    explicit WorkerThread(QObject* parent = nullptr);

    // The tool's one argument: what it should try to make free, in bytes.
    static QString ToolArgument(qlonglong free, qlonglong inactive);
    static QString ToolPath();

signals:
    void Failed();
    // QThread has no such signal since Qt 5; Abort() raises it once the
    // thread is gone, before the thread's finished() is delivered.
    void terminated();

public slots:
    void Start(qlonglong free, qlonglong inactive);
    void OnError(QProcess::ProcessError err);
    void Abort();

protected:
    void run() override;

private:
    void SetRunningTool(int handle);
    void KillRunningTool();

    qint64 freeBytes = 0;
    qint64 inactiveBytes = 0;
    bool bAborted = false;
    // The process object lives on the worker thread; the GUI thread only
    // ever signals the child through this handle.
    QMutex toolLock;
    int toolHandle = -1;
};
