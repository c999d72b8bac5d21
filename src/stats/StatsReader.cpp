// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/StatsReader.h"

#include "stats/SaturatingSum.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int PageShift = 12; // pages of 4096 bytes, whatever the report says
constexpr qlonglong MostPages = std::numeric_limits<qint64>::max() >> PageShift;

struct Figure
{
    bool present = false;
    bool malformed = false;
    qlonglong bytes = 0;
};

// A number too long for 64 bits is still a count, one of more bytes than
// any figure can hold; other text is no count at all.
bool IsCount(const QString& text)
{
    const QStringView digits = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))
        ? QStringView(text).mid(1)
        : QStringView(text);
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// Finds the count that follows lineKey up to the next "." and turns it into
// bytes.
Figure ReadFigure(const QString& report, QLatin1StringView lineKey)
{
    const qsizetype keyAt = report.indexOf(lineKey, 0, Qt::CaseInsensitive);
    if (keyAt < 0)
        return {};
    const qsizetype numberAt = keyAt + lineKey.size();
    const qsizetype dotAt = report.indexOf(QLatin1Char('.'), keyAt);
    const qsizetype numberEnd = dotAt < 0 ? report.size() : dotAt;
    const QString number = numberEnd > numberAt ? report.mid(numberAt, numberEnd - numberAt).trimmed() : QString();
    bool isNumber = false;
    const qlonglong pages = number.toLongLong(&isNumber);
    if (!isNumber)
        return {true, IsCount(number), 0};
    if (pages < 0 || pages > MostPages)
        return {true, true, 0};
    return {true, false, pages << PageShift};
}

}

void ReadStats(const QString& report, StatsMap& stats)
{
    const Figure free = ReadFigure(report, QLatin1StringView("Pages free:"));
    const Figure speculative = ReadFigure(report, QLatin1StringView("Pages speculative:"));
    const Figure inactive = ReadFigure(report, QLatin1StringView("Pages inactive:"));
    const Figure active = ReadFigure(report, QLatin1StringView("Pages active:"));
    const Figure wired = ReadFigure(report, QLatin1StringView("Pages wired down:"));
    const bool malformed =
        free.malformed || speculative.malformed || inactive.malformed || active.malformed || wired.malformed;
    if (!malformed) {
        if (free.present)
            stats[StatsKey::Free] = free.bytes;
        if (speculative.present)
            stats[StatsKey::Free] = SaturatingSum({speculative.bytes, stats[StatsKey::Free].toLongLong()});
        if (inactive.present)
            stats[StatsKey::Inactive] = inactive.bytes;
        if (active.present)
            stats[StatsKey::Active] = active.bytes;
        if (wired.present)
            stats[StatsKey::Wired] = wired.bytes;
    }

    // Every figure has its entry from the first sample on, even one no
    // report has given yet; such an entry holds no value and reads as 0.
    if (!stats.contains(StatsKey::Free))
        stats.insert(StatsKey::Free, QVariant());
    stats[StatsKey::Used] = SaturatingSum({stats[StatsKey::Inactive].toLongLong(), stats[StatsKey::Active].toLongLong(),
                                           stats[StatsKey::Wired].toLongLong()});
}
