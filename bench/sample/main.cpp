// SPDX-License-Identifier: GPL-3.0-or-later
// Compares one memory sample as the program takes it (the script runner
// starting the interpreter, which runs vm_stat through the shell) with the
// cheapest comparable child process: a shell that prints /proc/meminfo.

#include "platform/Global.h"
#include "platform/ResourcesFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 200;
constexpr double kTargetRatio = 1.5;

bool SampleThroughInterpreter(QObject* parent)
{
    return Global::RunAppleScript(QStringLiteral("do shell script \"vm_stat\""), parent, true)
        .contains(QStringLiteral("Pages free:"));
}

// Read the way the script runner reads, so that only the programs differ.
bool ReadMemInfoThroughShell(QObject* parent)
{
    auto* process = new QProcess(parent);
    process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("cat /proc/meminfo")},
                   QIODevice::ReadWrite);
    process->closeWriteChannel();
    process->waitForReadyRead(-1);
    const QByteArray output = process->readAllStandardOutput();
    process->deleteLater();
    return output.contains("MemTotal:");
}

struct Timing
{
    std::vector<qint64> nanoseconds;
    bool delivered = true;
};

void TimeOnce(const std::function<bool()>& call, Timing& timing)
{
    QElapsedTimer timer;
    timer.start();
    const bool delivered = call();
    timing.nanoseconds.push_back(timer.nsecsElapsed());
    timing.delivered = timing.delivered && delivered;
    // Outside an event loop deleteLater() alone would pile up process objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double MedianMilliseconds(std::vector<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    const std::size_t middle = nanoseconds.size() / 2;
    const double median = nanoseconds.size() % 2 == 1
        ? static_cast<double>(nanoseconds[middle])
        : (static_cast<double>(nanoseconds[middle - 1]) + static_cast<double>(nanoseconds[middle])) / 2;
    return median / 1e6;
}

}

int main(int argc, char** argv)
{
    // The runner returns before its interpreter has exited, so every
    // deferred deletion reaps a running process and Qt warns each time; the
    // program itself discards these messages too.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication application(argc, argv);
    QObject parent;

    // Alternating the two keeps a burst of load elsewhere on the machine
    // from landing on one side of the ratio only.
    Timing interpreter;
    Timing shell;
    for (int run = 0; run < kRuns; ++run) {
        TimeOnce([&parent] { return SampleThroughInterpreter(&parent); }, interpreter);
        TimeOnce([&parent] { return ReadMemInfoThroughShell(&parent); }, shell);
    }
    // Timing a failure would say nothing.
    if (!interpreter.delivered) {
        std::fprintf(stderr, "bench_sample: the interpreter in %s gave no vm_stat report\n",
                     qPrintable(Global::ResourcesFolder()));
        return 1;
    }
    if (!shell.delivered) {
        std::fprintf(stderr, "bench_sample: /bin/sh -c 'cat /proc/meminfo' printed no MemTotal line\n");
        return 1;
    }

    const double interpreterMedian = MedianMilliseconds(interpreter.nanoseconds);
    const double shellMedian = MedianMilliseconds(shell.nanoseconds);
    const double ratio = interpreterMedian / shellMedian;
    std::printf("Memory sample, median wall time of %d calls each\n", kRuns);
    std::printf("  RunAppleScript(\"do shell script \\\"vm_stat\\\"\"): %8.3f ms\n", interpreterMedian);
    std::printf("  QProcess /bin/sh -c 'cat /proc/meminfo':        %8.3f ms\n", shellMedian);
    std::printf("  ratio, interpreter to shell:                   %8.2f (target at most %.2f: %s)\n", ratio,
                kTargetRatio, ratio <= kTargetRatio ? "met" : "missed");
    return 0;
}
