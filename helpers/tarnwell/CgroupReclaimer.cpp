// SPDX-License-Identifier: GPL-3.0-or-later
#include "CgroupReclaimer.h"
#include "FreeingRules.h"

#include <cerrno>
#include <string>
#include <unistd.h>

Tarnwell::CgroupReclaimer::CgroupReclaimer(int reclaimFile)
    : file_(reclaimFile)
{}

Tarnwell::CgroupReclaimer::~CgroupReclaimer()
{
    ::close(file_);
}

int Tarnwell::CgroupReclaimer::Reclaim(std::uint64_t bytes)
{
    // One write is one request; the kernel takes it whole or fails it.
    const std::string request = ReclaimRequest(bytes, withSwappiness_);
    return ::write(file_, request.data(), request.size()) < 0 ? errno : 0;
}
