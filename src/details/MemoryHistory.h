// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "details/MomentRing.h"
#include "stats/StatsMap.h"

#include <QObject>

// The four figures of one sample, at a moment of the steady clock.
struct MemoryMoment
{
    qint64 steadyMsecs = 0;
    quint64 wired = 0;
    quint64 active = 0;
    quint64 inactive = 0;
    quint64 free = 0;

    quint64 Total() const { return wired + active + inactive + free; }
};

// The main window's samples of the last ten minutes, kept from the
// program's start whatever the details window does, from the samples the
// program takes anyway: it reads nothing of its own.
class MemoryHistory : public QObject
{
    Q_OBJECT

public:
    explicit MemoryHistory(QObject* parent = nullptr);

    // Records the sample's figures at the steady clock's present moment.
    void Record(const StatsMap& stats);
    void Record(const MemoryMoment& moment);

    const MomentRing<MemoryMoment>& Moments() const { return moments; }

    // The steady clock's present moment, in the milliseconds moments carry.
    static qint64 SteadyNow();

signals:
    void Recorded();

private:
    MomentRing<MemoryMoment> moments;
};
