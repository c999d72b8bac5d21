// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The time between two memory samples for each choice of the
// "UpdateFrequency" preference: 0 is every 2 seconds, any other value every 5.
constexpr int FastSamplingMilliseconds = 2000;
constexpr int SlowSamplingMilliseconds = 5000;

constexpr int SamplingMilliseconds(int updateFrequency)
{
    return updateFrequency == 0 ? FastSamplingMilliseconds : SlowSamplingMilliseconds;
}
