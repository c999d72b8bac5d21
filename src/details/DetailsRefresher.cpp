// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/DetailsRefresher.h"

#include "details/DetailsReader.h"
#include "details/DetailsWorker.h"
#include "details/UserSessionPressure.h"

#include <QThread>

#include <utility>

namespace {

constexpr int RefreshMsecs = 2000;

// The session's pressure file is looked up once a start, as the program's
// own cgroup does not change while it runs; the PSS read are remembered
// from one reading to the next until the refresher stops.
std::function<DetailsSnapshot()> ReadingOf(const DetailsSources& sources)
{
    return [sources, sessionPressurePath = std::optional<QString>(), remembered = ProportionalSizes()]() mutable {
        if (!sessionPressurePath)
            sessionPressurePath = UserSessionPressurePath(sources);
        return ReadDetails(sources, *sessionPressurePath, remembered);
    };
}

}

DetailsRefresher::DetailsRefresher(QObject* parent)
    : DetailsRefresher(DetailsSources(), parent)
{}

DetailsRefresher::DetailsRefresher(const DetailsSources& sources, QObject* parent)
    : DetailsRefresher(ReadingOf(sources), parent)
{}

DetailsRefresher::DetailsRefresher(std::function<DetailsSnapshot()> reading, QObject* parent)
    : QObject(parent)
    , read(std::move(reading))
{
    qRegisterMetaType<DetailsSnapshot>();
}

DetailsRefresher::~DetailsRefresher()
{
    // Threads stopped earlier may still be finishing a reading.
    const QList<QThread*> threads = findChildren<QThread*>(Qt::FindDirectChildrenOnly);
    for (QThread* each : threads) {
        each->quit();
        each->wait();
    }
}

void DetailsRefresher::Start()
{
    if (thread)
        return;
    ++round;
    thread = new QThread(this);
    auto* worker = new DetailsWorker(read, RefreshMsecs);
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &DetailsWorker::Begin);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(worker, &DetailsWorker::Read, this,
            [this, readingRound = round](const DetailsSnapshot& snapshot) { Deliver(readingRound, snapshot); });
    thread->start();
}

void DetailsRefresher::Stop()
{
    if (!thread)
        return;
    // Not waited for: a reading under way ends in its thread, which then
    // goes by itself.
    thread->quit();
    thread = nullptr;
}

bool DetailsRefresher::IsRunning() const
{
    return thread != nullptr;
}

void DetailsRefresher::Deliver(quint64 readingRound, const DetailsSnapshot& snapshot)
{
    if (thread && readingRound == round)
        emit Refreshed(snapshot);
}
