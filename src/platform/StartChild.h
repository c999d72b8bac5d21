// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <sys/types.h>

// A child running its program, and the descriptor that tells of its end.
struct StartedChild
{
    pid_t pid;
    int processFd;
};

// Starts program the way posix_spawn does, in our address space until the
// program replaces it, with only what a script run needs: the child leads a
// process group of its own, has channels as its standard input, output and
// error (-1 for /dev/null), keeps no other descriptor of ours, and starts
// with every signal at its default and none blocked. Nothing, with errno
// set, when the program could not be started.
std::optional<StartedChild> StartChild(const char* program, char* const arguments[], char* const environment[],
                                       const int (&channels)[3]);
