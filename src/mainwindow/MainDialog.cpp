#include "mainwindow/MainDialog.h"

#include "ui_MainDialog.h"

#include "app/MyApp.h"
#include "freeing/RunCounterKeys.h"
#include "freeing/WorkerThread.h"
#include "mainwindow/MainWindowKeys.h"
#include "platform/Global.h"
#include "stats/FormatSizeString.h"
#include "stats/PieChart.h"
#include "stats/StatsMap.h"
#include "stats/StatsReader.h"

#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QScreen>
#include <QSettings>

namespace {

// A stored position from a monitor that is gone, or from a damaged file,
// would put the window where nobody can reach it.
QPoint ReachablePosition(const QPoint& stored)
{
    if (QGuiApplication::screenAt(stored))
        return stored;
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry().topLeft() : QPoint();
}

// 5.12 MiB rounded down: what the report leaves out of the machine's total.
constexpr qint64 UnreportedBytes = 0x51EB85;

constexpr int FastInterval = 2000;
constexpr int SlowInterval = 5000;

}

MainDialog::MainDialog(QWidget* parent)
    : QFrame(parent)
    , ui(new Ui_MainDialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::WindowSystemMenuHint);
    // Move events then arrive only while a button is held, which is all a
    // drag needs.
    setAttribute(Qt::WA_MouseTracking, false);
    setWindowTitle(QCoreApplication::applicationName());

    ui->widgetResult->hide();
    ui->labelWait->hide();
    ui->labelPieChart->setAttribute(Qt::WA_TranslucentBackground);
    // The label wraps words, so the layout sizes it by its height for its
    // width, which knows nothing of a picture: without a floor the chart's
    // top and bottom were cut off.
    ui->labelPieChart->setMinimumSize(PieChartSize, PieChartSize);

    worker = new WorkerThread(this);

    connect(&timerUpdate, &QTimer::timeout, this, &MainDialog::OnTimeOut);
    timerUpdate.start(FastInterval);
    UpdateStats(true);

    RestoreState();
}

MainDialog::~MainDialog()
{
    Abort();
    QSettings settings;
    settings.setValue(MainWindowKey::Warning, bNoWarning);
    settings.setValue(MainWindowKey::Position, pos());
    delete ui;
}

void MainDialog::RestoreState()
{
    QSettings settings;
    bNoWarning = settings.value(MainWindowKey::Warning, false).toBool();
    const QPoint position = settings.value(MainWindowKey::Position).toPoint();
    if (position.x() != 0 || position.y() != 0)
        move(ReachablePosition(position));

    const int startCount = settings.value(RunCounterKey::StartCount, 0).toInt();
    settings.setValue(RunCounterKey::StartCount, startCount + 1);
}

void MainDialog::SetStyle(int style)
{
    if (movieWait) {
        ui->labelWait->clear();
        delete movieWait;
    }
    movieWait = new QMovie(style != 0 ? QStringLiteral(":/wait_indicator_dark.gif")
                                      : QStringLiteral(":/wait_indicator.gif"),
                           QByteArray(), this);
    ui->labelWait->setMovie(movieWait);
    // A hidden indicator playing on would cost a frame every 100 ms for
    // nobody; a freeing run starts it when it shows the label.
    if (ui->labelWait->isVisible())
        movieWait->start();
}

void MainDialog::OnTimeOut()
{
    if (!worker->isRunning())
        UpdateStats(false);
}

void MainDialog::UpdateStats(bool bForce)
{
    ReadStats(Global::RunAppleScript(QStringLiteral("do shell script \"vm_stat\""), this, true), stats);

    const auto show = [this](QLabel* label, const QString& byteKey, const QString& textKey) {
        const QString text = FormatSizeString(stats.value(byteKey).toLongLong());
        stats[textKey] = text;
        label->setText(text);
    };
    show(ui->labelFree, StatsKey::Free, StatsKey::FormattedFree);
    show(ui->labelInactive, StatsKey::Inactive, StatsKey::FormattedInactive);
    show(ui->labelActive, StatsKey::Active, StatsKey::FormattedActive);
    show(ui->labelWired, StatsKey::Wired, StatsKey::FormattedWired);

    const qint64 used = stats.value(StatsKey::Used).toLongLong();
    ui->labelUsed->setText(FormatSizeString(used));
    ui->labelTotal->setText(FormatSizeString(stats.value(StatsKey::Free).toLongLong() + UnreportedBytes + used));

    if (bForce || isVisible()) {
        // Most samples move no slice by a sixteenth of a degree; handing the
        // label the same picture again would cost a relayout and a repaint.
        const QPixmap chart = CreatePieChart();
        if (chart.toImage() != ui->labelPieChart->pixmap().toImage())
            ui->labelPieChart->setPixmap(chart);
    }

    if (auto* app = qobject_cast<MyApp*>(QCoreApplication::instance()))
        app->UpdateMenu(stats);
}

void MainDialog::SetUpdateFrequency(int n)
{
    timerUpdate.start(n == 0 ? FastInterval : SlowInterval);
}

QPixmap MainDialog::CreatePieChart() const
{
    return RenderPieChart(stats, devicePixelRatioF());
}

void MainDialog::Abort()
{
    if (worker->isRunning())
        worker->Abort();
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

void MainDialog::paintEvent(QPaintEvent* event)
{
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
