// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/MainDialog.h"

#include "ui_MainDialog.h"

#include "freeing/FeedbackRequest.h"
#include "freeing/FreeMemoryFlow.h"
#include "freeing/NothingFreedReason.h"
#include "freeing/PendingCountUp.h"
#include "freeing/RunCounterKeys.h"
#include "freeing/RunOutcome.h"
#include "freeing/ToolFailure.h"
#include "freeing/WorkerThread.h"
#include "mainwindow/FramePlacement.h"
#include "mainwindow/MainWindowKeys.h"
#include "mainwindow/SteadyFigureWidth.h"
#include "mainwindow/StyleSheetBackground.h"
#include "platform/CompositorRunning.h"
#include "platform/Global.h"
#include "platform/OnceFramed.h"
#include "platform/ReadPng.h"
#include "platform/SelectionOwnerWatch.h"
#include "settings/SamplingInterval.h"
#include "stats/FormatSizeString.h"
#include "stats/PieChart.h"
#include "stats/SaturatingSum.h"
#include "stats/StatsMap.h"
#include "stats/StatsReader.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QSettings>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <tuple>

namespace {

// 5.12 MiB rounded down: what the report leaves out of the machine's total.
constexpr qint64 UnreportedBytes = 0x51EB85;

// Past this count of recorded starts the user is asked, once, for feedback.
constexpr qlonglong StartsBeforeFeedback = 15;
constexpr int FeedbackDelayAfterStart = 2000;

}

MainDialog::MainDialog(QWidget* parent)
    : QFrame(parent)
    , ui(new Ui_MainDialog)
    , timerUpdate(this)
{
    ui->setupUi(this);
    setWindowFlags(Qt::WindowSystemMenuHint);
    // Move events then arrive only while a button is held, which is all a
    // drag needs.
    setAttribute(Qt::WA_MouseTracking, false);
    setWindowTitle(QCoreApplication::applicationName());
    connect(ui->pushButtonGo, &QPushButton::clicked, this, &MainDialog::OnFreeMem, Qt::QueuedConnection);

    ui->widgetResult->hide();
    ui->labelWait->hide();
    ui->labelPieChart->setAttribute(Qt::WA_TranslucentBackground);
    // The chart's own size, centred in the room the layout gives it: a
    // label whose size may change makes every new picture lay the whole
    // window out again, measuring every figure's text, and the label wraps
    // words, so without a size the chart's top and bottom were cut off.
    ui->labelPieChart->setFixedSize(PieChartSize, PieChartSize);
    // A figure whose text changes width would move its neighbours and
    // resize the window on every other sample.
    for (QLabel* figure :
         {ui->labelFree, ui->labelWired, ui->labelActive, ui->labelInactive, ui->labelUsed, ui->labelTotal})
        new SteadyFigureWidth(figure);

    ExplainFigures();

    flow = new FreeMemoryFlow(
        this,
        [this]() -> const StatsMap& {
            UpdateStats(false);
            return stats;
        },
        QSettings().value(MainWindowKey::NoWarning, false).toBool(),
        [this](WorkerThread* worker) {
            connect(worker, &QThread::finished, this, &MainDialog::OnFinished, Qt::QueuedConnection);
            connect(worker, &WorkerThread::terminated, this, &MainDialog::OnTerminated);
            connect(worker, &WorkerThread::Failed, this, &MainDialog::OnFailed);
        });
    ConnectFlow();

    timerUpdate.setObjectName(QStringLiteral("timerUpdate"));
    connect(&timerUpdate, &QTimer::timeout, this, &MainDialog::OnTimeOut);
    timerUpdate.start(FastSamplingMilliseconds);
    UpdateStats(true);

    RestoreState();

    // A compositing manager may start after the program, as at login, or
    // stop and start again. The window is made anew once the X event that
    // told of it has been handled, by Qt as well.
    connect(new SelectionOwnerWatch(Global::CompositorSelection, this), &SelectionOwnerWatch::Changed, this,
            &MainDialog::FollowCompositor, Qt::QueuedConnection);
}

MainDialog::~MainDialog()
{
    Abort();
    SaveState();
    delete ui;
}

void MainDialog::SaveState() const
{
    QSettings settings;
    settings.setValue(MainWindowKey::NoWarning, flow->NoWarning());
    // Wayland places windows itself and tells no client where: the position
    // of the last X11 session is kept for the next.
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        settings.setValue(MainWindowKey::Position, pos());
}

void MainDialog::RestoreState()
{
    const QPoint position = QSettings().value(MainWindowKey::Position).toPoint();
    // A position from a monitor that is gone, or from a damaged file, would
    // put the window where nobody can reach it.
    if (position.x() != 0 || position.y() != 0)
        move(FrameInside(QRect(position, sizeHint()), AvailableAreaAt(position)));

    const auto* starts = new PendingCountUp(RunCounterKey::StartCount, this);
    if (starts->Before() > StartsBeforeFeedback)
        QTimer::singleShot(FeedbackDelayAfterStart, this, &MainDialog::RemindFeedback);
}

void MainDialog::setVisible(bool visible)
{
    // The position is the frame's, and stays so when the window is created
    // with it still in mind; new flags and style sheets make Qt forget that.
    const bool framedAnew = visible && !testAttribute(Qt::WA_WState_Created) && testAttribute(Qt::WA_Moved);
    const QPoint framePosition = pos();
    if (framedAnew) {
        ensurePolished();
        layout()->activate();
        move(framePosition);
    }
    QFrame::setVisible(visible);
    if (framedAnew)
        PlaceFrameOnceFramed(this, framePosition);
}

void MainDialog::ConnectFlow()
{
    connect(flow, &FreeMemoryFlow::RunStarted, this, &MainDialog::ShowWait);
    connect(flow, &FreeMemoryFlow::RunEnded, this, &MainDialog::ShowOutcome);
    connect(flow, &FreeMemoryFlow::ResultCleared, ui->widgetResult, &QWidget::hide);
    connect(flow, &FreeMemoryFlow::HideWindow, this, &QWidget::hide);
    connect(flow, &FreeMemoryFlow::FeedbackDue, this, &MainDialog::RemindFeedback);
}

void MainDialog::SetStyle(int style)
{
    if (movieWait) {
        ui->labelWait->clear();
        delete movieWait;
    }
    // A movie does not look for the sharper file by itself; its frames then
    // carry the density of their file's name.
    const QString sharpness = devicePixelRatioF() > 1.0 ? QStringLiteral("@2x") : QString();
    movieWait = new QMovie((style != 0 ? QStringLiteral(":/wait_indicator_dark") : QStringLiteral(":/wait_indicator"))
                               + sharpness + QStringLiteral(".gif"),
                           QByteArray(), this);
    ui->labelWait->setMovie(movieWait);
    // A hidden indicator playing on would cost a frame every 100 ms for
    // nobody; a freeing run starts it when it shows the label.
    if (ui->labelWait->isVisible())
        movieWait->start();

    bDarkStyle = style != 0;
    FollowCompositor();
}

void MainDialog::FollowCompositor()
{
    SetTranslucent(bDarkStyle && Global::CompositorRunning());
}

// Without a compositor an alpha channel would only show what lay under the
// window when it was mapped; the dark background then stays solid.
void MainDialog::SetTranslucent(bool translucent)
{
    if (translucent == testAttribute(Qt::WA_TranslucentBackground))
        return;
    // The native window gets its alpha channel, or none, when it is made.
    const bool shown = isVisible();
    const bool active = isActiveWindow();
    const QPoint position = pos();
    if (testAttribute(Qt::WA_WState_Created)) {
        hide();
        destroy();
    }
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    // Turning translucency on also turned off the window's own background.
    setAttribute(Qt::WA_NoSystemBackground, translucent);
    if (!shown)
        return;
    // The new window takes the old one's frame and, only if that had it, the keyboard.
    move(position);
    if (active) {
        setVisible(true);
        activateWindow();
    } else {
        ShowWithoutActivating(this);
    }
}

void MainDialog::OnTimeOut()
{
    if (!flow->IsRunning())
        UpdateStats(false);
}

void MainDialog::UpdateStats(bool bForce)
{
    // A sample that hangs is dropped in time to leave the event loop half of
    // every interval: the figures shown stay those of the last sample.
    ReadStats(Global::RunAppleScript(QStringLiteral("do shell script \"vm_stat\""), this, true,
                                     timerUpdate.interval() / 2, LongestMemoryReport),
              stats);

    // Most figures stay as they were from one sample to the next; only a
    // changed text is worth a repaint.
    const auto showText = [](QLabel* label, const QString& text) {
        if (label->text() != text)
            label->setText(text);
    };
    const auto show = [this, &showText](QLabel* label, const QString& byteKey, const QString& textKey) {
        const QString text = FormatSizeString(stats.value(byteKey).toLongLong());
        stats[textKey] = text;
        showText(label, text);
    };
    show(ui->labelFree, StatsKey::Free, StatsKey::FormattedFree);
    show(ui->labelInactive, StatsKey::Inactive, StatsKey::FormattedInactive);
    show(ui->labelActive, StatsKey::Active, StatsKey::FormattedActive);
    show(ui->labelWired, StatsKey::Wired, StatsKey::FormattedWired);

    const qint64 used = stats.value(StatsKey::Used).toLongLong();
    showText(ui->labelUsed, FormatSizeString(used));
    showText(ui->labelTotal,
             FormatSizeString(SaturatingSum({stats.value(StatsKey::Free).toLongLong(), UnreportedBytes, used})));
    NameFigures();

    sampleSpans = PieSliceSpans(stats);
    if (bForce || isVisible()) {
        // The chart shows its four spans and nothing else, and most samples
        // move no slice by a sixteenth of a degree.
        const qreal ratio = devicePixelRatioF();
        if (ui->labelPieChart->pixmap().isNull() || sampleSpans != chartSpans || ratio != chartRatio) {
            chartSpans = sampleSpans;
            chartRatio = ratio;
            ui->labelPieChart->setPixmap(CreatePieChart());
        }
    }

    emit StatsUpdated(stats);
}

void MainDialog::SetUpdateFrequency(int n)
{
    timerUpdate.start(SamplingMilliseconds(n));
}

// A screen reader reads a label by its name alone: each figure's name says
// what it counts as well as how much, and the chart's reads its slices.
void MainDialog::NameFigures()
{
    const auto name = [](QWidget* widget, const QString& text) {
        if (widget->accessibleName() != text)
            widget->setAccessibleName(text);
    };
    for (const auto& [label, figure] : {std::pair{ui->label_2, ui->labelFree}, std::pair{ui->label_3, ui->labelWired},
                                        std::pair{ui->label_4, ui->labelActive},
                                        std::pair{ui->label_5, ui->labelInactive}, std::pair{ui->label, ui->labelUsed}})
        name(figure, label->text() + QLatin1Char(' ') + figure->text());
    name(ui->labelTotal, tr("Total: %1").arg(ui->labelTotal->text()));
    name(ui->labelPieChart,
         tr("Memory chart: free %1, inactive %2, active %3, wired %4")
             .arg(ui->labelFree->text(), ui->labelInactive->text(), ui->labelActive->text(), ui->labelWired->text()));
}

// What each figure holds on Linux, where the names come from another
// system: how the memory report divides /proc/meminfo (helpers/vm_stat).
void MainDialog::ExplainFigures()
{
    const QString free = tr("Memory that holds nothing at all (MemFree).");
    const QString wired = tr("The kernel's own memory and what cannot be paged out: the rest of the total.");
    const QString active =
        tr("Programs' memory and recently used file cache, and what of the inactive lists cannot be given back.");
    const QString inactive = tr(
        "Memory not used lately that freeing can give back: file cache, and programs' memory as far as swap has room.");
    const QString used = tr("Wired, active and inactive together, page cache included: all but the free memory.");
    for (const auto& [label, figure, text] :
         {std::tuple{ui->label_2, ui->labelFree, free}, std::tuple{ui->label_3, ui->labelWired, wired},
          std::tuple{ui->label_4, ui->labelActive, active}, std::tuple{ui->label_5, ui->labelInactive, inactive},
          std::tuple{ui->label, ui->labelUsed, used}}) {
        label->setToolTip(text);
        figure->setToolTip(text);
    }
}

QPixmap MainDialog::CreatePieChart() const
{
    return RenderPieChart(chartSpans, chartRatio);
}

void MainDialog::OnFreeMem()
{
    flow->OnFreeMem();
}

void MainDialog::OnFinished()
{
    flow->OnFinished();
}

void MainDialog::OnTerminated()
{
    flow->OnTerminated();
}

void MainDialog::OnFailed(const ToolFailure& failure)
{
    flow->OnFailed(failure);
}

void MainDialog::Abort()
{
    flow->Abort();
}

void MainDialog::Reset()
{
    flow->Reset();
}

void MainDialog::SetAutoHide(bool b)
{
    flow->SetAutoHide(b);
}

void MainDialog::RemindFeedback()
{
    RequestFeedbackOnce(windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void MainDialog::ShowWait()
{
    ui->widgetResult->hide();
    // Started first, the movie has its first frame when the label is laid
    // out, so the window takes the wait's height in one step.
    if (movieWait)
        movieWait->start();
    ui->labelWait->show();
    ui->pushButtonGo->setEnabled(false);
}

// A run that was aborted, failed or gave nothing back ends in why it freed
// nothing, or in "N/A" when the tool did not say, never in an amount.
void MainDialog::ShowOutcome(const RunOutcome& outcome)
{
    GiveButtonBack();
    if (outcome.ToolFreedNothing())
        ShowReturned(NothingFreedReason::Of(outcome.report), true);
    else if (outcome.CutShort())
        ShowReturned(tr("N/A"), false);
    else
        ShowReturned(FormatSizeString(outcome.freedBytes), false);
    ShowResult();
    // The box is modal: opened from here it would hold up the rest of the
    // run's end, its count among it, until the user closed it. The result
    // stays shown behind it.
    if (const std::optional<ToolFailure> failure = outcome.failure)
        QMetaObject::invokeMethod(
            this, [this, reason = *failure] { ShowFailure(reason); }, Qt::QueuedConnection);
}

void MainDialog::ShowFailure(const ToolFailure& failure)
{
    QMessageBox box(QMessageBox::Warning, tr("Failed"), tr("Failed to free memory."), QMessageBox::Ok, this);
    box.setInformativeText(failure.Reason());
    // Qt wraps the reason at the width of the short text above it; it is
    // one short line, and reads best as one.
    if (auto* reason = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        reason->setWordWrap(false);
    // The style's own sign is a small picture blown up on dense screens.
    box.setIconPixmap(Global::ReadPng(QStringLiteral(":/warning.png"), devicePixelRatioF()));
    box.exec();
}

// The button was the window's only control that takes the keyboard, and
// lost the focus when it was disabled for the run: without it back, a
// second Return would reach nothing.
void MainDialog::GiveButtonBack()
{
    ui->pushButtonGo->setEnabled(true);
    ui->pushButtonGo->setFocus(Qt::OtherFocusReason);
}

void MainDialog::ShowReturned(const QString& text, bool isReason)
{
    ui->labelReturned->setText(text);
    // A reason is a few words, too wide for the large type of an amount.
    if (ui->labelReturned->property("reason").toBool() != isReason) {
        ui->labelReturned->setProperty("reason", isReason);
        ui->labelReturned->style()->unpolish(ui->labelReturned);
        ui->labelReturned->style()->polish(ui->labelReturned);
    }
    ui->labelReturned->setAccessibleName(ui->labelJustFreed->text() + QLatin1Char(' ') + text);
}

void MainDialog::ShowResult()
{
    // Showing a widget lays its window out at once: with the wait still
    // shown, the window would grow by the result for a moment.
    ui->labelWait->hide();
    ui->widgetResult->show();
    if (movieWait)
        movieWait->stop();
}

bool MainDialog::IsFrameless() const
{
    return windowFlags().testFlag(Qt::FramelessWindowHint);
}

void MainDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void MainDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (!event->buttons().testFlag(Qt::LeftButton))
        return;
    move(event->globalPosition().toPoint() - dragOffset);
    bHover = true;
    event->accept();
}

void MainDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // The square, not the circle, is the target: a corner click still hits.
    if (IsFrameless() && event->button() == Qt::LeftButton && closeRect.contains(event->position())) {
        setVisible(false);
        event->accept();
    }
}

void MainDialog::enterEvent(QEnterEvent* event)
{
    bHover = true;
    update();
    QFrame::enterEvent(event);
}

void MainDialog::leaveEvent(QEvent* event)
{
    bHover = false;
    update();
    QFrame::leaveEvent(event);
}

bool MainDialog::event(QEvent* event)
{
    const bool handled = QFrame::event(event);
    // A style sheet with a background makes Qt draw it before every paint,
    // whenever the style polishes the window (a Polish, or a StyleChange
    // after a new sheet); paintEvent draws it instead, and only where the
    // sheet gives the window a background or border: the classic sheet
    // gives none, and its rules were looked up band by band to draw nothing.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
        bSheetBackground = testAttribute(Qt::WA_StyledBackground);
        setAttribute(Qt::WA_StyledBackground, false);
    }
    return handled;
}

void MainDialog::paintEvent(QPaintEvent* event)
{
    // The style sheet's background is drawn here, not by Qt (see event()).
    if (bSheetBackground || testAttribute(Qt::WA_StyledBackground))
        PaintStyleSheetBackground(this, event->region());
    QFrame::paintEvent(event);
    if (!IsFrameless() || !bHover)
        return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(165, 165, 165));
    painter.drawEllipse(closeRect);

    painter.setPen(QPen(palette().color(QPalette::Window), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QPointF c = closeRect.center();
    painter.drawLine(c + QPointF(-2.5, -2.5), c + QPointF(2.5, 2.5));
    painter.drawLine(c + QPointF(-2.5, 2.5), c + QPointF(2.5, -2.5));
}
