// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/DetailsReader.h"

#include "details/ProcessScan.h"

#include <chrono>

namespace {

// The processes the details window lists.
constexpr int ListedProcesses = 15;

// Gathers one snapshot: the system figures first, stamped with the steady clock, then the
// processes. The two ReadDetails differ only in the process scan, which either works without
// memory of earlier readings or is handed the sizes remembered from them.
qint64 SteadyMsecs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Everything but the processes, which the two ways read differently.
DetailsSnapshot ReadSystemFigures(const DetailsSources& sources, const QString& sessionPressurePath)
{
    DetailsSnapshot snapshot;
    snapshot.memory = ReadMeminfo(sources.procRoot + QStringLiteral("/meminfo"));
    snapshot.pressure = ReadPressure(sources.procRoot + QStringLiteral("/pressure/memory"));
    if (!sessionPressurePath.isEmpty())
        snapshot.sessionPressure = ReadPressure(sessionPressurePath);
    snapshot.swapCounters = ReadVmstat(sources.procRoot + QStringLiteral("/vmstat"));
    // Taken right after the swap counters, since the swap rates need the time between two readings
    // of them; setting the wall clock does not shift this one.
    snapshot.steadyMsecs = SteadyMsecs();
    return snapshot;
}

}

DetailsSnapshot ReadDetails(const DetailsSources& sources, const QString& sessionPressurePath)
{
    DetailsSnapshot snapshot = ReadSystemFigures(sources, sessionPressurePath);
    snapshot.processes = ScanTopProcesses(sources, ListedProcesses);
    return snapshot;
}

DetailsSnapshot ReadDetails(const DetailsSources& sources, const QString& sessionPressurePath,
                            ProportionalSizes& remembered)
{
    DetailsSnapshot snapshot = ReadSystemFigures(sources, sessionPressurePath);
    // The scan gets the snapshot's own stamp, so the clock is read once and both share one time.
    snapshot.processes = ScanTopProcesses(sources, ListedProcesses, remembered, snapshot.steadyMsecs);
    return snapshot;
}
