// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "details/DetailsSnapshot.h"
#include "details/DetailsSources.h"

#include <QObject>

#include <functional>

class QThread;

// Reads the details every 2 s in a thread of its own while started, so that
// no reading of thousands of small files delays a sample or a repaint of the
// GUI thread; while stopped it reads nothing and has no thread.
class DetailsRefresher : public QObject
{
    Q_OBJECT

public:
    // Reads the system's files.
    explicit DetailsRefresher(QObject* parent = nullptr);
    // Reads the files under sources' roots.
    explicit DetailsRefresher(const DetailsSources& sources, QObject* parent = nullptr);
    // Reads with reading, called in the reading thread: for other sources.
    explicit DetailsRefresher(std::function<DetailsSnapshot()> reading, QObject* parent = nullptr);
    ~DetailsRefresher() override;

    // Starts reading, the first snapshot at once.
    void Start();
    // Stops reading; a snapshot read meanwhile is no longer delivered.
    void Stop();
    bool IsRunning() const;

signals:
    // Delivered in the thread the refresher lives in.
    void Refreshed(const DetailsSnapshot& snapshot);

private:
    void Deliver(quint64 readingRound, const DetailsSnapshot& snapshot);

    std::function<DetailsSnapshot()> read;
    QThread* thread = nullptr;
    // Counts the starts, so that what a stopped thread read on its way out
    // is told apart from what the running one reads.
    quint64 round = 0;
};
