// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/DetailsRefresher.h"
#include "details/DetailsWindow.h"
#include "details/MemoryHistory.h"
#include "details/ProcessTableModel.h"
#include "stats/FormatSizeString.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Shows a DetailsWindow on fixture trees in place of the kernel's files, waits for its refresher's
// first reading, then compares label texts, label visibility and table rows with known figures.
// Shown() is the usual way in and leaves the window with the test object, which destroys it after
// each test. The memory history is shared by the tests and not emptied between them, so a sample
// recorded in one is still there in the next. Labels are found by object name, which ties the
// tests to the names in the form.
constexpr int RefreshLimitMilliseconds = 10000;

// Both roots lie under one fixture directory. Nothing checks here that it exists, so a misspelt
// name gives roots without any files.
DetailsSources FixtureSources(const QString& name)
{
    const QString root = QStringLiteral(KESTROVA_TEST_SOURCE_DIR "/../data/detailswindow/") + name;
    return DetailsSources{root + QStringLiteral("/proc"), root + QStringLiteral("/cgroup")};
}

// The text of the window's label by that name, or a text that says it is
// missing, which no shown text compares equal to.
QString LabelText(const QWidget& window, const char* name)
{
    const auto* label = window.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("no label ") + QLatin1String(name);
}

// isVisibleTo() asks whether the label would show if the window did, so the answer depends on the
// label and the parents between, not on the window being on screen. A missing label counts as not
// shown.
bool LabelShown(const QWidget& window, const char* name)
{
    const auto* label = window.findChild<QLabel*>(QLatin1String(name));
    return label && label->isVisibleTo(&window);
}

// The visible labels' texts, in the order of the form.
QStringList ShownTexts(const QWidget& window, const QString& prefix)
{
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // Leaving out hidden labels lets a test tell a figure that is not shown from one shown as
        // zero.
        if (label->objectName().startsWith(prefix) && label->isVisibleTo(&window))
            texts << label->text();
    }
    return texts;
}

// The font files mapped into this process whose names say they are bold.
QString MappedBoldFaces()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return QStringLiteral("/proc/self/maps unreadable");
    QStringList faces;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // A mapping without a file may have no slash: indexOf() then gives -1, mid() keeps the
        // whole line, and that is what gets searched.
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        const QString name = path.section(QLatin1Char('/'), -1);
        // One font file can be mapped in several pieces, each with a line of its own, so a path is
        // listed once.
        if (name.contains(QLatin1String("bold"), Qt::CaseInsensitive) && !faces.contains(path))
            faces << path;
    }
    return faces.join(QLatin1Char(' '));
}

}

// The details window offscreen on fixture trees of the kernel's files, and on
// the machine's own processes.
class TestDetailsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    // First, before any other window of this process has drawn text.
    void tableHeaderInTheRegularFace();
    void pressureSaysWhatItMeans_data();
    void pressureSaysWhatItMeans();
    void kernelWithoutFiguresSaysSo();
    void sessionLineWhereTheManagerHasOne();
    void availableExplainsTheUsedFigure();
    void swapFiguresAndRates();
    void noSwapSaysSo();
    void readsOnlyWhileShown();
    void escapeClosesIt();
    void ownProcessHoldingMemoryIsListed();

private:
    // A shown window on sources, once it shows its first reading.
    DetailsWindow* Shown(const DetailsSources& sources);

    // Declared before the window, which is given its address: members are destroyed in reverse
    // order, so the history outlives the window.
    MemoryHistory history;
    std::unique_ptr<DetailsWindow> window;
};

void TestDetailsWindow::initTestCase()
{
    // Figures such as "62.50 %" are compared as text, so the locale is fixed before any window
    // formats one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A wrong fixture directory fails here at once, instead of looking like a kernel without
    // figures later.
    QVERIFY(QFile::exists(FixtureSources(QStringLiteral("heavy")).procRoot + QStringLiteral("/meminfo")));
}

void TestDetailsWindow::cleanup()
{
    window.reset();
}

// Gives null when the window has no refresher or no reading comes within the limit. The pointer is
// only borrowed: it is valid until cleanup() or the next call, which replaces the window.
DetailsWindow* TestDetailsWindow::Shown(const DetailsSources& sources)
{
    window = std::make_unique<DetailsWindow>(&history, sources);
    auto* refresher = window->findChild<DetailsRefresher*>();
    if (!refresher)
        return nullptr;
    // The spy must be in place before show(), which starts the refresher, or a quick first reading
    // could go unseen.
    QSignalSpy refreshed(refresher, &DetailsRefresher::Refreshed);
    window->show();
    // wait() reports only signals that arrive during it. A first reading that came while show()
    // ran is found by isEmpty() instead, so it does not count as a failure.
    if (!refreshed.wait(RefreshLimitMilliseconds) && refreshed.isEmpty())
        return nullptr;
    return window.get();
}

void TestDetailsWindow::tableHeaderInTheRegularFace()
{
    // The starting point: a bold face already mapped would stay mapped and tell nothing about the
    // header.
    QCOMPARE(MappedBoldFaces(), QString());
    DetailsWindow* shown = Shown(DetailsSources());
    QVERIFY(shown);
    auto* table = shown->findChild<QTableView*>();
    QVERIFY(table);
    QVERIFY(table->model()->rowCount() > 0);
    // A selected row is where Qt's header paints its sections in bold.
    table->selectRow(0);
    // grab() renders the window into a pixmap, so the header is painted, and its fonts loaded,
    // without waiting for a paint event.
    shown->grab();
    QCOMPARE(MappedBoldFaces(), QString());
    // Measured in the face it is drawn in, every section has room for its text.
    const QHeaderView* header = table->horizontalHeader();
    for (int section = 0; section < header->count(); ++section) {
        const QString text = table->model()->headerData(section, Qt::Horizontal).toString();
        QVERIFY2(header->sectionSize(section) > header->fontMetrics().horizontalAdvance(text), qPrintable(text));
    }
}

void TestDetailsWindow::pressureSaysWhatItMeans_data()
{
    QTest::addColumn<QString>("fixture");
    // The figures in the order of the form: three for the kernel's "some" line, then three for its
    // "full" line.
    QTest::addColumn<QStringList>("figures");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("heavy") << QStringLiteral("heavy")
                           << QStringList{QStringLiteral("62.50 %"), QStringLiteral("40.25 %"),
                                          QStringLiteral("12.00 %"), QStringLiteral("31.75 %"),
                                          QStringLiteral("20.00 %"), QStringLiteral("5.50 %")}
                           << QStringLiteral("Heavy pressure: the machine is slowed down by lack of memory.");
    // Here 12.00 % and 1.00 % lead the two lines and still count as some pressure, where 62.50 %
    // and 31.75 % above are heavy.
    QTest::newRow("some") << QStringLiteral("some")
                          << QStringList{QStringLiteral("12.00 %"), QStringLiteral("3.00 %"), QStringLiteral("1.00 %"),
                                         QStringLiteral("0.50 %"),  QStringLiteral("0.10 %"), QStringLiteral("0.00 %")}
                          << QStringLiteral("Some pressure: programs wait for memory now and then.");
    // A kernel whose file has no "full" line shows none, rather than zeros.
    QTest::newRow("without full") << QStringLiteral(
        "some-only") << QStringList{QStringLiteral("0.00 %"), QStringLiteral("0.00 %"), QStringLiteral("0.00 %")}
                                  << QStringLiteral(
                                         "No pressure: programs get the memory they ask for without waiting.");
}

void TestDetailsWindow::pressureSaysWhatItMeans()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, figures);
    QFETCH(QString, verdict);
    DetailsWindow* shown = Shown(FixtureSources(fixture));
    QVERIFY(shown);
    QStringList values;
    for (const QString& text : ShownTexts(*shown, QStringLiteral("labelPressure"))) {
        // The prefix also fits labels that hold no figure, such as labelPressureMissing, so only
        // texts ending in a percent sign are kept. Comparing the whole list then checks number and
        // order as well.
        if (text.endsWith(QLatin1Char('%')))
            values << text;
    }
    QCOMPARE(values, figures);
    QCOMPARE(LabelText(*shown, "labelVerdict"), verdict);
    QVERIFY(LabelShown(*shown, "labelVerdict"));
    QVERIFY(!LabelShown(*shown, "labelPressureMissing"));
    QVERIFY(!LabelShown(*shown, "labelSessionTitle"));
}

// An empty tree is a kernel without pressure figures (or booted with psi=0)
// and without meminfo: the window says so, and shows no zeros.
void TestDetailsWindow::kernelWithoutFiguresSaysSo()
{
    DetailsWindow* shown = Shown(FixtureSources(QStringLiteral("none")));
    QVERIFY(shown);
    QVERIFY(LabelShown(*shown, "labelPressureMissing"));
    QCOMPARE(LabelText(*shown, "labelPressureMissing"), QStringLiteral("Not available on this system"));
    QCOMPARE(LabelText(*shown, "labelAvailable"), QStringLiteral("Not available on this system"));
    QCOMPARE(LabelText(*shown, "labelSwap"), QStringLiteral("Not available on this system"));
    QVERIFY(!LabelShown(*shown, "labelVerdict"));
    // Goes through every visible label, not just those for pressure, so a percentage shown
    // anywhere in the window fails, and the message names the label.
    for (const QLabel* label : shown->findChildren<QLabel*>()) {
        if (label->isVisibleTo(shown))
            QVERIFY2(!label->text().contains(QLatin1Char('%')), qPrintable(label->objectName()));
    }
}

void TestDetailsWindow::sessionLineWhereTheManagerHasOne()
{
    DetailsWindow* shown = Shown(FixtureSources(QStringLiteral("session")));
    QVERIFY(shown);
    QVERIFY(LabelShown(*shown, "labelSessionTitle"));
    QCOMPARE(LabelText(*shown, "labelSessionTitle"), QStringLiteral("Your session (user@1000.service):"));
    QStringList values;
    for (const QString& text : ShownTexts(*shown, QStringLiteral("labelSession"))) {
        // labelSessionTitle shares the prefix, but its text ends in a colon, so it drops out here.
        if (text.endsWith(QLatin1Char('%')))
            values << text;
    }
    QCOMPARE(values,
             QStringList({QStringLiteral("25.00 %"), QStringLiteral("7.50 %"), QStringLiteral("2.25 %"),
                          QStringLiteral("4.00 %"), QStringLiteral("1.00 %"), QStringLiteral("0.25 %")}));
    // The machine's verdict stays the machine's.
    QCOMPARE(LabelText(*shown, "labelVerdict"),
             QStringLiteral("No pressure: programs get the memory they ask for without waiting."));
}

void TestDetailsWindow::availableExplainsTheUsedFigure()
{
    // The main window's last sample: 6 GiB used.
    constexpr qint64 GiB = qint64(1) << 30;
    constexpr qint64 KiB = 1024;
    // Recorded before the window is made, so the history has a sample by the time the text is
    // written. The 6 GiB in the sentence come from here, the other three amounts from the
    // fixture's meminfo.
    history.Record(MemoryMoment{MemoryHistory::SteadyNow(), 1 * GiB, 3 * GiB, 2 * GiB, 1 * GiB});
    DetailsWindow* shown = Shown(FixtureSources(QStringLiteral("heavy")));
    QVERIFY(shown);
    // Cached, Buffers and SReclaimable without Shmem: 420000 kB.
    QCOMPARE(LabelText(*shown, "labelAvailable"),
             QStringLiteral("%1 of %2 is available to programs without swapping: of the %3 shown as used, %4 is page "
                            "cache that the kernel gives back on demand.")
                 .arg(FormatSizeString(300000 * KiB), FormatSizeString(8000000 * KiB), FormatSizeString(6 * GiB),
                      FormatSizeString(420000 * KiB)));
}

void TestDetailsWindow::swapFiguresAndRates()
{
    // The files are copied to a directory of the test's own, because vmstat has to change between
    // two readings and the shared fixture must stay as it is.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const DetailsSources fixture = FixtureSources(QStringLiteral("heavy"));
    const DetailsSources sources{root.path(), root.path()};
    // QFile::copy() makes no directories, so this one must exist before pressure/memory is copied
    // into it.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("pressure")));
    for (const QString& file : {QStringLiteral("meminfo"), QStringLiteral("vmstat"), QStringLiteral("pressure/memory")})
        QVERIFY(QFile::copy(fixture.procRoot + QLatin1Char('/') + file, root.filePath(file)));
    DetailsWindow* shown = Shown(sources);
    QVERIFY(shown);
    constexpr qint64 KiB = 1024;
    // Used is total less free: 2097152 - 524288 = 1572864 kB.
    QCOMPARE(
        LabelText(*shown, "labelSwap"),
        QStringLiteral("Total %1, used %2, free %3.")
            .arg(FormatSizeString(2097152 * KiB), FormatSizeString(1572864 * KiB), FormatSizeString(524288 * KiB)));
    // One reading gives no rate yet.
    QCOMPARE(LabelText(*shown, "labelSwapRate"), QStringLiteral("Swapped in and out per second: measuring..."));

    // 25600 pages of 4 KiB or more swapped in by the next reading, 2 s on:
    // at least 50 MiB a second; none out.
    QFile vmstat(root.filePath(QStringLiteral("vmstat")));
    QVERIFY(vmstat.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The inward counter stands 25600 pages above the copied file's, while the outward one is
    // unchanged, which is why its rate can be expected to be exactly 0 bytes.
    vmstat.write("pswpin 125600\npswpout 200000\n");
    // Closed before the wait, so the next reading finds the text in the file and not still in
    // QFile's buffer.
    vmstat.close();
    // A fresh spy counts only what is delivered from here on, not the first reading that Shown()
    // waited for.
    QSignalSpy refreshed(shown->findChild<DetailsRefresher*>(), &DetailsRefresher::Refreshed);
    QVERIFY(refreshed.wait(RefreshLimitMilliseconds));
    const QString rate = LabelText(*shown, "labelSwapRate");
    // The inward figure is left open, since it depends on the page size and on the time between
    // the readings. The outward part must match to the letter.
    static const QRegularExpression said(
        QStringLiteral("^Swapped in: ([0-9.]+) MB per second; out: 0 bytes per second\\.$"));
    const QRegularExpressionMatch match = said.match(rate);
    QVERIFY2(match.hasMatch(), qPrintable(rate));
    // The bound leaves room for a slow machine: 25600 pages of 4 KiB are 100 MiB, which still
    // makes 20 MB a second when the readings are 5 s apart.
    QVERIFY2(match.captured(1).toDouble() >= 20, qPrintable(rate));
}

void TestDetailsWindow::noSwapSaysSo()
{
    DetailsWindow* shown = Shown(FixtureSources(QStringLiteral("some")));
    QVERIFY(shown);
    QCOMPARE(LabelText(*shown, "labelSwap"), QStringLiteral("No swap"));
    // With no swap there is nothing to measure, so the rate line is hidden rather than left at
    // "measuring...".
    QVERIFY(!LabelShown(*shown, "labelSwapRate"));
}

void TestDetailsWindow::readsOnlyWhileShown()
{
    // Made directly and not through Shown(), because the state before the first show() matters
    // here and no reading has to arrive.
    window = std::make_unique<DetailsWindow>(&history, FixtureSources(QStringLiteral("heavy")));
    auto* refresher = window->findChild<DetailsRefresher*>();
    QVERIFY(refresher);
    QVERIFY(!refresher->IsRunning());
    window->show();
    QVERIFY(refresher->IsRunning());
    window->hide();
    QVERIFY(!refresher->IsRunning());
    window->show();
    QVERIFY(refresher->IsRunning());
    // Closing is tried after a fresh show(), apart from hiding, so each way out is seen to stop a
    // running refresher.
    window->close();
    QVERIFY(!refresher->IsRunning());
}

void TestDetailsWindow::escapeClosesIt()
{
    DetailsWindow* shown = Shown(FixtureSources(QStringLiteral("heavy")));
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    shown->activateWindow();
    // Sent to the table and not to the window: Escape must close the window even while a child has
    // the keyboard.
    QTest::keyClick(shown->findChild<QTableView*>(), Qt::Key_Escape);
    QVERIFY(!shown->isVisible());
}

// A process of the test's own that holds a few hundred MiB is among those
// the table lists, with its size as the program writes sizes.
void TestDetailsWindow::ownProcessHoldingMemoryIsListed()
{
    // The table need not list every process: the reader's test expects 15 on a real machine. The
    // block has to be large enough to put this process among the ones listed.
    constexpr size_t Held = size_t(640) << 20;
    std::vector<char> held(Held);
    // Touched, so that every page is resident.
    std::memset(held.data(), 1, held.size());
    DetailsWindow* shown = Shown(DetailsSources());
    QVERIFY(shown);
    const QTableView* table = shown->findChild<QTableView*>();
    QVERIFY(table);
    const QAbstractItemModel* model = table->model();
    QVERIFY(model);
    int row = -1;
    // Searched by process id, since another process could have the same name. The row stays -1
    // when none matches, which the check below reports with the number of rows.
    for (int index = 0; index < model->rowCount(); ++index) {
        if (model->index(index, ProcessTableModel::Pid).data().toLongLong() == QCoreApplication::applicationPid())
            row = index;
    }
    QVERIFY2(row >= 0, qPrintable(QStringLiteral("not among %1 processes").arg(model->rowCount())));
    // The name has 17 characters, while the kernel's own short name for a process is cut to 15, so
    // the whole name must come from elsewhere.
    QCOMPARE(model->index(row, ProcessTableModel::Name).data().toString(), QStringLiteral("tst_detailswindow"));
    const QString resident = model->index(row, ProcessTableModel::Resident).data().toString();
    // The text is a number, a space and the unit, so the first section is the number. The block
    // alone is 640 MiB, and the process holds more besides, so the figure is at least 640 whether
    // MB means 1000 or 1024 squared.
    QVERIFY2(resident.endsWith(QLatin1String(" MB")) && resident.section(QLatin1Char(' '), 0, 0).toDouble() >= 640,
             qPrintable(resident));
    QVERIFY(table->isRowHidden(row) == false);
    // Reading the block after the checks keeps it in use until here. Without this an optimizer
    // would be free to drop the writes that make its pages resident.
    QVERIFY(held.back() == 1);
}

// Widgets need a QApplication, which this macro makes when the widgets module is in use.
QTEST_MAIN(TestDetailsWindow)
#include "tst_detailswindow.moc"
