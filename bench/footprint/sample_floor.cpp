// SPDX-License-Identifier: GPL-3.0-or-later
// sample_floor INTERPRETER [INTERVAL_MS]
// The floor of a program that starts one child per memory sample: every
// 2 s (or INTERVAL_MS) it starts the bundle's interpreter with the memory
// report's script on its standard input, reads all it writes and waits for
// it, and does nothing else.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char Script[] = "do shell script \"vm_stat\"";

bool SampleOnce(const char* interpreter)
{
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    char* const arguments[] = {const_cast<char*>(interpreter), const_cast<char*>("-l"),
                               const_cast<char*>("AppleScript"), nullptr};
    pid_t child = -1;
    const int failed = posix_spawn(&child, interpreter, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (failed == 0 && ::write(input[1], Script, sizeof Script - 1) < 0)
        std::perror("sample_floor: write");
    ::close(input[1]);
    char buffer[4096];
    while (::read(output[0], buffer, sizeof buffer) > 0) {}
    ::close(output[0]);
    int status = 0;
    return failed == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: sample_floor INTERPRETER [INTERVAL_MS]\n");
        return 2;
    }
    const long interval = argc > 2 ? std::atol(argv[2]) : 2000;
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        if (!SampleOnce(argv[1]))
            std::fprintf(stderr, "sample_floor: a sample failed\n");
        next.tv_nsec += (interval % 1000) * 1000000;
        next.tv_sec += interval / 1000 + next.tv_nsec / 1000000000;
        next.tv_nsec %= 1000000000;
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {}
    }
}
