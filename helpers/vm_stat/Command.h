// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KESTROVA_HELPERS_VM_STAT_COMMAND_H
#define KESTROVA_HELPERS_VM_STAT_COMMAND_H

#include "common/TextBuffer.h"

#ifdef __cplusplus
extern "C" {
#endif

// What the vm_stat command ends with: its report on standard output, or its
// one-line complaint on standard error with a non-zero status.
typedef struct VmStatCommandResult {
    int status;
    TextBuffer output;
    TextBuffer errors;
} VmStatCommandResult;

// The whole vm_stat command, run in the calling process on the system's
// figures as they are now. The program and the interpreter's own answer to
// "vm_stat" both come from here, so they print the same bytes. The caller
// releases output and errors.
VmStatCommandResult VmStatRunCommand(void);

#ifdef __cplusplus
}
#endif

#endif
