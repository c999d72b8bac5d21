// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/ProcessTableModel.h"

#include "stats/FormatSizeString.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

namespace {

// Checks the model behind the process table: its cell texts, headers and sorting, and what stays
// in place when a new list arrives. Ranking gives four processes, SetProcesses hands them to the
// model, and the tests read the result through the usual item model interface, often as the column
// of pids. A refresh is played by changing a copy of the same ranking and setting it again, so
// that only the intended difference reaches the model.
constexpr quint64 MiB = 1024 * 1024;

// Sizes come in MiB and are stored in bytes. A nullopt leaves the field unset, which the model
// shows differently from 0.
ProcessEntry Entry(qint64 pid, const char* name, quint64 residentMiB, std::optional<quint64> pssMiB,
                   std::optional<quint64> swapMiB)
{
    ProcessEntry entry;
    entry.pid = pid;
    entry.name = QString::fromLatin1(name);
    entry.resident = residentMiB * MiB;
    if (pssMiB)
        entry.proportional = *pssMiB * MiB;
    if (swapMiB)
        entry.swap = *swapMiB * MiB;
    return entry;
}

// As a scan gives them, the most resident first; the others' processes
// without PSS.
QList<ProcessEntry> Ranking()
{
    // The tests rely on these positions: 900 in row 0, 31 in row 1, 4000 in row 2 and 120 in row
    // 3. Xorg is the one without PSS and evolution the one without swap, so a change here shifts
    // many expected orders.
    return {Entry(900, "firefox-esr", 800, 700, 0), Entry(31, "Xorg", 300, std::nullopt, 20),
            Entry(4000, "evolution", 200, 150, std::nullopt), Entry(120, "bash", 5, 3, 1)};
}

QList<qint64> PidColumn(const QAbstractItemModel& model)
{
    QList<qint64> pids;
    for (int row = 0; row < model.rowCount(); ++row)
        pids.append(model.index(row, ProcessTableModel::Pid).data().toLongLong());
    return pids;
}

}

class TestProcessTableModel : public QObject
{
    Q_OBJECT

private slots:
    void ShowsCells_data();
    void ShowsCells();
    void NamesColumns();
    void Sorts_data();
    void Sorts();
    void KeepsSortAcrossRefresh();
    void KeepsSelectedProcessAcrossRefresh();
    void UpdatesWithoutReset();
    void PassesModelTester();
};

void TestProcessTableModel::ShowsCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // Row numbers follow Ranking, as the model starts out with the most resident process first.
    QTest::newRow("name") << 0 << int(ProcessTableModel::Name) << "firefox-esr";
    QTest::newRow("pid") << 1 << int(ProcessTableModel::Pid) << "31";
    // The expected text comes from the same formatter that the program has, so the test checks
    // which figure is shown and not how sizes are written.
    QTest::newRow("resident") << 0 << int(ProcessTableModel::Resident) << FormatSizeString(800 * MiB);
    QTest::newRow("pss") << 2 << int(ProcessTableModel::Proportional) << FormatSizeString(150 * MiB);
    QTest::newRow("pss not readable") << 1 << int(ProcessTableModel::Proportional) << QString();
    QTest::newRow("swap") << 1 << int(ProcessTableModel::Swap) << FormatSizeString(20 * MiB);
    QTest::newRow("no swap figure") << 2 << int(ProcessTableModel::Swap) << QString();
    // No swap used is a figure and shows as a size; only a figure that is missing leaves the cell
    // empty.
    QTest::newRow("no swap used") << 0 << int(ProcessTableModel::Swap) << FormatSizeString(0);
}

void TestProcessTableModel::ShowsCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    ProcessTableModel model;
    model.SetProcesses(Ranking());
    QCOMPARE(model.index(row, column).data().toString(), text);
}

void TestProcessTableModel::NamesColumns()
{
    ProcessTableModel model;
    // A new column has to be added to the list of headers below as well, and needs a tooltip of
    // its own.
    QCOMPARE(model.columnCount(), 5);
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column) {
        headers.append(model.headerData(column, Qt::Horizontal).toString());
        QVERIFY(!model.headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
    }
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    QCOMPARE(headers, (QStringList{"Name", "PID", "Resident", "PSS", "Swap"}));
}

void TestProcessTableModel::Sorts_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QList<qint64>>("pids");
    // Names are ordered without regard to case: bash, evolution, firefox-esr, Xorg. By character
    // codes the capital X would put Xorg first.
    QTest::newRow("name ascending") << int(ProcessTableModel::Name) << Qt::AscendingOrder
                                    << QList<qint64>{120, 4000, 900, 31};
    QTest::newRow("name descending") << int(ProcessTableModel::Name) << Qt::DescendingOrder
                                     << QList<qint64>{31, 900, 4000, 120};
    // Sorted as text the order would be 120, 31, 4000, 900.
    QTest::newRow("pid as numbers") << int(ProcessTableModel::Pid) << Qt::AscendingOrder
                                    << QList<qint64>{31, 120, 900, 4000};
    QTest::newRow("resident descending") << int(ProcessTableModel::Resident) << Qt::DescendingOrder
                                         << QList<qint64>{900, 31, 4000, 120};
    QTest::newRow("resident ascending") << int(ProcessTableModel::Resident) << Qt::AscendingOrder
                                        << QList<qint64>{120, 4000, 31, 900};
    QTest::newRow("pss ascending, the empty cell last")
        << int(ProcessTableModel::Proportional) << Qt::AscendingOrder << QList<qint64>{120, 4000, 900, 31};
    // Turning the order round moves the figures but not the empty cell, so descending isn't simply
    // ascending read backwards.
    QTest::newRow("pss descending, the empty cell last")
        << int(ProcessTableModel::Proportional) << Qt::DescendingOrder << QList<qint64>{900, 4000, 120, 31};
    // Swap is 20, 1 and 0 MiB, then nothing: a real 0 still comes before the empty cell.
    QTest::newRow("swap descending, the empty cell last")
        << int(ProcessTableModel::Swap) << Qt::DescendingOrder << QList<qint64>{31, 120, 900, 4000};
}

void TestProcessTableModel::Sorts()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QList<qint64>, pids);
    ProcessTableModel model;
    model.SetProcesses(Ranking());
    model.sort(column, order);
    QCOMPARE(PidColumn(model), pids);
}

void TestProcessTableModel::KeepsSortAcrossRefresh()
{
    ProcessTableModel model;
    model.SetProcesses(Ranking());
    model.sort(ProcessTableModel::Name, Qt::AscendingOrder);
    QList<ProcessEntry> next = Ranking();
    // Takes out evolution. The new process goes to the end of the list, though it is neither last
    // by size nor by name, so only sorting again puts apt in the first row.
    next.removeAt(2);
    next.append(Entry(77, "apt", 400, 390, 0));
    model.SetProcesses(next);
    QCOMPARE(PidColumn(model), (QList<qint64>{77, 120, 900, 31}));
}

void TestProcessTableModel::KeepsSelectedProcessAcrossRefresh()
{
    ProcessTableModel model;
    model.SetProcesses(Ranking());
    // A persistent index is what a view's selection is made of. The model has to move it along
    // with its process, while a plain index would just keep row 2.
    const QPersistentModelIndex selected = model.index(2, ProcessTableModel::Name);
    QCOMPARE(selected.data().toString(), QStringLiteral("evolution"));
    QList<ProcessEntry> next = Ranking();
    // Must come before the removal, which shifts evolution from position 2 to 1.
    next[2].resident = 900 * MiB;
    next.removeAt(1);
    model.SetProcesses(next);
    // The new list is firefox-esr with 800 MiB, evolution with 900 and bash with 5. Without any
    // call to sort the model still orders by resident size, so evolution climbs to the top and the
    // index follows it.
    QCOMPARE(selected.row(), 0);
    QCOMPARE(selected.data().toString(), QStringLiteral("evolution"));
    QCOMPARE(model.index(0, ProcessTableModel::Resident).data().toString(), FormatSizeString(900 * MiB));
}

void TestProcessTableModel::UpdatesWithoutReset()
{
    ProcessTableModel model;
    model.SetProcesses(Ranking());
    // The spies are set up after the first list, so its signals aren't counted. A reset would
    // invalidate persistent indexes and with them a view's selection.
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QList<ProcessEntry> next = Ranking();
    // Changes bash's swap from 1 to 2 MiB. The resident sizes stay the same, so no row moves and a
    // change of data is enough.
    next[3].swap = 2 * MiB;
    model.SetProcesses(next);
    QCOMPARE(resets.count(), 0);
    // How many signals the model splits the update into is left open.
    QCOMPARE_GE(changes.count(), 1);
    QCOMPARE(model.index(3, ProcessTableModel::Swap).data().toString(), FormatSizeString(2 * MiB));
}

void TestProcessTableModel::PassesModelTester()
{
    ProcessTableModel model;
    // Has to exist before the changes below, as it listens to the model's signals and checks its
    // consistency at each of them; a violation fails the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetProcesses(Ranking());
    model.sort(ProcessTableModel::Proportional, Qt::DescendingOrder);
    // One refresh that brings a new process, keeps Xorg and drops the other three, while the sort
    // column has an empty cell.
    model.SetProcesses({Entry(5, "a", 1, 1, 1), Entry(31, "Xorg", 300, std::nullopt, 20)});
    // Removes the last rows, so the model is also checked when it becomes empty.
    model.SetProcesses({});
}

QTEST_GUILESS_MAIN(TestProcessTableModel)
#include "tst_processtablemodel.moc"
