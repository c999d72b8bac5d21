// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/ProcessTableModel.h"

#include "stats/FormatSizeString.h"

#include <algorithm>
#include <limits>

namespace {

// Keeps a table of processes whose rows are identified by pid, and merges each new list into it
// instead of resetting the model. A refresh drops the rows no longer listed, overwrites those that
// remain, appends the new ones and then sorts, and each step announces its change to the views.
// The merge steps depend on that order, since the update expects to find each remaining row in the
// new list. Sorting from a view only stores the column and order before it sorts, so the next
// refresh applies the same choice. Views then read the rows back as formatted text, while sorting
// works on the raw numbers.
bool HasPid(const QList<ProcessEntry>& processes, qint64 pid)
{
    return std::any_of(processes.begin(), processes.end(), [pid](const ProcessEntry& each) { return each.pid == pid; });
}

// A missing size gives an empty string, hence an empty cell rather than a zero. Larger values are
// capped at the qint64 maximum, because the plain conversion would turn them negative.
QString SizeText(std::optional<quint64> bytes)
{
    if (!bytes)
        return {};
    return FormatSizeString(qint64(std::min<quint64>(*bytes, quint64(std::numeric_limits<qint64>::max()))));
}

// The sort key of a numeric column, as the raw value: formatted sizes would sort as text, not by
// magnitude.
std::optional<quint64> NumberOf(const ProcessEntry& entry, int column)
{
    switch (column) {
    case ProcessTableModel::Pid:
        return quint64(entry.pid);
    case ProcessTableModel::Resident:
        return entry.resident;
    case ProcessTableModel::Proportional:
        return entry.proportional;
    case ProcessTableModel::Swap:
        return entry.swap;
    default:
        return std::nullopt;
    }
}

// Whether left comes before right in column's order; an empty cell comes
// last in either order, where a missing figure would otherwise head the
// list as the smallest.
bool Before(const ProcessEntry& left, const ProcessEntry& right, int column, Qt::SortOrder order)
{
    if (column == ProcessTableModel::Name) {
        // Names that differ only in case, such as "Bash" and "bash", compare as 0, so neither
        // comes before the other.
        const int comparison = QString::compare(left.name, right.name, Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? comparison < 0 : comparison > 0;
    }
    const std::optional<quint64> leftNumber = NumberOf(left, column);
    const std::optional<quint64> rightNumber = NumberOf(right, column);
    // With one figure missing, the row that has it goes first in both orders. With both missing
    // this is false either way round, which makes the rows equal, as the sort's strict ordering
    // requires.
    if (!leftNumber || !rightNumber)
        return leftNumber && !rightNumber;
    // Descending uses its own strict comparison: negating the ascending one would put equal values
    // before each other and break the sort's contract.
    return order == Qt::AscendingOrder ? *leftNumber < *rightNumber : *leftNumber > *rightNumber;
}

}

ProcessTableModel::ProcessTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{}

void ProcessTableModel::SetProcesses(const QList<ProcessEntry>& processes)
{
    // This must run before UpdateStaying, which looks up each remaining row in the new list and
    // uses the result without a check.
    RemoveGone(processes);
    UpdateStaying(processes);
    AppendArrived(processes);
    SortRows();
}

void ProcessTableModel::RemoveGone(const QList<ProcessEntry>& processes)
{
    // Runs from the last row up, so removing a row does not shift those still to be visited.
    for (int row = int(rows.size()) - 1; row >= 0; --row) {
        if (HasPid(processes, rows[row].pid))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        rows.removeAt(row);
        endRemoveRows();
    }
}

void ProcessTableModel::UpdateStaying(const QList<ProcessEntry>& processes)
{
    // Without rows the last row would be -1, and dataChanged would carry invalid indexes.
    if (rows.isEmpty())
        return;
    for (ProcessEntry& row : rows) {
        const auto fresh = std::find_if(processes.begin(), processes.end(),
                                        [&row](const ProcessEntry& each) { return each.pid == row.pid; });
        // The lookup cannot fail here, because RemoveGone has already taken out the rows whose pid
        // is not in processes.
        row = *fresh;
    }
    emit dataChanged(index(0, 0), index(int(rows.size()) - 1, ColumnCount - 1));
}

void ProcessTableModel::AppendArrived(const QList<ProcessEntry>& processes)
{
    QList<ProcessEntry> arrived;
    for (const ProcessEntry& each : processes) {
        if (!HasPid(rows, each.pid))
            arrived.append(each);
    }
    if (arrived.isEmpty())
        return;
    // The last row is inclusive: with 3 rows present and 2 arriving, the new rows are 3 to 4.
    beginInsertRows(QModelIndex(), int(rows.size()), int(rows.size() + arrived.size()) - 1);
    rows.append(arrived);
    endInsertRows();
}

void ProcessTableModel::sort(int column, Qt::SortOrder order)
{
    sortColumn = column;
    sortOrder = order;
    SortRows();
}

void ProcessTableModel::SortRows()
{
    // Sent before the persistent indexes are collected, since views may create some in answer to
    // this signal.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Row numbers stop identifying processes once the rows are sorted, so the pid behind each
    // persistent index is noted first.
    QList<qint64> pidsBefore;
    for (const QModelIndex& each : before)
        pidsBefore.append(rows[each.row()].pid);
    if (sortColumn >= 0 && sortColumn < ColumnCount) {
        // Stable, so rows with equal values keep their previous relative order and do not swap
        // places at a refresh.
        std::stable_sort(rows.begin(), rows.end(), [this](const ProcessEntry& left, const ProcessEntry& right) {
            return Before(left, right, sortColumn, sortOrder);
        });
    } else {
        // Arrivals were appended at the end and resident sizes may have changed, so the ranking
        // has to be restored here even when no column is chosen.
        std::stable_sort(rows.begin(), rows.end(), [](const ProcessEntry& left, const ProcessEntry& right) {
            return left.resident > right.resident;
        });
    }
    QModelIndexList after;
    for (int each = 0; each < before.size(); ++each) {
        // Sorting only reorders the rows, so the noted pid is still among them.
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [pid = pidsBefore[each]](const ProcessEntry& entry) { return entry.pid == pid; });
        after.append(index(int(row - rows.begin()), before[each].column()));
    }
    // The two lists are matched by position, so after must hold one index for each in before, in
    // the same order.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ProcessTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(rows.size());
}

int ProcessTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProcessTableModel::data(const QModelIndex& index, int role) const
{
    // Also rejects an index of another model or one beyond the current rows, so the access to rows
    // below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ProcessEntry& entry = rows[index.row()];
    if (role == Qt::TextAlignmentRole)
        return index.column() == Name ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Name:
        return entry.name;
    case Pid:
        return QString::number(entry.pid);
    case Resident:
        return SizeText(entry.resident);
    case Proportional:
        return SizeText(entry.proportional);
    case Swap:
        return SizeText(entry.swap);
    default:
        return {};
    }
}

QVariant ProcessTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return HeaderText(section);
    if (role == Qt::ToolTipRole)
        return HeaderToolTip(section);
    return {};
}

QString ProcessTableModel::HeaderText(int section) const
{
    switch (section) {
    case Name:
        return tr("Name");
    case Pid:
        return tr("PID");
    case Resident:
        return tr("Resident");
    case Proportional:
        return tr("PSS");
    case Swap:
        return tr("Swap");
    default:
        return {};
    }
}

QString ProcessTableModel::HeaderToolTip(int section) const
{
    switch (section) {
    case Name:
        return tr("The program's name");
    case Pid:
        return tr("The process's number");
    case Resident:
        return tr("Memory of the process held in RAM, memory it shares with others included");
    case Proportional:
        return tr("Its own memory in RAM plus its share of memory shared with others; only for your own processes");
    case Swap:
        return tr("Memory of the process moved out to swap");
    default:
        return {};
    }
}
