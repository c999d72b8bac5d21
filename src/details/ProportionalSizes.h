// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

// The PSS of the listed processes from earlier scans. Reading a process's
// PSS costs the kernel a walk over every page it has mapped, some 10 ms a
// GiB: with a browser of several GiB among the top, reading it anew every
// 2 s would cost more than ps listing every process. A PSS changes little
// while the resident memory stays put, so one read stays good until the
// resident memory moves by a hundredth or it is 10 s old, which bounds how
// far it trails a change of memory shared with other processes.
class ProportionalSizes
{
public:
    // The PSS remembered for pid, when it is still good for a process of
    // resident bytes at the steady clock's nowMsecs.
    std::optional<quint64> Lookup(qint64 pid, quint64 resident, qint64 nowMsecs) const;

    void Remember(qint64 pid, quint64 resident, quint64 proportional, qint64 nowMsecs);

    // Forgets every process but those of pids, after a scan, so that what
    // is remembered stays the size of one list.
    void KeepOnly(const std::vector<qint64>& pids);

private:
    struct Reading
    {
        qint64 pid = 0;
        quint64 resident = 0;
        quint64 proportional = 0;
        qint64 readMsecs = 0;
    };

    std::vector<Reading> readings;
};
