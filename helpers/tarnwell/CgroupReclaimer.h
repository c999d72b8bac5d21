// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace Tarnwell {

// Writes requests to an open memory.reclaim file, asking for file cache only
// until the kernel turns the swappiness key down.
class CgroupReclaimer
{
public:
    explicit CgroupReclaimer(int reclaimFile);
    ~CgroupReclaimer();
    CgroupReclaimer(const CgroupReclaimer&) = delete;
    CgroupReclaimer& operator=(const CgroupReclaimer&) = delete;

    // 0 when the kernel reclaimed the amount, otherwise the errno of the
    // write; an interrupted write is not repeated.
    int Reclaim(std::uint64_t bytes);
    void DropSwappiness() { withSwappiness_ = false; }
    bool withSwappiness() const { return withSwappiness_; }

private:
    int file_;
    bool withSwappiness_ = true;
};

}
