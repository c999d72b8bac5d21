// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>

// Arithmetic on the kernel's figures that stays at the end of the range it
// would pass: a /proc that claims exabytes (a container's, a fuzzer's) puts
// them anywhere in 64 bits, where plain arithmetic wraps round or, on signed
// counts, is undefined.
namespace Tarnwell {

constexpr std::uint64_t kMostBytes = std::numeric_limits<std::uint64_t>::max();

constexpr std::uint64_t Less(std::uint64_t from, std::uint64_t amount)
{
    return amount < from ? from - amount : 0;
}

constexpr std::uint64_t Plus(std::uint64_t a, std::uint64_t b)
{
    return b > kMostBytes - a ? kMostBytes : a + b;
}

constexpr std::uint64_t Times(std::uint64_t a, std::uint64_t b)
{
    return a != 0 && b > kMostBytes / a ? kMostBytes : a * b;
}

constexpr std::chrono::microseconds Plus(std::chrono::microseconds a, std::chrono::microseconds b)
{
    using Rep = std::chrono::microseconds::rep;
    if (b.count() > 0 && a.count() > std::numeric_limits<Rep>::max() - b.count())
        return std::chrono::microseconds::max();
    if (b.count() < 0 && a.count() < std::numeric_limits<Rep>::min() - b.count())
        return std::chrono::microseconds::min();
    return a + b;
}

// A time worked out in floating point; NaN counts as past the range.
constexpr std::chrono::microseconds MicrosecondsOf(double microseconds)
{
    // 2^63: the first value past the count's range, and the last one in it
    // on the negative side.
    constexpr double kPastRange = 9223372036854775808.0;
    if (!(microseconds < kPastRange))
        return std::chrono::microseconds::max();
    if (microseconds < -kPastRange)
        return std::chrono::microseconds::min();
    return std::chrono::microseconds(static_cast<std::chrono::microseconds::rep>(microseconds));
}

// How far a figure moved from one reading to a later one, as a signed count.
constexpr std::int64_t Change(std::uint64_t from, std::uint64_t to)
{
    constexpr std::uint64_t kMostRise = std::numeric_limits<std::int64_t>::max();
    if (to >= from)
        return static_cast<std::int64_t>(to - from < kMostRise ? to - from : kMostRise);
    return from - to > kMostRise ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(from - to);
}

}
