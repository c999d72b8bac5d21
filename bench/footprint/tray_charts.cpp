// SPDX-License-Identifier: GPL-3.0-or-later
// tray_charts COUNT [--qt-icon]
// Pushes COUNT different colour charts through the program's own tray code,
// into whichever tray is there (a StatusNotifierItem host or an XEmbed
// tray), letting the tray paint or fetch each one, and prints the resident
// memory in kB after the first 100 charts and after the last. With
// --qt-icon each chart goes to the tray as a plain QIcon of its picture,
// as before the tray's own pictures.
#include "stats/PieChart.h"
#include "stats/StatsMap.h"
#include "tray/TrayChart.h"
#include "tray/TrayIcon.h"
#include "tray/TrayIconPicture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>

namespace {

constexpr int WarmUpCharts = 100;
constexpr qlonglong MiB = 1 << 20;

long ResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression resident(QStringLiteral("VmRSS:\\s+(\\d+)"));
    return resident.match(QString::fromLatin1(status.readAll())).captured(1).toLong();
}

// Free and inactive memory in steps of a sixteenth of a degree each, so no
// two charts of a run are alike; every one is handed to the tray.
StatsMap Figures(int index)
{
    const qlonglong free = (1 + index % 2000) * MiB;
    const qlonglong inactive = (1 + index / 2000) * MiB;
    const qlonglong active = 100 * MiB;
    const qlonglong used = 5760 * MiB - free;
    return {{StatsKey::Free, free},
            {StatsKey::Inactive, inactive},
            {StatsKey::Active, active},
            {StatsKey::Wired, used - inactive - active},
            {StatsKey::Used, used}};
}

// Long enough for the tray to paint the picture, or for a host to ask for it
// and get it.
void LetTheTrayShow()
{
    const QDeadlineTimer deadline(2);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
}

}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    const bool qtIcon = application.arguments().contains(QStringLiteral("--qt-icon"));
    if (count <= WarmUpCharts) {
        std::fprintf(stderr, "usage: tray_charts COUNT [--qt-icon], COUNT over %d\n", WarmUpCharts);
        return 2;
    }
    TrayIcon tray(GlyphIcon(), QStringLiteral("tray_charts"));
    const QDeadlineTimer trayLimit(10000);
    while (!tray.IsShown() && !trayLimit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!tray.IsShown()) {
        std::fprintf(stderr, "tray_charts: no tray\n");
        return 1;
    }
    TrayChart chart;
    long afterWarmUp = 0;
    for (int index = 0; index < count; ++index) {
        const StatsMap figures = Figures(index);
        const QList<int> spans = PieSliceSpans(figures);
        tray.SetIcon(qtIcon ? QIcon(RenderColorTrayChart(spans)) : chart.For(spans, false, 0));
        LetTheTrayShow();
        if (index + 1 == WarmUpCharts)
            afterWarmUp = ResidentKilobytes();
    }
    std::printf("%ld %ld\n", afterWarmUp, ResidentKilobytes());
    return 0;
}
