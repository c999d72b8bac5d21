// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtNumeric>

#include <initializer_list>
#include <limits>

// Byte counts each fit in 64 bits, but a sum of several need not: a sum
// that passes the range stays at the end it passed, as a figure too large
// to tell apart from the largest one.
inline qint64 SaturatingSum(std::initializer_list<qint64> counts)
{
    qint64 sum = 0;
    for (const qint64 count : counts) {
        if (qAddOverflow(sum, count, &sum))
            sum = count > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return sum;
}
