// Fills the page cache with a file of a quarter of MemTotal and frees it
// twice: once with `echo 1 > /proc/sys/vm/drop_caches`, the most any freeing
// can do, and once with tarnwell given the count the program would give it.
// Reports the tool's share of the cache drop_caches frees, the lowest
// MemAvailable seen every 10 ms against the tool's floor, and its wall time.
//
//   bench_tarnwell TOOL SCRATCH_FOLDER [RUNS]

#include "common/FileDescriptorIo.h"
#include "tarnwell/FreeingRules.h"
#include "tarnwell/KernelFigures.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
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
    while ((count = ::read(fd, buffer.data(), buffer.size())) > 0) {
    }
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

struct ToolRun {
    double seconds = 0;
    std::uint64_t lowestAvailable = 0;
    std::string line;
    int status = 0;
};

ToolRun RunTool(const std::string& tool, std::uint64_t count)
{
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        Die(std::string("pipe: ") + std::strerror(errno));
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
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::execl(tool.c_str(), tool.c_str(), argument.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(output[1]);
    ToolRun run;
    HelperIo::ReadAll(output[0], run.line);
    ::close(output[0]);
    ::waitpid(child, &run.status, 0);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    running = false;
    sampler.join();
    run.lowestAvailable = lowest;
    if (!run.line.empty() && run.line.back() == '\n')
        run.line.pop_back();
    return run;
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
    std::printf("fill %.0f MiB (a quarter of MemTotal), floor %.0f MiB, %u cores\n", MiB(double(machine.total / 4)),
                MiB(double(floor)), std::thread::hardware_concurrency());
    WriteFill(fill, machine.total / 4 / kMebibyte * kMebibyte);

    for (int run = 1; run <= runs; ++run) {
        ReadFill(fill);
        const std::uint64_t beforeDrop = FileCache();
        DropCaches();
        const std::uint64_t residual = FileCache();

        ReadFill(fill);
        const std::uint64_t beforeTool = FileCache();
        const Tarnwell::MemInfo memory = ReadMemInfo();
        const std::uint64_t count = memory.free + InactiveBytes() + 100 * kMebibyte;
        const ToolRun result = RunTool(tool, count);
        const std::uint64_t afterTool = FileCache();

        // What drop_caches would free from the tool's starting point: down
        // to what it left in place a moment before.
        const double limit = double(beforeTool) - double(residual);
        const double share = 100 * (double(beforeTool) - double(afterTool)) / limit;
        const double underFloor = MiB(double(floor)) - MiB(double(result.lowestAvailable));
        std::printf("run %d: drop_caches %.0f MiB (of %.0f), tool %.0f MiB of %.0f = %.1f %% (target >= %.0f %%); "
                    "lowest MemAvailable %.0f MiB, %+.1f MiB against the floor (target: at most %.0f under); "
                    "%.2f s (target <= %.0f s); exit %d; %s\n",
                    run, MiB(double(beforeDrop - residual)), MiB(double(beforeDrop)),
                    MiB(double(beforeTool) - double(afterTool)), MiB(limit), share, kTargetShare,
                    MiB(double(result.lowestAvailable)), -underFloor, kTargetUnderFloorMiB, result.seconds,
                    kTargetSeconds, WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1, result.line.c_str());
        std::fflush(stdout);
    }
    ::unlink(fill.c_str());
    return 0;
}
