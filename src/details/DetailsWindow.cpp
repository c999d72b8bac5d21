// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/DetailsWindow.h"

#include "ui_DetailsWindow.h"

#include "details/DarkPalette.h"
#include "details/DetailsRefresher.h"
#include "details/FrameBeside.h"
#include "details/MemoryHistory.h"
#include "details/PressureVerdict.h"
#include "details/ProcessTableModel.h"
#include "details/RegularHeader.h"
#include "details/SwapCounters.h"
#include "details/UserSessionPressure.h"
#include "stats/FormatSizeString.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPixmapCache>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

QString Size(qint64 bytes)
{
    return FormatSizeString(bytes);
}

QString Percent(double share)
{
    return DetailsWindow::tr("%1 %").arg(share, 0, 'f', 2);
}

// What the window held goes back to the system once it has gone: the C
// library keeps freed memory for the program's next allocations, and Qt's
// style keeps what it drew for the window's controls in the application's
// pixmap cache, which nothing of the rest of the program draws from.
void GiveFreedMemoryBack()
{
    QPixmapCache::clear();
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

}

DetailsWindow::DetailsWindow(const MemoryHistory* history, const DetailsSources& sources, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui(new Ui_DetailsWindow)
    , memoryHistory(history)
    , refresher(new DetailsRefresher(sources, this))
    , processes(new ProcessTableModel(this))
{
    ui->setupUi(this);
    // The form's table comes with Qt's header, which sorting was turned on
    // for: the header put in its place takes it anew.
    ui->tableProcesses->setHorizontalHeader(new RegularHeader(Qt::Horizontal, ui->tableProcesses));
    ui->tableProcesses->setSortingEnabled(true);
    SetUpScrolling();
    ui->chartHistory->SetHistory(history);
    ui->chartHistory->SetPressure(&pressureMoments);
    ui->tableProcesses->setModel(processes);
    ui->tableProcesses->verticalHeader()->hide();
    // The current row follows its process as the ranking changes; the view
    // stays where the user scrolled it instead of following that row.
    ui->tableProcesses->setAutoScroll(false);
    // Rows of one line of text: the style's own leave room for a control.
    ui->tableProcesses->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The figures as wide as they need, the names in what is left.
    QHeaderView* header = ui->tableProcesses->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ProcessTableModel::Name, QHeaderView::Stretch);
    ui->tableProcesses->sortByColumn(ProcessTableModel::Resident, Qt::DescendingOrder);
    // The session's cgroup is named by its folder, "user@1000.service".
    ui->labelSessionTitle->setText(
        ui->labelSessionTitle->text().arg(QFileInfo(UserSessionPressurePath(sources)).dir().dirName()));
    ui->labelSessionTitle->hide();
    ui->widgetSessionFigures->hide();
    ui->labelPressureMissing->hide();
    connect(refresher, &DetailsRefresher::Refreshed, this, &DetailsWindow::OnRefreshed);
    KeepSmallestSize();
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
}

DetailsWindow::~DetailsWindow()
{
    delete ui;
    // Once the window's members and children have gone as well.
    QTimer::singleShot(0, qApp, &GiveFreedMemoryBack);
}

void DetailsWindow::SetUpScrolling()
{
    // A layout inside the scroll area gets a child widget's margins from
    // the style; the sections keep those of a window, as they had without
    // one.
    ui->layoutSections->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, this),
                                           style()->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, this),
                                           style()->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, this),
                                           style()->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, this));
    // The window paints the ground under the page already; the scroll area
    // would have its viewport and the page paint it twice more.
    ui->scrollSections->viewport()->setAutoFillBackground(false);
    ui->widgetSections->setAutoFillBackground(false);
}

void DetailsWindow::KeepSmallestSize()
{
    // Each pressure figure keeps room for the widest it can say, so that
    // the smallest width holds the figures to come, not the dashes shown
    // before them.
    const int widestFigure = fontMetrics().horizontalAdvance(Percent(100));
    for (QLabel* figure :
         {ui->labelPressureSome10, ui->labelPressureSome60, ui->labelPressureSome300, ui->labelPressureFull10,
          ui->labelPressureFull60, ui->labelPressureFull300, ui->labelSessionSome10, ui->labelSessionSome60,
          ui->labelSessionSome300, ui->labelSessionFull10, ui->labelSessionFull60, ui->labelSessionFull300})
        figure->setMinimumWidth(widestFigure);
    // Where the page scrolls, the table still shows a few processes.
    constexpr int FewestRows = 5;
    ui->tableProcesses->setMinimumHeight(ui->tableProcesses->horizontalHeader()->sizeHint().height()
                                         + FewestRows * ui->tableProcesses->verticalHeader()->defaultSectionSize()
                                         + 2 * ui->tableProcesses->frameWidth());
    // The scroll area measured the page with the dashes already, and every
    // layout keeps what it measured until its widgets say they changed.
    for (QWidget* widget : findChildren<QWidget*>())
        widget->updateGeometry();
    // As narrow as the sections go beside the scroll bar; as short as the
    // first two sections as the form builds them, what the user reads
    // first: shorter, little would show but the scroll bar.
    const QMargins margins = ui->layoutSections->contentsMargins();
    setMinimumSize(ui->widgetSections->minimumSizeHint().width()
                       + ui->scrollSections->verticalScrollBar()->sizeHint().width(),
                   margins.top() + ui->groupAvailable->sizeHint().height() + ui->layoutSections->spacing()
                       + ui->groupPressure->sizeHint().height() + margins.bottom());
}

void DetailsWindow::SetStyle(int style)
{
    // A default palette is none of the widget's own: it takes the
    // program's. While the program has a style sheet Qt hands no palette on
    // from a widget to its children, so each gets it.
    const QPalette palette = style == 0 ? QPalette() : DarkPalette();
    setPalette(palette);
    for (QWidget* widget : findChildren<QWidget*>())
        widget->setPalette(palette);
}

void DetailsWindow::Open(const QRect& anchor)
{
    if (!isVisible())
        ShowBeside(this, anchor);
    raise();
    activateWindow();
}

void DetailsWindow::showEvent(QShowEvent* event)
{
    refresher->Start();
    QWidget::showEvent(event);
}

void DetailsWindow::hideEvent(QHideEvent* event)
{
    refresher->Stop();
    QWidget::hideEvent(event);
}

void DetailsWindow::OnRefreshed(const DetailsSnapshot& snapshot)
{
    ShowAvailable(snapshot);
    ShowPressure(snapshot);
    ShowSwap(snapshot);
    processes->SetProcesses(snapshot.processes);
    if (snapshot.pressure) {
        pressureMoments.Record({snapshot.steadyMsecs, snapshot.pressure->some.avg10});
        ui->chartHistory->update();
    }
}

void DetailsWindow::ShowAvailable(const DetailsSnapshot& snapshot)
{
    if (!snapshot.memory) {
        ui->labelAvailable->setText(tr("Not available on this system"));
        return;
    }
    const MemoryAvailability& memory = *snapshot.memory;
    // "Used" is the main window's: wired, active and inactive of its latest sample.
    const MemoryMoment* sample =
        memoryHistory && !memoryHistory->Moments().IsEmpty() ? &memoryHistory->Moments().Newest() : nullptr;
    if (!sample) {
        ui->labelAvailable->setText(
            tr("%1 of %2 is available to programs without swapping.").arg(Size(memory.available), Size(memory.total)));
        return;
    }
    const qint64 used = qint64(sample->wired + sample->active + sample->inactive);
    ui->labelAvailable->setText(tr("%1 of %2 is available to programs without swapping: of the %3 shown as used, "
                                   "%4 is page cache that the kernel gives back on demand.")
                                    .arg(Size(memory.available), Size(memory.total), Size(used),
                                         Size(std::clamp<qint64>(memory.reclaimableCache, 0, used))));
}

void DetailsWindow::ShowPressure(const DetailsSnapshot& snapshot)
{
    const auto showLine = [](const PressureLine& line, QLabel* ten, QLabel* sixty, QLabel* threeHundred) {
        ten->setText(Percent(line.avg10));
        sixty->setText(Percent(line.avg60));
        threeHundred->setText(Percent(line.avg300));
    };
    ui->labelPressureMissing->setVisible(!snapshot.pressure);
    ui->widgetPressureFigures->setVisible(snapshot.pressure.has_value());
    ui->labelVerdict->setVisible(snapshot.pressure.has_value());
    if (const std::optional<PressureFigures>& pressure = snapshot.pressure) {
        showLine(pressure->some, ui->labelPressureSome10, ui->labelPressureSome60, ui->labelPressureSome300);
        for (QWidget* full :
             {static_cast<QWidget*>(ui->labelPressureFullName), static_cast<QWidget*>(ui->labelPressureFull10),
              static_cast<QWidget*>(ui->labelPressureFull60), static_cast<QWidget*>(ui->labelPressureFull300)})
            full->setVisible(pressure->full.has_value());
        if (pressure->full)
            showLine(*pressure->full, ui->labelPressureFull10, ui->labelPressureFull60, ui->labelPressureFull300);
        switch (JudgePressure(*pressure)) {
        case PressureVerdict::None:
            ui->labelVerdict->setText(tr("No pressure: programs get the memory they ask for without waiting."));
            break;
        case PressureVerdict::Some:
            ui->labelVerdict->setText(tr("Some pressure: programs wait for memory now and then."));
            break;
        case PressureVerdict::Heavy:
            ui->labelVerdict->setText(tr("Heavy pressure: the machine is slowed down by lack of memory."));
            break;
        }
    }

    ui->labelSessionTitle->setVisible(snapshot.sessionPressure.has_value());
    ui->widgetSessionFigures->setVisible(snapshot.sessionPressure.has_value());
    if (const std::optional<PressureFigures>& session = snapshot.sessionPressure) {
        showLine(session->some, ui->labelSessionSome10, ui->labelSessionSome60, ui->labelSessionSome300);
        for (QWidget* full :
             {static_cast<QWidget*>(ui->labelSessionFullName), static_cast<QWidget*>(ui->labelSessionFull10),
              static_cast<QWidget*>(ui->labelSessionFull60), static_cast<QWidget*>(ui->labelSessionFull300)})
            full->setVisible(session->full.has_value());
        if (session->full)
            showLine(*session->full, ui->labelSessionFull10, ui->labelSessionFull60, ui->labelSessionFull300);
    }
}

void DetailsWindow::ShowSwap(const DetailsSnapshot& snapshot)
{
    const bool hasSwap = snapshot.memory && snapshot.memory->swapTotal > 0;
    if (!snapshot.memory)
        ui->labelSwap->setText(tr("Not available on this system"));
    else if (!hasSwap)
        ui->labelSwap->setText(tr("No swap"));
    else
        ui->labelSwap->setText(
            tr("Total %1, used %2, free %3.")
                .arg(Size(snapshot.memory->swapTotal),
                     Size(std::max<qint64>(0, snapshot.memory->swapTotal - snapshot.memory->swapFree)),
                     Size(snapshot.memory->swapFree)));

    ui->labelSwapRate->setVisible(hasSwap && snapshot.swapCounters);
    if (hasSwap && snapshot.swapCounters) {
        const std::optional<SwapRates> rates = earlierCounters
            ? SwapRate(*earlierCounters, earlierMsecs, *snapshot.swapCounters, snapshot.steadyMsecs)
            : std::nullopt;
        if (rates)
            ui->labelSwapRate->setText(
                tr("Swapped in: %1 per second; out: %2 per second.")
                    .arg(Size(qint64(rates->bytesInPerSecond)), Size(qint64(rates->bytesOutPerSecond))));
        else if (!earlierCounters)
            ui->labelSwapRate->setText(tr("Swapped in and out per second: measuring..."));
    }
    earlierCounters = snapshot.swapCounters;
    earlierMsecs = snapshot.steadyMsecs;
}
