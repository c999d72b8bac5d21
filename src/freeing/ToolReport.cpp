/*
 * Splits the tool's line at white space, looks fields up by name in whatever order they come, and
 * turns them into one verdict.
 */
#include "freeing/ToolReport.h"

#include <QByteArray>
#include <QList>

namespace {

// The value of the field `name=`, or a null array when the line has none.
QByteArray Field(const QList<QByteArray>& fields, QByteArrayView name)
{
    for (const QByteArray& field : fields) {
        // The equals sign must follow the name directly, so asking for rule does not find rules=x.
        if (field.size() > name.size() && field.startsWith(name) && field.at(name.size()) == '=')
            return field.mid(name.size() + 1);
    }
    return {};
}

}

ToolReport ReadToolReport(QByteArrayView line)
{
    const QList<QByteArray> fields = line.toByteArray().simplified().split(' ');
    const QByteArray result = Field(fields, "result");
    if (result.isNull())
        return ToolReport::Unknown;

    // A stopped run that names no rule counts as ended too.
    const bool ended = result == "complete" || (result == "stopped" && Field(fields, "rule") != "out-of-reach");
    bool readable = false;
    const qlonglong released = Field(fields, "cache_released").toLongLong(&readable);
    // A completed run with cache_released=4096 is Freed; with 0, a negative, a missing or an
    // unreadable figure it is NothingFreed.
    return ended && readable && released > 0 ? ToolReport::Freed : ToolReport::NothingFreed;
}
