// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StartChild.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child runs on a stack in the frame of the call that starts it, while
// that call's thread waits for the program to replace the child. The C
// library's posix_spawn maps a stack for every child instead, and unmapping
// it interrupts every other core this process ran on.
constexpr std::size_t ChildStackBytes = 16 * 1024;

struct ChildPlan
{
    const char* program;
    char* const* arguments;
    char* const* environment;
    const int* channels;
    // Why the child could not run the program, as it left it.
    int error;
};

[[noreturn]] void GiveUp(ChildPlan* plan)
{
    plan->error = errno;
    _exit(127);
}

// Kernels before 5.9 lack close_range.
void CloseAboveStandardChannels()
{
    if (::close_range(STDERR_FILENO + 1, ~0U, 0) == 0)
        return;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        limit.rlim_cur = 65536;
    for (rlim_t fd = STDERR_FILENO + 1; fd < limit.rlim_cur; ++fd)
        ::close(int(fd));
}

// Straight to the kernel: glibc's sigaction refuses the two signals it keeps
// for itself (32 and 33), and make leaves both ignored for every command it
// runs. An action of zero bytes is the default handler without flags or mask
// in every architecture's layout; the kernel reads only as many as its own,
// and its signal set has a bit for each of the signals 1 to NSIG - 1.
void ResetToDefault(int signalNumber)
{
    static constexpr unsigned char byDefault[64] = {};
    ::syscall(SYS_rt_sigaction, signalNumber, byDefault, nullptr, (NSIG - 1) / 8);
}

// The hexadecimal mask after a line's name in /proc/self/status, or every
// bit where the line is missing or garbled.
std::uint64_t MaskAfter(const char* text, const char* name)
{
    constexpr std::uint64_t All = ~std::uint64_t(0);
    const char* line = std::strstr(text, name);
    if (!line)
        return All;
    const char* digit = line + std::strlen(name);
    while (*digit == '\t' || *digit == ' ')
        ++digit;
    std::uint64_t mask = 0;
    int digits = 0;
    for (;; ++digit, ++digits) {
        const char c = *digit;
        const int value = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (value < 0)
            break;
        mask = mask << 4 | std::uint64_t(value);
    }
    return digits == 16 && *digit == '\n' ? mask : All;
}

// The signals of this process that are ignored or caught, one bit each from
// signal 1 up, as the kernel lists them in /proc/self/status; every bit where
// it cannot say. Most signals are at their default, and resetting every one
// took 64 system calls a start, some 45 us on the development machine;
// reading the list takes three and less than half as long.
std::uint64_t SignalsNotAtDefault()
{
    constexpr std::uint64_t All = ~std::uint64_t(0);
    char text[4096];
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return All;
    std::size_t length = 0;
    for (;;) {
        const ssize_t n = ::read(fd, text + length, sizeof text - 1 - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        length += std::size_t(n);
    }
    ::close(fd);
    text[length] = '\0';
    return MaskAfter(text, "\nSigIgn:") | MaskAfter(text, "\nSigCgt:");
}

// Runs in our memory with every signal blocked until the program replaces
// it: only calls that are safe between fork and exec.
int RunChild(void* argument)
{
    auto* plan = static_cast<ChildPlan*>(argument);
    // A handler of ours would run on our memory if its signal came before
    // the program does, and an ignored signal would stay ignored in it. The
    // kernel's list holds signals 1 to 64.
    const std::uint64_t notAtDefault = SignalsNotAtDefault();
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (signalNumber > 64 || (notAtDefault >> (signalNumber - 1) & 1) != 0)
            ResetToDefault(signalNumber);
    }
    if (::setpgid(0, 0) != 0)
        GiveUp(plan);
    for (int target = STDIN_FILENO; target <= STDERR_FILENO; ++target) {
        int fd = plan->channels[target];
        if (fd < 0 && (fd = ::open("/dev/null", target == STDIN_FILENO ? O_RDONLY : O_WRONLY)) < 0)
            GiveUp(plan);
        if (fd != target && ::dup2(fd, target) < 0)
            GiveUp(plan);
    }
    CloseAboveStandardChannels();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(plan->program, plan->arguments, plan->environment);
    GiveUp(plan);
}

}

std::optional<StartedChild> StartChild(const char* program, char* const arguments[], char* const environment[],
                                       const int (&channels)[3])
{
    ChildPlan plan{program, arguments, environment, channels, 0};
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    alignas(16) unsigned char stack[ChildStackBytes];
    int processFd = -1;
    const pid_t pid =
        ::clone(RunChild, stack + sizeof stack, CLONE_VM | CLONE_VFORK | CLONE_PIDFD | SIGCHLD, &plan, &processFd);
    const int cloneError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) {
        errno = cloneError;
        return std::nullopt;
    }
    if (plan.error != 0) {
        // The child has ended without running the program.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        ::close(processFd);
        errno = plan.error;
        return std::nullopt;
    }
    return StartedChild{pid, processFd};
}
