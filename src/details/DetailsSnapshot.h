// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "details/MemoryAvailability.h"
#include "details/PressureFigures.h"
#include "details/ProcessEntry.h"
#include "details/SwapCounters.h"

#include <QList>
#include <QMetaType>

// One reading of everything the details window shows. A figure the system
// does not give (no pressure stall figures, no swap counters, no user
// session cgroup) is missing, never zero.
struct DetailsSnapshot
{
    std::optional<MemoryAvailability> memory;
    std::optional<PressureFigures> pressure;
    std::optional<PressureFigures> sessionPressure;
    std::optional<SwapCounters> swapCounters;
    // When it was read, on the steady clock, for the swap rates.
    qint64 steadyMsecs = 0;
    QList<ProcessEntry> processes;
};

Q_DECLARE_METATYPE(DetailsSnapshot)
