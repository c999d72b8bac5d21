#include "stats/StatsReader.h"

namespace {

constexpr int PageShift = 12; // pages of 4096 bytes, whatever the report says

// Finds the count that follows lineKey up to the next "." and returns it in
// bytes; false when the key is not in the report at all.
bool ReadFigure(const QString& report, QLatin1StringView lineKey, qlonglong& bytes)
{
    const qsizetype keyAt = report.indexOf(lineKey, 0, Qt::CaseInsensitive);
    if (keyAt < 0)
        return false;
    const qsizetype numberAt = keyAt + lineKey.size();
    const qsizetype dotAt = report.indexOf(QLatin1Char('.'), keyAt);
    const qsizetype numberEnd = dotAt < 0 ? report.size() : dotAt;
    const QString number = numberEnd > numberAt
        ? report.mid(numberAt, numberEnd - numberAt).trimmed()
        : QString();
    // Garbled reports may hold any count: shift unsigned so it wraps, never traps.
    bytes = qlonglong(quint64(number.toLongLong()) << PageShift);
    return true;
}

}

void ReadStats(const QString& report, StatsMap& stats)
{
    qlonglong bytes = 0;
    if (ReadFigure(report, QLatin1StringView("Pages free:"), bytes))
        stats[StatsKey::Free] = bytes;
    if (ReadFigure(report, QLatin1StringView("Pages speculative:"), bytes))
        stats[StatsKey::Free] = qlonglong(quint64(bytes) + quint64(stats[StatsKey::Free].toLongLong()));
    if (ReadFigure(report, QLatin1StringView("Pages inactive:"), bytes))
        stats[StatsKey::Inactive] = bytes;
    if (ReadFigure(report, QLatin1StringView("Pages active:"), bytes))
        stats[StatsKey::Active] = bytes;
    if (ReadFigure(report, QLatin1StringView("Pages wired down:"), bytes))
        stats[StatsKey::Wired] = bytes;

    // Every figure has its entry from the first sample on, even one no
    // report has given yet; such an entry holds no value and reads as 0.
    if (!stats.contains(StatsKey::Free))
        stats.insert(StatsKey::Free, QVariant());
    stats[StatsKey::Used] = qlonglong(quint64(stats[StatsKey::Inactive].toLongLong())
        + quint64(stats[StatsKey::Active].toLongLong())
        + quint64(stats[StatsKey::Wired].toLongLong()));
}
