// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/MemoryHistory.h"

#include <chrono>

namespace {

// Stamps each sample's four figures with the steady clock and stores them before signalling, so
// listeners find the new moment already in the ring. Figures that are negative or cannot be read
// become zero.
quint64 Bytes(const StatsMap& stats, const QString& key)
{
    const qint64 bytes = stats.value(key).toLongLong();
    return bytes > 0 ? quint64(bytes) : 0;
}

}

MemoryHistory::MemoryHistory(QObject* parent)
    : QObject(parent)
{}

void MemoryHistory::Record(const StatsMap& stats)
{
    Record(MemoryMoment{SteadyNow(), Bytes(stats, StatsKey::Wired), Bytes(stats, StatsKey::Active),
                        Bytes(stats, StatsKey::Inactive), Bytes(stats, StatsKey::Free)});
}

void MemoryHistory::Record(const MemoryMoment& moment)
{
    moments.Record(moment);
    emit Recorded();
}

qint64 MemoryHistory::SteadyNow()
{
    using namespace std::chrono;
    // Unlike the wall clock, this one never goes back, so moments stay in order.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
