// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "details/DetailsSources.h"
#include "details/ProcessEntry.h"
#include "details/ProportionalSizes.h"

#include <QList>

// Whether a scan reads each process's PSS, which costs the kernel a walk
// over the process's memory map.
enum class PssReading {
    Read,
    Skip,
};

// The count processes under sources.procRoot that hold the most resident
// memory (statm, which every process gives to every user, so the ranking
// compares like with like), most first. A process that ends while it is read
// is left out; a file that cannot be read leaves its figure missing.
QList<ProcessEntry> ScanTopProcesses(const DetailsSources& sources, int count = 15,
                                     PssReading pssReading = PssReading::Read);

// The same for scans that follow each other, reading the PSS only where
// remembered says so (see ProportionalSizes).
QList<ProcessEntry> ScanTopProcesses(const DetailsSources& sources, int count, ProportionalSizes& remembered,
                                     qint64 nowMsecs);
