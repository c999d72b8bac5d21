// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "freeing/RunOutcome.h"
#include "freeing/ToolFailure.h"
#include "freeing/ToolReport.h"
#include "stats/StatsMap.h"

#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;
class WorkerThread;

// One freeing run, from the request to its outcome: the warning before the
// first run, a fresh sample, the worker, the abort of a run that hangs, the
// count of ended runs, and when the result and the window go away again.
// It knows nothing of the window it serves: it is handed a way to sample,
// and says by its signals what the window should show.
class FreeMemoryFlow : public QObject
{
    Q_OBJECT

public:
    // Takes a fresh sample and gives back the figures it read.
    using Sampler = std::function<const StatsMap&()>;
    // Ties a worker's end of a run (its thread's finished() queued, its
    // terminated() and Failed()) to the slots that hand them back to the
    // flow; without one the flow's own slots take them.
    using WorkerHookUp = std::function<void(WorkerThread* worker)>;

    // A child of window, which also parents the warning. noWarning: the
    // user asked never to see the warning again.
    FreeMemoryFlow(QWidget* window, Sampler sampleAgain, bool noWarning, WorkerHookUp hookUp = {});

    // The tool runs: a sample then would compete with it.
    bool IsRunning() const;
    bool NoWarning() const { return bNoWarning; }

signals:
    // The wait begins; the button is not to be pressed again until the end.
    void RunStarted();
    // Once a run, when its worker's thread has ended: what came of it.
    void RunEnded(const RunOutcome& outcome);
    // The outcome has been shown long enough.
    void ResultCleared();
    // Auto-hide is on, and a second has passed since a run ended.
    void HideWindow();
    // Enough runs have ended to ask the user for feedback.
    void FeedbackDue();

public slots:
    void OnFreeMem();
    // The worker's ways in: what it tells of a run, and its thread's end,
    // which makes what it told one outcome.
    void OnFinished();
    void OnTerminated();
    void OnFailed(const ToolFailure& failure);
    void Abort();
    void Reset();
    void SetAutoHide(bool b);

private:
    void ConnectWorker();
    void NoteNothingFreed(ToolReport report);
    void CountRun();

    QWidget* window;
    Sampler sampleAgain;
    WorkerHookUp hookUp;
    WorkerThread* worker;
    bool bNoWarning;
    bool bWarned = false;
    bool bAutoHide = false;
    // From the request to the end of its run, the warning before it included.
    bool bRunning = false;
    qint64 freeBefore = 0;
    RunOutcome outcome;
    QTimer timerAbort;
    QTimer timerReset;
    QTimer timerHide;
};
