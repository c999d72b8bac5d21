// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "details/ProcessEntry.h"

#include <QAbstractTableModel>
#include <QList>

// The processes that hold the most memory as a table, sortable by any
// column. A refresh keeps the chosen order and updates the rows of the
// processes that stay in place, so a selection stays on its process.
class ProcessTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        Name,
        Pid,
        Resident,
        Proportional,
        Swap,
        ColumnCount,
    };

    explicit ProcessTableModel(QObject* parent = nullptr);

    void SetProcesses(const QList<ProcessEntry>& processes);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void RemoveGone(const QList<ProcessEntry>& processes);
    void UpdateStaying(const QList<ProcessEntry>& processes);
    void AppendArrived(const QList<ProcessEntry>& processes);
    void SortRows();
    QString HeaderText(int section) const;
    QString HeaderToolTip(int section) const;

    QList<ProcessEntry> rows;
    // No column until one is chosen: the rows keep the scan's ranking, the
    // most resident first.
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};
