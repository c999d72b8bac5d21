// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/ProportionalSizes.h"

#include <algorithm>
#include <limits>

namespace {

// Gives the listed processes their PSS from remembered readings and rations how much is read anew.
// A process without a reading is read first, whatever the budget; stale readings then follow,
// oldest first, while the budget is above zero. Each successful read is charged with the process's
// resident size, and a debt carries over into later calls. Readings of processes that left the
// list are dropped last.
constexpr qint64 LongestKeptMsecs = 10000;
// The share of the resident memory it may move by, as its reciprocal.
constexpr quint64 ResidentSteadiness = 100;
// About 12 ms of the kernel's walk here, less than ps takes to list every
// process.
constexpr qint64 WalkBudgetPerRefresh = qint64(1) << 30;

qint64 Signed(quint64 bytes)
{
    return qint64(std::min<quint64>(bytes, quint64(std::numeric_limits<qint64>::max())));
}

}

void ProportionalSizes::Fill(QList<ProcessEntry>& entries, qint64 nowMsecs, const Read& read)
{
    // Unused budget is not saved up, but debt is paid off: from -2 GiB the next calls start at -1,
    // 0 and 1 GiB, so only the third rereads stale figures.
    walkBudget = std::min(walkBudget + WalkBudgetPerRefresh, WalkBudgetPerRefresh);
    std::vector<std::pair<qint64, ProcessEntry*>> stale;
    for (ProcessEntry& entry : entries) {
        const auto reading = std::find_if(readings.begin(), readings.end(),
                                          [&entry](const Reading& each) { return each.pid == entry.pid; });
        if (reading == readings.end()) {
            entry.proportional = ReadAnew(entry, nowMsecs, read);
            continue;
        }
        // Set before any reread, so the old figure stays if the budget runs out or the read fails.
        entry.proportional = reading->proportional;
        if (!Holds(*reading, entry.resident, nowMsecs))
            stale.emplace_back(reading->readMsecs, &entry);
    }
    std::stable_sort(stale.begin(), stale.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    for (const auto& [readMsecs, entry] : stale) {
        // Only asks for some budget left, not enough for this process; otherwise one above 1 GiB
        // would never be reread.
        if (walkBudget <= 0)
            break;
        if (const std::optional<quint64> proportional = ReadAnew(*entry, nowMsecs, read))
            entry->proportional = proportional;
    }
    ForgetUnlisted(entries);
}

bool ProportionalSizes::Holds(const Reading& reading, quint64 resident, qint64 nowMsecs) const
{
    // Subtracts the smaller from the larger, as an unsigned difference would wrap around.
    const quint64 moved = resident > reading.resident ? resident - reading.resident : reading.resident - resident;
    const qint64 age = nowMsecs - reading.readMsecs;
    // The change is measured from the size at the last read, so slow growth adds up: after a
    // reading at 1,000,000 bytes, a move of 10,000 still holds and 10,001 does not. A negative age
    // counts as stale.
    return moved <= reading.resident / ResidentSteadiness && age >= 0 && age < LongestKeptMsecs;
}

// Only a read that gave a figure walked the process's pages: another
// user's process refuses at once.
std::optional<quint64> ProportionalSizes::ReadAnew(ProcessEntry& entry, qint64 nowMsecs, const Read& read)
{
    const std::optional<quint64> proportional = read(entry.pid);
    if (!proportional)
        return std::nullopt;
    // On overflow the stored result has wrapped around, so it is replaced by the lowest value to
    // remain a debt.
    if (qSubOverflow(walkBudget, Signed(entry.resident), &walkBudget))
        walkBudget = std::numeric_limits<qint64>::min();
    const Reading fresh{entry.pid, entry.resident, *proportional, nowMsecs};
    const auto reading =
        std::find_if(readings.begin(), readings.end(), [&entry](const Reading& each) { return each.pid == entry.pid; });
    if (reading == readings.end())
        readings.push_back(fresh);
    else
        *reading = fresh;
    return proportional;
}

// Keeps the readings no longer than the list needs; a pid that comes back later is read as new.
void ProportionalSizes::ForgetUnlisted(const QList<ProcessEntry>& entries)
{
    readings.erase(std::remove_if(readings.begin(), readings.end(),
                                  [&entries](const Reading& each) {
                                      return std::none_of(
                                          entries.begin(), entries.end(),
                                          [&each](const ProcessEntry& entry) { return entry.pid == each.pid; });
                                  }),
                   readings.end());
}
