// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Adds one to the stored counter under key and returns the count it held
// before. A counter at the largest count stays there instead of wrapping
// round to a negative one.
qlonglong CountUp(const QString& key);

// The count that follows count, by the same rule.
qlonglong NextCount(qlonglong count);
