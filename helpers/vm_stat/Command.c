/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "Command.h"
#include "MemInfo.h"
#include "common/DescriptorIo.h"
#include "common/ErrorText.h"

#include <errno.h>
#include <unistd.h>

static const char MemInfoPath[] = "/proc/meminfo";
static const char VmStatPath[] = "/proc/vmstat";

enum { FailureStatus = 1 };

// False, with the reason appended, when there is no division of memory to
// report.
static bool ReadMemoryPages(MemoryPages* memory, TextBuffer* reason)
{
    TextBuffer text = TEXT_BUFFER_INIT;
    bool divided = false;
    if (HelperReadFile(MemInfoPath, &text))
        divided = VmStatParseMemInfo(TextBufferText(&text), text.length, memory, reason);
    else
        ErrorTextAppend(reason, errno);
    TextBufferRelease(&text);
    return divided;
}

// The event counters are extras; a system that hides /proc/vmstat still
// gets the division of memory, with the counters at 0.
static PagingCounts ReadPagingCounts(void)
{
    TextBuffer text = TEXT_BUFFER_INIT;
    if (!HelperReadFile(VmStatPath, &text))
        TextBufferClear(&text);
    const long kernelPageSize = sysconf(_SC_PAGESIZE);
    const PagingCounts counts = VmStatParseVmStat(TextBufferText(&text), text.length,
        kernelPageSize > 0 ? (unsigned long long)kernelPageSize : VmStatReportPageSize);
    TextBufferRelease(&text);
    return counts;
}

VmStatCommandResult VmStatRunCommand(void)
{
    VmStatCommandResult result = {0, TEXT_BUFFER_INIT, TEXT_BUFFER_INIT};
    MemoryPages memory;
    TextBuffer reason = TEXT_BUFFER_INIT;
    if (ReadMemoryPages(&memory, &reason)) {
        const PagingCounts paging = ReadPagingCounts();
        VmStatFormatReport(&memory, &paging, &result.output);
    } else {
        result.status = FailureStatus;
        TextBufferAppendFormat(&result.errors, "vm_stat: %s: %s\n", MemInfoPath, TextBufferText(&reason));
    }
    TextBufferRelease(&reason);
    return result;
}
