/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "MemInfo.h"

#include <limits.h>
#include <string.h>

enum { Kibibyte = 1024 };

// A stretch of the text being read, not NUL-terminated.
typedef struct TextSpan {
    const char* data;
    size_t length;
} TextSpan;

// A number read from a field; valid only when the field held nothing else.
typedef struct Reading {
    bool valid;
    unsigned long long number;
} Reading;

// Walks the "name<separator>value" lines of a text, as in /proc/meminfo
// ("Name:   1234 kB") and /proc/vmstat ("name 1234").
typedef struct FieldWalk {
    TextSpan rest;
    char separator;
} FieldWalk;

typedef struct RequiredFigure {
    const char* name;
    bool seen;
    Reading kibibytes;
} RequiredFigure;

static bool SpanIs(TextSpan span, const char* text)
{
    const size_t length = strlen(text);
    return span.length == length && memcmp(span.data, text, length) == 0;
}

static bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

static TextSpan SkipBlanks(TextSpan span)
{
    while (span.length > 0 && IsBlank(*span.data)) {
        ++span.data;
        --span.length;
    }
    return span;
}

// Lines without the separator are skipped; the last line needs no line feed.
static bool NextField(FieldWalk* walk, TextSpan* name, TextSpan* value)
{
    while (walk->rest.length > 0) {
        const char* line = walk->rest.data;
        const char* feed = memchr(line, '\n', walk->rest.length);
        const size_t lineLength = feed ? (size_t)(feed - line) : walk->rest.length;
        const size_t consumed = feed ? lineLength + 1 : lineLength;
        walk->rest.data += consumed;
        walk->rest.length -= consumed;
        const char* split = memchr(line, walk->separator, lineLength);
        if (split) {
            const size_t nameLength = (size_t)(split - line);
            *name = (TextSpan){line, nameLength};
            *value = (TextSpan){split + 1, lineLength - nameLength - 1};
            return true;
        }
    }
    return false;
}

// Blanks, decimal digits that fit, blanks, then exactly unit.
static Reading ReadNumber(TextSpan value, const char* unit)
{
    const Reading invalid = {false, 0};
    value = SkipBlanks(value);
    unsigned long long number = 0;
    size_t digits = 0;
    while (digits < value.length && value.data[digits] >= '0' && value.data[digits] <= '9') {
        const unsigned digit = (unsigned)(value.data[digits] - '0');
        if (number > (ULLONG_MAX - digit) / 10)
            return invalid;
        number = number * 10 + digit;
        ++digits;
    }
    if (digits == 0)
        return invalid;
    value.data += digits;
    value.length -= digits;
    if (!SpanIs(SkipBlanks(value), unit))
        return invalid;
    return (Reading){true, number};
}

static unsigned long long NumberOr(Reading reading, unsigned long long fallback)
{
    return reading.valid ? reading.number : fallback;
}

static unsigned long long KibibytesToPages(unsigned long long kibibytes)
{
    return kibibytes / (VmStatReportPageSize / Kibibyte);
}

static unsigned long long SubtractOrZero(unsigned long long from, unsigned long long amount)
{
    return amount < from ? from - amount : 0;
}

static unsigned long long Smaller(unsigned long long a, unsigned long long b)
{
    return a < b ? a : b;
}

// Inactive is what freeing can give back: clean file pages, and anonymous
// pages only as far as swap has room to take them. The rest of the inactive
// list stays where it is and counts as active. A kernel that does not split
// its lists has only Inactive.
static unsigned long long GivenBackKibibytes(unsigned long long inactive, Reading inactiveFile, Reading inactiveAnon,
                                             unsigned long long swapFree)
{
    if (!inactiveFile.valid || !inactiveAnon.valid)
        return inactive;
    return Smaller(inactive, inactiveFile.number + Smaller(inactiveAnon.number, swapFree));
}

static void AppendLine(TextBuffer* report, const char* label, unsigned long long count)
{
    TextBufferAppendFormat(report, "%-30s %16llu.\n", label, count);
}

bool VmStatParseMemInfo(const char* text, size_t length, MemoryPages* pages, TextBuffer* error)
{
    RequiredFigure memTotal = {"MemTotal", false, {false, 0}};
    RequiredFigure memFree = {"MemFree", false, {false, 0}};
    RequiredFigure active = {"Active", false, {false, 0}};
    RequiredFigure inactive = {"Inactive", false, {false, 0}};
    RequiredFigure* const required[] = {&memTotal, &memFree, &active, &inactive};
    const size_t requiredCount = sizeof required / sizeof required[0];
    unsigned long long activeFile = 0;
    Reading inactiveFile = {false, 0};
    Reading inactiveAnon = {false, 0};
    unsigned long long swapFree = 0;
    unsigned long long anonymous = 0;

    FieldWalk walk = {{text, length}, ':'};
    TextSpan name;
    TextSpan value;
    while (NextField(&walk, &name, &value)) {
        for (size_t i = 0; i < requiredCount; ++i) {
            if (SpanIs(name, required[i]->name) && !required[i]->seen) {
                required[i]->seen = true;
                required[i]->kibibytes = ReadNumber(value, "kB");
            }
        }
        if (SpanIs(name, "Active(file)"))
            activeFile = NumberOr(ReadNumber(value, "kB"), 0);
        else if (SpanIs(name, "Inactive(file)"))
            inactiveFile = ReadNumber(value, "kB");
        else if (SpanIs(name, "Inactive(anon)"))
            inactiveAnon = ReadNumber(value, "kB");
        else if (SpanIs(name, "SwapFree"))
            swapFree = NumberOr(ReadNumber(value, "kB"), 0);
        else if (SpanIs(name, "AnonPages"))
            anonymous = NumberOr(ReadNumber(value, "kB"), 0);
    }

    for (size_t i = 0; i < requiredCount; ++i) {
        if (!required[i]->seen) {
            TextBufferAppendFormat(error, "no %s line", required[i]->name);
            return false;
        }
        if (!required[i]->kibibytes.valid) {
            TextBufferAppendFormat(error, "the %s line does not hold a size in kB", required[i]->name);
            return false;
        }
    }

    MemoryPages divided;
    divided.free = KibibytesToPages(memFree.kibibytes.number);
    const unsigned long long givenBack =
        GivenBackKibibytes(inactive.kibibytes.number, inactiveFile, inactiveAnon, swapFree);
    divided.inactive = KibibytesToPages(givenBack);
    divided.active =
        KibibytesToPages(active.kibibytes.number) + KibibytesToPages(inactive.kibibytes.number) - divided.inactive;
    // Whatever is on no page list (kernel memory, slab, page tables,
    // unevictable pages) counts as wired, so the four figures add up to the
    // total. A snapshot taken while pages move between lists can overshoot.
    divided.wiredDown = SubtractOrZero(
        KibibytesToPages(memTotal.kibibytes.number), divided.free + divided.active + divided.inactive);
    divided.fileBacked = KibibytesToPages(activeFile + NumberOr(inactiveFile, 0));
    divided.anonymous = KibibytesToPages(anonymous);
    *pages = divided;
    return true;
}

PagingCounts VmStatParseVmStat(const char* text, size_t length, unsigned long long kernelPageSize)
{
    PagingCounts counts = {0, 0, 0, 0, 0};
    FieldWalk walk = {{text, length}, ' '};
    TextSpan name;
    TextSpan number;
    while (NextField(&walk, &name, &number)) {
        const Reading value = ReadNumber(number, "");
        if (!value.valid)
            continue;
        // pgpgin and pgpgout count kibibytes, the swap counters kernel pages.
        if (SpanIs(name, "pgfault"))
            counts.translationFaults = value.number;
        else if (SpanIs(name, "pgpgin"))
            counts.pageins = KibibytesToPages(value.number);
        else if (SpanIs(name, "pgpgout"))
            counts.pageouts = KibibytesToPages(value.number);
        else if (SpanIs(name, "pswpin"))
            counts.swapins = value.number * kernelPageSize / VmStatReportPageSize;
        else if (SpanIs(name, "pswpout"))
            counts.swapouts = value.number * kernelPageSize / VmStatReportPageSize;
    }
    return counts;
}

void VmStatFormatReport(const MemoryPages* memory, const PagingCounts* paging, TextBuffer* report)
{
    TextBufferAppendFormat(report, "Mach Virtual Memory Statistics: (page size of %d bytes)\n", VmStatReportPageSize);
    // Linux has no speculative, throttled or purgeable lists, no
    // copy-on-write, zero-fill or reactivation counters and no compressor.
    AppendLine(report, "Pages free:", memory->free);
    AppendLine(report, "Pages active:", memory->active);
    AppendLine(report, "Pages inactive:", memory->inactive);
    AppendLine(report, "Pages speculative:", 0);
    AppendLine(report, "Pages throttled:", 0);
    AppendLine(report, "Pages wired down:", memory->wiredDown);
    AppendLine(report, "Pages purgeable:", 0);
    AppendLine(report, "\"Translation faults\":", paging->translationFaults);
    AppendLine(report, "Pages copy-on-write:", 0);
    AppendLine(report, "Pages zero filled:", 0);
    AppendLine(report, "Pages reactivated:", 0);
    AppendLine(report, "Pages purged:", 0);
    AppendLine(report, "File-backed pages:", memory->fileBacked);
    AppendLine(report, "Anonymous pages:", memory->anonymous);
    AppendLine(report, "Pages stored in compressor:", 0);
    AppendLine(report, "Pages occupied by compressor:", 0);
    AppendLine(report, "Decompressions:", 0);
    AppendLine(report, "Compressions:", 0);
    AppendLine(report, "Pageins:", paging->pageins);
    AppendLine(report, "Pageouts:", paging->pageouts);
    AppendLine(report, "Swapins:", paging->swapins);
    AppendLine(report, "Swapouts:", paging->swapouts);
}
