// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KESTROVA_HELPERS_VM_STAT_MEM_INFO_H
#define KESTROVA_HELPERS_VM_STAT_MEM_INFO_H

#include "common/TextBuffer.h"

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// The report always counts in pages of this size, whatever the kernel uses,
// because readers of the report turn page counts into bytes with it.
enum { VmStatReportPageSize = 4096 };

// Page lists taken from /proc/meminfo, in report pages.
typedef struct MemoryPages {
    unsigned long long free;
    unsigned long long active;
    unsigned long long inactive;
    unsigned long long wiredDown;
    unsigned long long fileBacked;
    unsigned long long anonymous;
} MemoryPages;

// Event counters taken from /proc/vmstat; the paging ones in report pages.
typedef struct PagingCounts {
    unsigned long long translationFaults;
    unsigned long long pageins;
    unsigned long long pageouts;
    unsigned long long swapins;
    unsigned long long swapouts;
} PagingCounts;

// Inactive is what freeing can give back: the inactive file pages, and the
// inactive anonymous pages as far as SwapFree has room for them; the rest of
// the inactive list counts as active, so the lists still add up to the
// total. Fails when MemTotal, MemFree, Active or Inactive is missing or
// unreadable: without all four there is no honest division of memory to
// report. On failure pages is left alone and the reason is appended to
// error. text need not end in a NUL and may hold any bytes.
bool VmStatParseMemInfo(const char* text, size_t length, MemoryPages* pages, TextBuffer* error);

// Counters that are missing stay 0. kernelPageSize is the unit of the swap
// counters.
PagingCounts VmStatParseVmStat(const char* text, size_t length, unsigned long long kernelPageSize);

// Appends the whole report to report.
void VmStatFormatReport(const MemoryPages* memory, const PagingCounts* paging, TextBuffer* report);

#ifdef __cplusplus
}
#endif

#endif
