// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/DetailsWorker.h"

#include <utility>

// Hands each snapshot that the given reading returns to listeners as a signal; the timer is the
// worker's child, so both change threads together.
DetailsWorker::DetailsWorker(std::function<DetailsSnapshot()> reading, int intervalMsecs)
    : read(std::move(reading))
    , timer(this)
{
    timer.setInterval(intervalMsecs);
    connect(&timer, &QTimer::timeout, this, &DetailsWorker::ReadOnce);
}

void DetailsWorker::Begin()
{
    ReadOnce();
    timer.start();
}

void DetailsWorker::ReadOnce()
{
    emit Read(read());
}
