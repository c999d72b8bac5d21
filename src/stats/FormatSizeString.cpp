// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/FormatSizeString.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace {

// Turns a byte count into display text by picking the largest unit that it fills, with more
// decimals the larger the unit.
constexpr qint64 KiB = qint64(1) << 10;
constexpr qint64 MiB = qint64(1) << 20;
constexpr qint64 GiB = qint64(1) << 30;
constexpr qint64 TiB = qint64(1) << 40;

QString Fraction(qint64 bytes, int exponent, int decimals)
{
    // Divides by 2 to the power of exponent: 1610612736 bytes with exponent 30 and two decimals
    // give 1.50 in an English locale.
    return QLocale().toString(std::ldexp(double(bytes), -exponent), 'f', decimals);
}

}

QString FormatSizeString(qint64 bytes)
{
    if (bytes >= TiB)
        return QCoreApplication::translate("MainDialog", "%1 TB").arg(Fraction(bytes, 40, 3));
    if (bytes >= GiB)
        return QCoreApplication::translate("MainDialog", "%1 GB").arg(Fraction(bytes, 30, 2));
    if (bytes >= MiB)
        return QCoreApplication::translate("MainDialog", "%1 MB").arg(Fraction(bytes, 20, 1));
    // The shift drops the remainder, so 2047 bytes show as 1 KB.
    if (bytes >= KiB)
        return QCoreApplication::translate("MainDialog", "%1 KB").arg(QLocale().toString(qlonglong(bytes >> 10)));
    // Negative counts end up here too, as plain bytes.
    return QCoreApplication::translate("MainDialog", "%1 bytes").arg(QLocale().toString(qlonglong(bytes)));
}
