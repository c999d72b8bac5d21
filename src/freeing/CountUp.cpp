// SPDX-License-Identifier: GPL-3.0-or-later
#include "freeing/CountUp.h"

#include <QSettings>

#include <limits>

// Reads the counter, stores its successor and returns the value read, so a missing key returns 0
// and leaves 1 stored.
qlonglong CountUp(const QString& key)
{
    QSettings settings;
    const qlonglong count = settings.value(key, 0).toLongLong();
    settings.setValue(key, NextCount(count));
    return count;
}

qlonglong NextCount(qlonglong count)
{
    return count < std::numeric_limits<qlonglong>::max() ? count + 1 : count;
}
