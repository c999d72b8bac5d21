// SPDX-License-Identifier: GPL-3.0-or-later
#include "freeing/FreeMemoryFlow.h"

#include "freeing/CountUp.h"
#include "freeing/DialogWarning.h"
#include "freeing/RunCounterKeys.h"
#include "freeing/WorkerThread.h"

#include <QWidget>

namespace {

// Runs one memory-freeing pass at a time on a worker thread and reports how it ended. OnFreeMem
// samples free memory, starts the worker and arms a timer that aborts it after 50 s. The worker's
// signals fill in outcome; OnFinished then samples again, works out the gain, emits RunEnded and
// arms the hide and reset timers. bRunning covers all of this, the warning included.
constexpr int AbortInterval = 50000;
constexpr int ResetInterval = 15000;
constexpr int HideInterval = 1000;

// Past this count of ended runs the user is asked, once, for feedback.
constexpr qlonglong RunsBeforeFeedback = 20;
constexpr int FeedbackDelayAfterRun = 1000;

}

FreeMemoryFlow::FreeMemoryFlow(QWidget* parentWindow, Sampler sampler, bool noWarningStored, WorkerHookUp workerHookUp)
    : QObject(parentWindow)
    , window(parentWindow)
    , sampleAgain(std::move(sampler))
    , hookUp(std::move(workerHookUp))
    , worker(new WorkerThread(this))
    , bNoWarning(noWarningStored)
{
    ConnectWorker();

    timerAbort.setInterval(AbortInterval);
    timerHide.setInterval(HideInterval);
    timerHide.setSingleShot(true);
    timerReset.setInterval(ResetInterval);
    connect(&timerAbort, &QTimer::timeout, this, &FreeMemoryFlow::Abort);
    connect(&timerReset, &QTimer::timeout, this, &FreeMemoryFlow::Reset);
    connect(&timerHide, &QTimer::timeout, this, &FreeMemoryFlow::HideWindow);
}

// Tells of the thread alone: while the warning is open this is still false, though bRunning is
// already true.
bool FreeMemoryFlow::IsRunning() const
{
    return worker->isRunning();
}

void FreeMemoryFlow::ConnectWorker()
{
    connect(worker, &WorkerThread::NothingFreed, this, &FreeMemoryFlow::NoteNothingFreed);
    // A supplied hook replaces the three connections below, so it must see to it that OnFinished
    // is reached; nothing else clears bRunning.
    if (hookUp) {
        hookUp(worker);
        return;
    }
    connect(worker, &QThread::finished, this, &FreeMemoryFlow::OnFinished, Qt::QueuedConnection);
    connect(worker, &WorkerThread::terminated, this, &FreeMemoryFlow::OnTerminated);
    connect(worker, &WorkerThread::Failed, this, &FreeMemoryFlow::OnFailed);
}

void FreeMemoryFlow::OnFreeMem()
{
    // The menu's request may come while a run, or the warning before it, is
    // under way: that run goes on undisturbed.
    if (bRunning)
        return;
    // Set before the warning opens, because exec() runs an event loop that can deliver another
    // request.
    bRunning = true;
    outcome = RunOutcome();
    timerAbort.stop();
    // A hide left pending by the previous run would otherwise take the window away during this
    // one.
    timerHide.stop();

    if (!bNoWarning && !bWarned) {
        DialogWarning warning(window);
        warning.exec();
        bNoWarning = warning.GetShowNoWarning();
        bWarned = true;
    }

    // Sampled after the warning has closed, so changes while it was open do not count as freed.
    const StatsMap& stats = sampleAgain();
    freeBefore = stats.value(StatsKey::Free).toLongLong();
    const qint64 inactive = stats.value(StatsKey::Inactive).toLongLong();
    emit RunStarted();
    worker->Start(freeBefore, inactive);
    timerAbort.start();
}

// The worker's notices of a run come before its thread's end, in the order
// it raised them; only the end makes them one outcome.
void FreeMemoryFlow::NoteNothingFreed(ToolReport report)
{
    if (bRunning && !outcome.CutShort())
        outcome.report = report;
}

void FreeMemoryFlow::OnFailed(const ToolFailure& failure)
{
    qDebug("Failed");
    outcome.failure = failure;
}

void FreeMemoryFlow::OnTerminated()
{
    qDebug("terminated");
    outcome.bTerminated = true;
}

void FreeMemoryFlow::OnFinished()
{
    timerReset.stop();
    timerHide.stop();
    // Free memory can also shrink during a run: from 2000 to 1500 counts as 0 freed, not -500.
    outcome.freedBytes = qMax<qint64>(sampleAgain().value(StatsKey::Free).toLongLong() - freeBefore, 0);
    if (outcome.bTerminated) {
        // An aborted worker is never started again.
        worker->deleteLater();
        worker = new WorkerThread(this);
        // The old connections went with the old worker, so the new one needs its own, the hook's
        // included.
        ConnectWorker();
    }
    bRunning = false;
    emit RunEnded(outcome);
    if (bAutoHide)
        timerHide.start();
    timerReset.start();
    CountRun();
}

void FreeMemoryFlow::CountRun()
{
    // CountUp returns the count before this run, so from zero the 22nd run is the first to pass.
    // Each later run passes too; asking only once is left to the receiver.
    if (CountUp(RunCounterKey::ExecCount) > RunsBeforeFeedback)
        QTimer::singleShot(FeedbackDelayAfterRun, this, &FreeMemoryFlow::FeedbackDue);
}

void FreeMemoryFlow::Abort()
{
    timerAbort.stop();
    // OnFinished leaves the abort timer going, so it may fire after the run has ended.
    if (worker->isRunning())
        worker->Abort();
}

void FreeMemoryFlow::Reset()
{
    timerReset.stop();
    emit ResultCleared();
}

// Applies from the next run's end: a pending hide is dropped even when b is true.
void FreeMemoryFlow::SetAutoHide(bool b)
{
    bAutoHide = b;
    timerHide.stop();
}
