// SPDX-License-Identifier: GPL-3.0-or-later
// First measures how fast the tool's toucher makes anonymous memory
// resident with 4, 8 and all cores' threads, on small and on huge pages.
// Then fills the page cache with a file of a quarter of MemTotal and frees
// it twice per run: once with `echo 1 > /proc/sys/vm/drop_caches`, the most
// any freeing can do, and once with tarnwell given the count the program
// would give it; in two states of the machine, idle and with free memory
// taken down to 2 GiB above the floor by a helper process; and last with
// two tools started at once. Reports the tool's share of the cache
// drop_caches frees, the lowest MemAvailable seen every 10 ms against the
// tool's floor, and each tool's wall time and line. Then eight tools at
// once, which take turns, and two and eight at once beside a claim that
// takes no connection, where all press together, each as if others pressed
// beside it. The benchmark runs in a network namespace of its own where it
// can, so that its claims meet no other run on the machine.
//
//   bench_tarnwell TOOL SCRATCH_FOLDER [RUNS]

#include "common/FileDescriptorIo.h"
#include "tarnwell/FreeingRules.h"
#include "tarnwell/KernelFigures.h"
#include "tarnwell/MemoryToucher.h"
#include "tarnwell/PressureClaim.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Tarnwell::kMebibyte;

constexpr int kDefaultRuns = 3;
constexpr auto kSampleInterval = std::chrono::milliseconds(10);
constexpr double kTargetShare = 85;
constexpr double kTargetUnderFloorMiB = 16;
constexpr double kTargetSeconds = 10;
constexpr double kTargetHonestEndSeconds = 2;
constexpr std::uint64_t kTouchRateBytes = 2048 * kMebibyte;
constexpr std::uint64_t kAboveFloorWhenBusy = 2048 * kMebibyte;

[[noreturn]] void Die(const std::string& message)
{
    std::fprintf(stderr, "bench_tarnwell: %s\n", message.c_str());
    std::exit(1);
}

Tarnwell::MemInfo ReadMemInfo()
{
    std::string text;
    if (!HelperIo::ReadFile("/proc/meminfo", text))
        Die(std::string("/proc/meminfo: ") + std::strerror(errno));
    auto parsed = Tarnwell::ParseMemInfo(text);
    if (const auto* error = std::get_if<Tarnwell::ParseError>(&parsed))
        Die("/proc/meminfo: " + error->message);
    return std::get<Tarnwell::MemInfo>(parsed);
}

// Inactive is not among the tool's figures; the program takes it from the
// same file.
std::uint64_t InactiveBytes()
{
    std::string text;
    HelperIo::ReadFile("/proc/meminfo", text);
    const std::size_t line = text.find("\nInactive:");
    return line == std::string::npos ? 0 : std::strtoull(text.c_str() + line + 10, nullptr, 10) * 1024;
}

std::uint64_t FileCache()
{
    const Tarnwell::MemInfo memory = ReadMemInfo();
    return memory.activeFile + memory.inactiveFile;
}

double MiB(double bytes)
{
    return bytes / static_cast<double>(kMebibyte);
}

void WriteFill(const std::string& path, std::uint64_t bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        Die(path + ": " + std::strerror(errno));
    const std::string block(kMebibyte, 'k');
    for (std::uint64_t written = 0; written < bytes; written += kMebibyte) {
        if (!HelperIo::WriteAll(fd, block))
            Die(path + ": " + std::strerror(errno));
    }
    if (::fsync(fd) != 0)
        Die(path + ": " + std::strerror(errno));
    ::close(fd);
}

// Reading the whole file brings it back into the cache, clean.
void ReadFill(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Die(path + ": " + std::strerror(errno));
    std::vector<char> buffer(kMebibyte);
    ssize_t count;
    while ((count = ::read(fd, buffer.data(), buffer.size())) > 0) {}
    if (count < 0)
        Die(path + ": " + std::strerror(errno));
    ::close(fd);
}

void DropCaches()
{
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0 || !HelperIo::WriteAll(fd, "1"))
        Die(std::string("/proc/sys/vm/drop_caches: ") + std::strerror(errno));
    ::close(fd);
}

void TouchRates()
{
    const std::size_t pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t cores = std::thread::hardware_concurrency();
    for (const std::size_t threads : {std::size_t(4), std::size_t(8), cores}) {
        for (const bool huge : {false, true}) {
            Tarnwell::MemoryToucher toucher(pageSize, threads);
            const Clock::time_point start = Clock::now();
            if (toucher.Touch(kTouchRateBytes, huge, Clock::time_point::max()) < 0)
                Die(std::string("touching: ") + std::strerror(errno));
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            toucher.Release();
            const double release = std::chrono::duration<double>(Clock::now() - start).count() - seconds;
            std::printf("touch rate, %2zu threads, %s pages: %.2f GiB/s, released in %.3f s\n", threads,
                        huge ? "huge " : "small", double(kTouchRateBytes) / double(1 << 30) / seconds, release);
        }
    }
    std::fflush(stdout);
}

// A process that holds anonymous memory until it is killed, so that free
// memory stands where a busy machine's would.
class MemoryHog
{
public:
    explicit MemoryHog(std::uint64_t bytes)
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            Die(std::string("pipe: ") + std::strerror(errno));
        pid_ = ::fork();
        if (pid_ == 0) {
            void* const memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED || ::madvise(memory, bytes, MADV_POPULATE_WRITE) != 0)
                ::_exit(1);
            HelperIo::WriteAll(ready[1], "r");
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        // The hog keeps its end open while it holds the memory: one byte
        // says it holds it, end of file that it could not.
        char answer = 0;
        ssize_t count;
        do
            count = ::read(ready[0], &answer, 1);
        while (count < 0 && errno == EINTR);
        ::close(ready[0]);
        if (count != 1)
            Die("the memory hog could not take its memory");
    }
    ~MemoryHog()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    MemoryHog(const MemoryHog&) = delete;
    MemoryHog& operator=(const MemoryHog&) = delete;

private:
    pid_t pid_ = -1;
};

struct ToolRun
{
    double seconds = 0;
    std::string line;
    int status = 0;
};

// Starts the tool copies times at once with the same count, sampling the
// lowest MemAvailable until all have ended.
std::vector<ToolRun> RunTools(const std::string& tool, std::uint64_t count, int copies, std::uint64_t& lowestAvailable)
{
    std::atomic<bool> running = true;
    std::atomic<std::uint64_t> lowest = ReadMemInfo().available;
    std::thread sampler([&] {
        while (running) {
            lowest = std::min<std::uint64_t>(lowest, ReadMemInfo().available);
            std::this_thread::sleep_for(kSampleInterval);
        }
    });

    const std::string argument = std::to_string(count);
    const Clock::time_point start = Clock::now();
    std::vector<ToolRun> runs(static_cast<std::size_t>(copies));
    std::vector<std::thread> waiters;
    for (ToolRun& run : runs) {
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0)
            Die(std::string("pipe: ") + std::strerror(errno));
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(output[1], STDOUT_FILENO);
            ::execl(tool.c_str(), tool.c_str(), argument.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(output[1]);
        waiters.emplace_back([&run, child, fd = output[0], start] {
            HelperIo::ReadAll(fd, run.line);
            ::close(fd);
            ::waitpid(child, &run.status, 0);
            run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (!run.line.empty() && run.line.back() == '\n')
                run.line.pop_back();
        });
    }
    for (std::thread& waiter : waiters)
        waiter.join();
    running = false;
    sampler.join();
    lowestAvailable = lowest;
    return runs;
}

struct State
{
    const char* name;
    bool busy;
    int copies;
    bool besideClaim = false;
};

// The claim's name bound without listening for as long as it lives.
class ClaimTakingNoConnection
{
public:
    ClaimTakingNoConnection()
        : fd_(Tarnwell::BindClaimName())
    {
        if (fd_ < 0)
            Die(std::string("binding the claim's name: ") + std::strerror(errno));
    }
    ~ClaimTakingNoConnection() { ::close(fd_); }
    ClaimTakingNoConnection(const ClaimTakingNoConnection&) = delete;
    ClaimTakingNoConnection& operator=(const ClaimTakingNoConnection&) = delete;

private:
    int fd_;
};

void FreeingRuns(const std::string& tool, const std::string& fill, const State& state, int runs, std::uint64_t floor)
{
    ReadFill(fill);
    std::unique_ptr<MemoryHog> hog;
    if (state.busy) {
        const std::uint64_t free = ReadMemInfo().free;
        if (free < floor + kAboveFloorWhenBusy)
            Die("too little free memory for the busy state");
        hog = std::make_unique<MemoryHog>(free - floor - kAboveFloorWhenBusy);
    }
    std::unique_ptr<ClaimTakingNoConnection> claim;
    if (state.besideClaim)
        claim = std::make_unique<ClaimTakingNoConnection>();
    const Tarnwell::MemInfo settled = ReadMemInfo();
    std::printf("-- %s: MemFree %.0f MiB, MemAvailable %.0f MiB\n", state.name, MiB(double(settled.free)),
                MiB(double(settled.available)));
    for (int run = 1; run <= runs; ++run) {
        ReadFill(fill);
        const std::uint64_t beforeDrop = FileCache();
        const Clock::time_point dropStart = Clock::now();
        DropCaches();
        const double dropSeconds = std::chrono::duration<double>(Clock::now() - dropStart).count();
        const std::uint64_t residual = FileCache();

        ReadFill(fill);
        const std::uint64_t beforeTool = FileCache();
        const Tarnwell::MemInfo memory = ReadMemInfo();
        const std::uint64_t count = memory.free + InactiveBytes() + 100 * kMebibyte;
        std::uint64_t lowestAvailable = 0;
        const std::vector<ToolRun> results = RunTools(tool, count, state.copies, lowestAvailable);
        const std::uint64_t afterTool = FileCache();

        // What drop_caches would free from the tools' starting point: down
        // to what it left in place a moment before.
        const double limit = double(beforeTool) - double(residual);
        const double share = 100 * (double(beforeTool) - double(afterTool)) / limit;
        const double underFloor = MiB(double(floor)) - MiB(double(lowestAvailable));
        std::printf("run %d: drop_caches %.0f MiB (of %.0f) in %.2f s, tool %.0f MiB of %.0f = %.1f %% "
                    "(target >= %.0f %% in <= %.0f s, or an honest end in <= %.0f s); lowest MemAvailable "
                    "%.0f MiB, %+.1f MiB against the floor (target: at most %.0f under)\n",
                    run, MiB(double(beforeDrop - residual)), MiB(double(beforeDrop)), dropSeconds,
                    MiB(double(beforeTool) - double(afterTool)), MiB(limit), share, kTargetShare, kTargetSeconds,
                    kTargetHonestEndSeconds, MiB(double(lowestAvailable)), -underFloor, kTargetUnderFloorMiB);
        for (const ToolRun& result : results)
            std::printf("    %.2f s, exit %d: %s\n", result.seconds,
                        WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1, result.line.c_str());
        std::fflush(stdout);
    }
}

}

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4)
        Die("usage: bench_tarnwell TOOL SCRATCH_FOLDER [RUNS]");
    if (::geteuid() != 0) {
        std::printf("skipped: the drop_caches yardstick needs root\n");
        return 0;
    }
    const std::string tool = argv[1];
    const std::string fill = std::string(argv[2]) + "/fill";
    const int runs = argc == 4 ? std::atoi(argv[3]) : kDefaultRuns;

    const Tarnwell::MemInfo machine = ReadMemInfo();
    const std::uint64_t floor = Tarnwell::AvailableFloor(machine.total);
    const bool ownClaims = ::unshare(CLONE_NEWNET) == 0;
    std::printf("fill %.0f MiB (a quarter of MemTotal), floor %.0f MiB, %u cores, claims %s\n",
                MiB(double(machine.total / 4)), MiB(double(floor)), std::thread::hardware_concurrency(),
                ownClaims ? "of its own" : "shared with the machine");
    WriteFill(fill, machine.total / 4 / kMebibyte * kMebibyte);

    TouchRates();
    for (const State& state :
         {State{"idle", false, 1}, State{"free memory 2 GiB above the floor", true, 1},
          State{"idle, two runs at once", false, 2}, State{"idle, eight runs at once", false, 8},
          State{"idle, two runs at once beside a claim that takes no connection", false, 2, true},
          State{"idle, eight runs at once beside a claim that takes no connection", false, 8, true}})
        FreeingRuns(tool, fill, state, runs, floor);
    ::unlink(fill.c_str());
    return 0;
}
