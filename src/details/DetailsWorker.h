// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "details/DetailsSnapshot.h"

#include <QObject>
#include <QTimer>

#include <functional>

// Reads a snapshot at once and then on every tick of its timer, in the
// thread it lives in.
class DetailsWorker : public QObject
{
    Q_OBJECT

public:
    DetailsWorker(std::function<DetailsSnapshot()> reading, int intervalMsecs);

    // Starts the readings; called in the worker's own thread.
    void Begin();

signals:
    void Read(const DetailsSnapshot& snapshot);

private:
    void ReadOnce();

    std::function<DetailsSnapshot()> read;
    QTimer timer;
};
