#include "freeing/CountUp.h"

#include <QSettings>

#include <limits>

qlonglong CountUp(const QString& key)
{
    QSettings settings;
    const qlonglong count = settings.value(key, 0).toLongLong();
    if (count < std::numeric_limits<qlonglong>::max())
        settings.setValue(key, count + 1);
    return count;
}
