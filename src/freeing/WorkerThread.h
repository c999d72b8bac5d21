// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "freeing/ToolFailure.h"
#include "freeing/ToolReport.h"

#include <QMutex>
#include <QThread>

// Runs the freeing tool on a thread of its own, so the window stays
// responsive while the system reorganises its memory.
class WorkerThread : public QThread
{
    Q_OBJECT

public:
    explicit WorkerThread(QObject* parent = nullptr);
    ~WorkerThread() override;

    // The tool's one argument: what it should try to make free, in bytes.
    static QString ToolArgument(qlonglong free, qlonglong inactive);
    static QString ToolPath();

signals:
    // Raised from the worker thread before the thread's finished().
    void Failed(const ToolFailure& failure);
    // QThread has no such signal since Qt 5. An aborted run raises it from
    // the worker thread just before the thread ends, so every receiver gets
    // it before the thread's finished().
    void terminated();
    // The tool's line said that its run gave nothing back, and why. Raised
    // from the worker thread before the thread's finished().
    void NothingFreed(ToolReport report);

public slots:
    void Start(qlonglong free, qlonglong inactive);
    void Abort();

protected:
    void run() override;

private:
    bool HoldTool(qint64 pid);
    bool ReleaseTool();

    qint64 freeBytes = 0;
    qint64 inactiveBytes = 0;
    // The process object lives on the worker thread; the GUI thread only
    // ever signals the tool's process group through this handle.
    QMutex toolLock;
    int toolHandle = -1;
    qint64 toolGroup = 0;
    bool bAborted = false;
};
