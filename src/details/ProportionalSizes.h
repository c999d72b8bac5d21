// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "details/ProcessEntry.h"

#include <QList>

#include <functional>
#include <optional>
#include <vector>

// The PSS of the listed processes, carried from one refresh to the next.
// Reading a process's PSS costs the kernel a walk over every page it has
// mapped, about 11 ms a GiB on the machine measured: with a few GiB among
// the top processes, reading every PSS anew every 2 s would cost several
// times what ps costs to list every process, and more while builds or a
// browser change their memory all the time. So a PSS read stays while the
// process's resident memory moves by at most a hundredth and it is younger
// than 10 s; of those that no longer hold, the oldest are read anew each
// refresh for about 1 GiB of resident memory, and the others show what
// was read last until their turn. A process new to the list is read at
// once, so no cell stays empty for want of a turn.
class ProportionalSizes
{
public:
    using Read = std::function<std::optional<quint64>(qint64 pid)>;

    // Gives each of entries its PSS at the steady clock's nowMsecs, reading
    // with read where the rules above say so, and forgets the processes no
    // longer listed.
    void Fill(QList<ProcessEntry>& entries, qint64 nowMsecs, const Read& read);

private:
    struct Reading
    {
        qint64 pid = 0;
        quint64 resident = 0;
        quint64 proportional = 0;
        qint64 readMsecs = 0;
    };

    bool Holds(const Reading& reading, quint64 resident, qint64 nowMsecs) const;
    std::optional<quint64> ReadAnew(ProcessEntry& entry, qint64 nowMsecs, const Read& read);
    void ForgetUnlisted(const QList<ProcessEntry>& entries);

    std::vector<Reading> readings;
    // The resident memory whose PSS may still be read this refresh; below
    // zero after a large process, so the next refreshes read less.
    qint64 walkBudget = 0;
};
