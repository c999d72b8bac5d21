// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/SamplingInterval.h"

#include <QtGlobal>

#include <vector>

// The moments of the last ten minutes, each a struct with a steadyMsecs
// field, in a ring of fixed size: it takes the same memory from the first
// moment to the last, however long the program runs.
template <typename Moment> class MomentRing
{
public:
    static constexpr qint64 SpanMsecs = 10 * 60 * 1000;
    // Moments closer together than half the fastest sampling interval are
    // one: a forced sample (a changed preference, a freeing run) replaces
    // the one before it, so the ring always holds the whole span, and a late
    // timer's sample is never merged away.
    static constexpr qint64 SpacingMsecs = FastSamplingMilliseconds / 2;
    static constexpr int Capacity = int(SpanMsecs / SpacingMsecs) + 1;

    MomentRing() { moments.reserve(Capacity); }

    void Record(const Moment& moment)
    {
        if (!moments.empty() && moment.steadyMsecs - Newest().steadyMsecs < SpacingMsecs)
            moments[Slot(Size() - 1)] = moment;
        else if (Size() < Capacity)
            moments.push_back(moment);
        else {
            moments[size_t(oldest)] = moment;
            oldest = (oldest + 1) % Capacity;
        }
    }

    int Size() const { return int(moments.size()); }
    bool IsEmpty() const { return moments.empty(); }
    // Oldest first: At(0) is the oldest, At(Size() - 1) the newest.
    const Moment& At(int index) const { return moments[Slot(index)]; }
    const Moment& Newest() const { return At(Size() - 1); }

private:
    size_t Slot(int index) const { return size_t((oldest + index) % Capacity); }

    std::vector<Moment> moments;
    // Where the oldest moment lies once the ring is full.
    int oldest = 0;
};
