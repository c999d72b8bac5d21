// SPDX-License-Identifier: GPL-3.0-or-later
// The CPU time of one refresh of the details window over the machine's
// processes, with and without the PSS that costs the kernel a walk over each
// listed process's memory, and in a row of refreshes that remember the PSS,
// beside the CPU of ps and top listing the same processes by resident memory.

#include "details/DetailsReader.h"
#include "details/DetailsSources.h"
#include "details/ProcessScan.h"
#include "details/ProportionalSizes.h"
#include "details/UserSessionPressure.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int Runs = 21;
constexpr double TargetRatio = 2.0;

double Milliseconds(const timeval& time)
{
    return double(time.tv_sec) * 1000.0 + double(time.tv_usec) / 1000.0;
}

// The process's own CPU, user and system, which includes what the kernel
// spends producing its /proc files.
double OwnCpuMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

double CpuOf(const std::function<void()>& work)
{
    const double before = OwnCpuMilliseconds();
    work();
    return OwnCpuMilliseconds() - before;
}

// The CPU, user and system, of one run of a program whose output goes to
// /dev/null; -1 when it cannot be started or fails.
double ChildCpu(std::vector<const char*> arguments)
{
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failure = ::posix_spawnp(&child, arguments.front(), &actions, nullptr,
                                       const_cast<char* const*>(arguments.data()), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (failure != 0)
        return -1;
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double MedianOf(const std::function<double()>& run)
{
    std::vector<double> values;
    for (int each = 0; each < Runs; ++each)
        values.push_back(run());
    return Median(values);
}

int ProcessCount()
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return int(std::count_if(entries.begin(), entries.end(), [](const QString& name) {
        bool isNumber = false;
        name.toLongLong(&isNumber);
        return isNumber;
    }));
}

QByteArray LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    // The 1, 5 and 15 minutes' averages, without the running and last
    // process counts that follow.
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

// A child that holds gibibytes of memory it has written to, as a browser
// among the top processes does, until it is killed; its process id, or -1.
pid_t StartHolder(int gibibytes)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const std::size_t bytes = std::size_t(gibibytes) << 30;
        char* memory = static_cast<char*>(std::malloc(bytes));
        if (memory)
            std::memset(memory, 1, bytes);
        // Keeps the compiler from leaving out memory that nothing reads.
        asm volatile("" : : "r"(memory) : "memory");
        const char done = memory ? 1 : 0;
        (void)!::write(ready[1], &done, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char done = 0;
    const bool held = child > 0 && ::read(ready[0], &done, 1) == 1 && done == 1;
    ::close(ready[0]);
    if (!held && child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

}

int main(int argc, char** argv)
{
    // bench_details [GIB]: with a child that holds GIB GiB among the top.
    const int heldGibibytes = argc > 1 ? std::atoi(argv[1]) : 0;
    const pid_t holder = heldGibibytes > 0 ? StartHolder(heldGibibytes) : 0;
    if (holder < 0) {
        std::fprintf(stderr, "bench_details: could not hold %d GiB\n", heldGibibytes);
        return 1;
    }
    const DetailsSources sources;
    const QString sessionPressure = UserSessionPressurePath(sources);
    const QByteArray loadBefore = LoadAverage();
    const int processes = ProcessCount();
    const double withPss = MedianOf([&] { return CpuOf([&] { ScanTopProcesses(sources); }); });
    // The kernel's walk for the PSS grows with the memory the listed
    // processes have mapped, which decides that figure more than their count.
    quint64 listedResident = 0;
    for (const ProcessEntry& each : ScanTopProcesses(sources))
        listedResident += each.resident;
    // Refreshes one after the other as the running window makes them, 2 s
    // apart, so the listed processes' memory moves between them as it does
    // meanwhile on the machine: every fifth reads each PSS anew, as they are
    // then 10 s old, and the mean counts those too.
    ProportionalSizes remembered;
    std::vector<double> steady;
    for (int each = 0; each < Runs; ++each) {
        if (each > 0)
            std::this_thread::sleep_for(std::chrono::seconds(2));
        const qint64 now =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        steady.push_back(CpuOf([&] { ScanTopProcesses(sources, 15, remembered, now); }));
    }
    const double steadyMean = std::accumulate(steady.begin(), steady.end(), 0.0) / double(steady.size());
    const double steadyMedian = Median(steady);
    const double withoutPss = MedianOf([&] { return CpuOf([&] { ScanTopProcesses(sources, 15, PssReading::Skip); }); });
    const double refresh = MedianOf([&] { return CpuOf([&] { ReadDetails(sources, sessionPressure); }); });
    const double ps = MedianOf([] { return ChildCpu({"ps", "-eo", "pid,rss,comm", "--sort=-rss"}); });
    const double top = MedianOf([] { return ChildCpu({"top", "-b", "-n", "1"}); });
    // What a child costs before it reads anything: its start and end.
    const double start = MedianOf([] { return ChildCpu({"true"}); });
    if (ps < 0 || top < 0 || start < 0) {
        std::fprintf(stderr, "bench_details: ps or top (procps) or true failed to run\n");
        return 1;
    }

    if (holder > 0) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        std::printf("With a child holding %d GiB it has written to\n", heldGibibytes);
    }
    std::printf("Processes on the machine: %d (load average %s at the start, %s at the end, %ld cores)\n", processes,
                loadBefore.constData(), LoadAverage().constData(), ::sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("The 15 listed hold %.2f GiB resident\n", double(listedResident) / double(1 << 30));
    std::printf("CPU (user + system), median of %d runs:\n", Runs);
    std::printf("  scan of the top 15 with PSS:      %7.2f ms   to ps: %.2f (target <= %.1f)\n", withPss, withPss / ps,
                TargetRatio);
    std::printf("  refreshes 2 s apart, PSS remembered: median %.2f ms, mean %.2f ms   mean to ps: %.2f\n",
                steadyMedian, steadyMean, steadyMean / ps);
    std::printf("  scan of the top 15 without PSS:   %7.2f ms   to ps: %.2f\n", withoutPss, withoutPss / ps);
    std::printf("  whole refresh (meminfo, pressure, vmstat, scan with PSS): %.2f ms   to ps: %.2f\n", refresh,
                refresh / ps);
    std::printf("  ps -eo pid,rss,comm --sort=-rss:  %7.2f ms\n", ps);
    std::printf("  top -b -n 1:                      %7.2f ms   scan with PSS to top: %.2f\n", top, withPss / top);
    std::printf("  of which the start of a program (true): %.2f ms   scan with PSS to ps past its start: %.2f\n", start,
                withPss / (ps - start));
    return 0;
}
