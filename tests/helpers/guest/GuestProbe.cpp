// SPDX-License-Identifier: GPL-3.0-or-later
// The guest's side of the freeing tool's tests, a static program like the
// tool itself, since the guest has nothing but busybox:
//
//   guest_probe [join CGROUP | become UID]... -- PROGRAM ARGS...
//       moves into cgroups and drops to a user in the order given, as a
//       service manager does, then runs PROGRAM
//   guest_probe measure TOOL [CGROUP]...
//       runs TOOL with the count the program passes (free + inactive +
//       100 MiB), sampling MemAvailable every 2 ms, and prints what it saw:
//       one "run" line, one "cgroup:NAME" line per CGROUP, the tool's line
//       after "line" and its errors after "errors"

#include "common/FileDescriptorIo.h"
#include "common/TextFields.h"
#include "tarnwell/FreeingRules.h"
#include "tarnwell/KernelFigures.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSampleInterval = std::chrono::milliseconds(2);

// Call it straight after the failed call, since the reason printed is whatever errno holds by
// then.
[[noreturn]] void Die(const std::string& message)
{
    std::fprintf(stderr, "guest_probe: %s: %s\n", message.c_str(), std::strerror(errno));
    std::exit(1);
}

std::string Read(const std::string& path)
{
    std::string text;
    if (!HelperIo::ReadFile(path.c_str(), text))
        Die(path);
    return text;
}

// Named figures of a "name value" or "Name: value kB" file, in bytes.
std::uint64_t Figure(std::string_view text, std::string_view name, char separator)
{
    // Stays 0 when the name is not found. ':' stands for the /proc/meminfo form, whose values are
    // in kB: "MemFree: 2048 kB" gives 2097152, while "file 2048" with ' ' as separator gives 2048.
    // strtoull skips leading blanks and stops before the unit.
    std::uint64_t value = 0;
    HelperText::ForEachField(text, separator, [&](std::string_view field, std::string_view rest) {
        if (field == name)
            value = std::strtoull(std::string(rest).c_str(), nullptr, 10) * (separator == ':' ? 1024 : 1);
    });
    return value;
}

std::uint64_t Available()
{
    return Figure(Read("/proc/meminfo"), "MemAvailable", ':');
}

struct Snapshot
{
    std::string memInfo;
    std::uint64_t perCpuFree;
    // One memory.stat text per cgroup, in the order given to Take(), so the same index fits the
    // cgroup list and both snapshots.
    std::vector<std::string> stats;
};

// The files are read one after another, so the figures are close in time but not of a single
// instant.
Snapshot Take(const std::vector<std::string>& cgroups)
{
    Snapshot snapshot{
        Read("/proc/meminfo"),
        Tarnwell::ParsePerCpuFree(Read("/proc/zoneinfo"), static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE))),
        {}};
    for (const std::string& cgroup : cgroups)
        snapshot.stats.push_back(Read(cgroup + "/memory.stat"));
    return snapshot;
}

// Prints no line break, so the caller can begin the line before it and add more after it. Each
// name gives two pairs, as in " file_before=8192 file_after=4096".
void PrintFigures(const char* names[], std::size_t count, const std::string& before, const std::string& after,
                  char separator)
{
    for (std::size_t i = 0; i < count; ++i)
        std::printf(" %s_before=%llu %s_after=%llu", names[i],
                    static_cast<unsigned long long>(Figure(before, names[i], separator)), names[i],
                    static_cast<unsigned long long>(Figure(after, names[i], separator)));
}

int Measure(const std::string& tool, const std::vector<std::string>& cgroups)
{
    const Snapshot before = Take(cgroups);
    // With 200 MiB free and 300 MiB inactive, the tool is asked for 600 MiB.
    const std::uint64_t count =
        Figure(before.memInfo, "MemFree", ':') + Figure(before.memInfo, "Inactive", ':') + 100 * Tarnwell::kMebibyte;
    // Built before the fork: once the sampler thread runs, the child should not allocate memory
    // between fork and exec.
    const std::string argument = std::to_string(count);

    int output[2];
    int errors[2];
    // Close-on-exec keeps the pipe ends out of the tool; the copies dup2 makes do not carry the
    // flag, so its standard output and errors stay open.
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0)
        Die("pipe");
    std::atomic<bool> running = true;
    // Starts from a real reading, so the result means something even if the tool ends before the
    // first sample. Afterwards only the sampler writes it, so reading and then storing loses no
    // update.
    std::atomic<std::uint64_t> lowest = Available();
    std::thread sampler([&] {
        while (running) {
            lowest = std::min<std::uint64_t>(lowest, Available());
            // The time to read /proc/meminfo comes on top of the pause, and a dip shorter than one
            // round can go unseen.
            std::this_thread::sleep_for(kSampleInterval);
        }
    });
    const Clock::time_point start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(errors[1], STDERR_FILENO);
        ::execl(tool.c_str(), tool.c_str(), argument.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(output[1]);
    ::close(errors[1]);
    std::string line;
    std::string message;
    // Reading ends when no write end is left open, which is why the parent closed its own copies
    // first.
    HelperIo::ReadAll(output[0], line);
    HelperIo::ReadAll(errors[0], message);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Taken before the sampler is stopped, so its last pause is not counted. Starting the tool and
    // reading its output are.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    running = false;
    // The thread uses local variables of this function and must be joined before they go;
    // destroying a joinable std::thread would end the program. After this, lowest no longer
    // changes.
    sampler.join();
    const Snapshot after = Take(cgroups);

    const std::uint64_t total = Figure(before.memInfo, "MemTotal", ':');
    // exit is 127 when the tool could not be executed and -1 when a signal ended it. The line
    // stays open until the per-CPU figures below finish it.
    std::printf("run count=%s seconds=%.3f exit=%d lowest_available=%llu floor=%llu", argument.c_str(), seconds,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1, static_cast<unsigned long long>(lowest.load()),
                static_cast<unsigned long long>(Tarnwell::AvailableFloor(total)));
    const char* memInfoNames[] = {"MemFree", "MemAvailable", "Active(file)", "Inactive(file)", "Dirty"};
    PrintFigures(memInfoNames, std::size(memInfoNames), before.memInfo, after.memInfo, ':');
    std::printf(" per_cpu_free_before=%llu per_cpu_free_after=%llu\n",
                static_cast<unsigned long long>(before.perCpuFree), static_cast<unsigned long long>(after.perCpuFree));
    const char* statNames[] = {"file", "active_file", "inactive_file", "file_dirty", "file_writeback", "anon"};
    for (std::size_t i = 0; i < cgroups.size(); ++i) {
        // The name is what follows the last '/': "/sys/fs/cgroup/a/b" prints as "cgroup:b".
        // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
        std::printf("cgroup:%s path=%s", cgroups[i].substr(cgroups[i].rfind('/') + 1).c_str(), cgroups[i].c_str());
        PrintFigures(statNames, std::size(statNames), before.stats[i], after.stats[i], ' ');
        std::printf("\n");
    }
    // Adds a line break only when the tool's output lacks one, so "errors" begins a line of its
    // own. The temporary string lives until printf has returned.
    std::printf("line %s", line.empty() || line.back() != '\n' ? (line + "\n").c_str() : line.c_str());
    // Line breaks become blanks so that errors of several lines stay one report line.
    for (char& c : message)
        c = c == '\n' ? ' ' : c;
    std::printf("errors %s\n", message.c_str());
    // 0 says only that the measurement was made; how the tool fared is in the run line's exit.
    return 0;
}

void Join(const std::string& cgroup)
{
    // Membership survives exec, so moving this process also places the program it becomes.
    const std::string procs = cgroup + "/cgroup.procs";
    const int fd = ::open(procs.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || !HelperIo::WriteAll(fd, std::to_string(::getpid())))
        Die(procs);
    ::close(fd);
}

void Become(const std::string& user)
{
    const auto id = static_cast<uid_t>(std::strtoul(user.c_str(), nullptr, 10));
    // The user goes last: once root is given up, the process may no longer drop its groups or
    // change its group. The group takes the same number as the user.
    if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0)
        Die("becoming " + user);
}

}

int main(int argc, char** argv)
{
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.size() >= 2 && words[0] == "measure")
        return Measure(words[1], {words.begin() + 2, words.end()});
    std::size_t i = 0;
    // Takes two words at a time and acts on them at once, so a join after a become opens
    // cgroup.procs with that user's rights. Steps already taken are not undone when a later word
    // turns out wrong.
    for (; i + 1 < words.size() && words[i] != "--"; i += 2) {
        if (words[i] == "join")
            Join(words[i + 1]);
        else if (words[i] == "become")
            Become(words[i + 1]);
        else
            break;
    }
    // Needs "--" and at least one word after it. For "join /a become 1000 -- sh" the loop stops at
    // i = 4; words lacks the program's own name, so "sh" is argv[6], which is argv[i + 2].
    if (i + 1 >= words.size() || words[i] != "--") {
        std::fprintf(stderr,
                     "usage: guest_probe [join CGROUP | become UID]... -- PROGRAM ARGS...\n"
                     "       guest_probe measure TOOL [CGROUP]...\n");
        return 2;
    }
    ::execvp(argv[i + 2], argv + i + 2);
    // Reached only when execvp failed, since it does not return otherwise.
    Die(argv[i + 2]);
}
