// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/SwapCounters.h"

#include "details/KernelFields.h"
#include "details/SmallFile.h"

#include <unistd.h>

// Turns two readings of the kernel's swap counters into byte rates. ReadVmstat hands the file's
// text to ParseVmstat, which needs both counters; an unreadable file gives empty text and so no
// result. SwapRate then compares two such readings.
std::optional<SwapCounters> ParseVmstat(const QByteArray& text)
{
    const std::optional<quint64> pagesIn = KernelField(text, "pswpin ");
    const std::optional<quint64> pagesOut = KernelField(text, "pswpout ");
    if (!pagesIn || !pagesOut)
        return std::nullopt;
    return SwapCounters{*pagesIn, *pagesOut};
}

std::optional<SwapCounters> ReadVmstat(const QString& path)
{
    return ParseVmstat(ReadSmallFile(path));
}

std::optional<SwapRates> SwapRate(const SwapCounters& earlier, qint64 earlierMsecs, const SwapCounters& later,
                                  qint64 laterMsecs, qint64 pageSize)
{
    // The counters are unsigned, so one that went back would wrap to a huge difference, and equal
    // times would divide by zero.
    if (laterMsecs <= earlierMsecs || later.pagesIn < earlier.pagesIn || later.pagesOut < earlier.pagesOut)
        return std::nullopt;
    const double bytesPerPage = double(pageSize > 0 ? pageSize : ::sysconf(_SC_PAGESIZE));
    const double seconds = double(laterMsecs - earlierMsecs) / 1000.0;
    // For example, 100 more pages of 4096 bytes over 2000 ms give 204800 bytes per second.
    return SwapRates{double(later.pagesIn - earlier.pagesIn) * bytesPerPage / seconds,
                     double(later.pagesOut - earlier.pagesOut) * bytesPerPage / seconds};
}
