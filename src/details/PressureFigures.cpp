// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/PressureFigures.h"

#include "details/SmallFile.h"

#include <QList>

namespace {

// A figure "avg10=1.23" as 1.23, when it is a percentage.
std::optional<double> Average(QByteArrayView field, QByteArrayView name)
{
    // The size check comes before the index, so field[name.size()] is always in range. Asking for
    // '=' right after the name keeps a longer key out: "avg100=1" starts with "avg10" but has '0'
    // at index 5.
    if (!field.startsWith(name) || field.size() <= name.size() || field[name.size()] != '=')
        return std::nullopt;
    bool isNumber = false;
    const double percent = field.sliced(name.size() + 1).toByteArray().toDouble(&isNumber);
    if (!isNumber || !(percent >= 0 && percent <= 100))
        return std::nullopt;
    return percent;
}

// "some avg10=0.00 avg60=0.00 avg300=0.00 total=0" without its first word.
std::optional<PressureLine> ParseLine(const QList<QByteArray>& fields)
{
    if (fields.size() < 4)
        return std::nullopt;
    const std::optional<double> avg10 = Average(fields[1], "avg10");
    const std::optional<double> avg60 = Average(fields[2], "avg60");
    const std::optional<double> avg300 = Average(fields[3], "avg300");
    if (!avg10 || !avg60 || !avg300)
        return std::nullopt;
    return PressureLine{*avg10, *avg60, *avg300};
}

}

std::optional<PressureFigures> ParsePressure(const QByteArray& text)
{
    std::optional<PressureLine> some;
    std::optional<PressureLine> full;
    for (const QByteArray& line : text.split('\n')) {
        // Splitting an empty line still gives one empty field, so first() is valid on the blank
        // piece after the last newline.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.first() == "some" || fields.first() == "full") {
            const std::optional<PressureLine> figures = ParseLine(fields);
            // A malformed "full" line discards the whole text, even after a good "some" line; only
            // an absent "full" is accepted.
            if (!figures)
                return std::nullopt;
            (fields.first() == "some" ? some : full) = figures;
        }
    }
    if (!some)
        return std::nullopt;
    return PressureFigures{*some, full};
}

std::optional<PressureFigures> ReadPressure(const QString& path)
{
    return ParsePressure(ReadSmallFile(path));
}
