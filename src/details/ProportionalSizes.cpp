// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/ProportionalSizes.h"

#include <algorithm>

namespace {

constexpr qint64 LongestKeptMsecs = 10000;
// The share of the resident memory it may move by, as its reciprocal.
constexpr quint64 ResidentSteadiness = 100;

}

std::optional<quint64> ProportionalSizes::Lookup(qint64 pid, quint64 resident, qint64 nowMsecs) const
{
    const auto reading =
        std::find_if(readings.begin(), readings.end(), [pid](const Reading& each) { return each.pid == pid; });
    if (reading == readings.end())
        return std::nullopt;
    const quint64 moved = resident > reading->resident ? resident - reading->resident : reading->resident - resident;
    const qint64 age = nowMsecs - reading->readMsecs;
    if (moved > reading->resident / ResidentSteadiness || age < 0 || age >= LongestKeptMsecs)
        return std::nullopt;
    return reading->proportional;
}

void ProportionalSizes::Remember(qint64 pid, quint64 resident, quint64 proportional, qint64 nowMsecs)
{
    const Reading fresh{pid, resident, proportional, nowMsecs};
    const auto reading =
        std::find_if(readings.begin(), readings.end(), [pid](const Reading& each) { return each.pid == pid; });
    if (reading == readings.end())
        readings.push_back(fresh);
    else
        *reading = fresh;
}

void ProportionalSizes::KeepOnly(const std::vector<qint64>& pids)
{
    readings.erase(std::remove_if(readings.begin(), readings.end(),
                                  [&pids](const Reading& each) {
                                      return std::find(pids.begin(), pids.end(), each.pid) == pids.end();
                                  }),
                   readings.end());
}
