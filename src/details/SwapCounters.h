// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The pages swapped in and out since the machine started (/proc/vmstat's
// pswpin and pswpout).
struct SwapCounters
{
    quint64 pagesIn = 0;
    quint64 pagesOut = 0;
};

// How fast the machine swaps, in bytes per second.
struct SwapRates
{
    double bytesInPerSecond = 0;
    double bytesOutPerSecond = 0;
};

// The counters of vmstat's text; nothing without pswpin or pswpout, as on a
// kernel built without swap.
std::optional<SwapCounters> ParseVmstat(const QByteArray& text);

// The counters of the vmstat file at path.
std::optional<SwapCounters> ReadVmstat(const QString& path);

// The rates between two readings taken at the steady clock's earlierMsecs
// and laterMsecs, with pages of pageSize bytes (the system's page size
// unless told). Nothing when no time has passed between them or a counter
// went back, as it does after the machine has woken from hibernation.
std::optional<SwapRates> SwapRate(const SwapCounters& earlier, qint64 earlierMsecs, const SwapCounters& later,
                                  qint64 laterMsecs, qint64 pageSize = 0);
