// SPDX-License-Identifier: GPL-3.0-or-later
#include "freeing/ToolReport.h"

#include <QByteArray>
#include <QList>

namespace {

// The value of the field `name=`, or a null array when the line has none.
QByteArray Field(const QList<QByteArray>& fields, QByteArrayView name)
{
    for (const QByteArray& field : fields) {
        // For the name result, "result=busy" gives "busy" while "results=busy" fails at the '='
        // test; the size test keeps at() in range.
        if (field.size() > name.size() && field.startsWith(name) && field.at(name.size()) == '=')
            return field.mid(name.size() + 1);
    }
    return {};
}

ToolReport NothingToDo(const QByteArray& reason)
{
    if (reason == "nothing-asked")
        return ToolReport::NothingAsked;
    if (reason == "already-free")
        return ToolReport::AlreadyFree;
    if (reason == "little-cache")
        return ToolReport::LittleCache;
    // A reason a later tool may give: still nothing done.
    return ToolReport::NoneReleased;
}

}

ToolReport ReadToolReport(QByteArrayView line)
{
    // Simplifying also strips the line's newline, which would otherwise stick to the last value
    // and spoil the comparisons.
    const QList<QByteArray> fields = line.toByteArray().simplified().split(' ');
    const QByteArray result = Field(fields, "result");
    if (result.isNull())
        return ToolReport::Unknown;
    if (result == "busy")
        return ToolReport::Busy;
    if (result == "nothing-to-do")
        return NothingToDo(Field(fields, "reason"));
    // Must come before the general case: a stopped run counts as ended there, so with
    // cache_released=4096 it would pass for Freed.
    if (result == "stopped" && Field(fields, "rule") == "out-of-reach")
        return ToolReport::OutOfReach;

    const bool ended = result == "complete" || result == "stopped";
    bool readable = false;
    const qlonglong released = Field(fields, "cache_released").toLongLong(&readable);
    // A missing or malformed number, a zero or negative one, and an unfamiliar result all give
    // NoneReleased.
    return ended && readable && released > 0 ? ToolReport::Freed : ToolReport::NoneReleased;
}
