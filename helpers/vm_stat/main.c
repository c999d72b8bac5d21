/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "Command.h"
#include "common/DescriptorIo.h"
#include "common/ErrorText.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

enum { FailureStatus = 1 };

static void Complain(const char* text)
{
    HelperWriteAll(STDERR_FILENO, text, strlen(text));
}

int main(int argc, char** argv)
{
    (void)argv;
    /* argc counts the program's own name, so "vm_stat 1" arrives as 2 and stops before anything is
       gathered. */
    if (argc != 1) {
        Complain("vm_stat: takes no arguments\nusage: vm_stat\n");
        return FailureStatus;
    }

    VmStatCommandResult result = VmStatRunCommand();
    /* Errors go out whatever the status is; a failed write here is ignored, as there is nowhere
       left to report it. */
    HelperWriteAll(STDERR_FILENO, result.errors.data, result.errors.length);
    int status = result.status;
    if (!HelperWriteAll(STDOUT_FILENO, result.output.data, result.output.length)) {
        TextBuffer complaint = TEXT_BUFFER_INIT;
        TextBufferAppendText(&complaint, "vm_stat: standard output: ");
        ErrorTextAppend(&complaint, errno);
        TextBufferAppendChar(&complaint, '\n');
        HelperWriteAll(STDERR_FILENO, complaint.data, complaint.length);
        TextBufferRelease(&complaint);
        /* Overrides even a status of 0 from the command, so a caller never takes a lost or cut-off
           report for success. */
        status = FailureStatus;
    }
    TextBufferRelease(&result.output);
    TextBufferRelease(&result.errors);
    return status;
}
