// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KESTROVA_HELPERS_SHELL_RUNNER_H
#define KESTROVA_HELPERS_SHELL_RUNNER_H

#include "common/TextBuffer.h"

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ShellRunnerOutcome {
    TextBuffer output;
    // The exit status when the shell exited, otherwise the signal that
    // killed it.
    bool exited;
    int status;
} ShellRunnerOutcome;

// Runs `/bin/sh -c command` with standard input on /dev/null and standard
// error shared with ours. A command that is one plain word runs directly, as
// the shell would run it: from resources when that folder holds it, else
// from the search path; the bundle's own vm_stat in resources runs in this
// process, its complaint going to our standard error. resources goes before
// the inherited search path when it is one absolute entry there.
// Standard output is read to its end before the shell is waited for.
// True with outcome filled in, its output for the caller to release; false
// with what could not be done, and why, appended to failure.
bool ShellRunnerRun(const char* command, const char* resources, ShellRunnerOutcome* outcome, TextBuffer* failure);

// Appends the folder holding the running executable, found through
// /proc/self/exe so that a symbolic link or a relative start path does not
// matter; false with errno set when it cannot be read.
bool ShellRunnerExecutableFolder(TextBuffer* folder);

#ifdef __cplusplus
}
#endif

#endif
