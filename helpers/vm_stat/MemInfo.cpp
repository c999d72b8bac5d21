/*
 * Turns the text of /proc/meminfo and /proc/vmstat into counts of report pages and lays them out
 * as a vm_stat report. ParseMemInfo gathers its figures in one pass over the fields, then checks
 * the required ones, and only then divides the memory, so a failure returns a reason and no
 * figures. ParseVmStat works on its own and has no failure result: a line it cannot read is
 * skipped. FormatReport takes the results of both.
 */
#include "MemInfo.h"
#include "common/TextFields.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace {

using VmStat::kReportPageSize;

constexpr unsigned long long kKibibyte = 1024;
constexpr std::string_view kBlanks = " \t";

// Accepts blanks, a decimal number, blanks and then exactly unit: with "kB", " 1234 kB" gives
// 1234, while "1234" or "1234 MB" gives nothing. An empty unit lets only blanks follow the number.
// A sign or a number too large for the type gives nothing too.
std::optional<unsigned long long> ReadNumber(std::string_view value, std::string_view unit)
{
    const std::size_t start = value.find_first_not_of(kBlanks);
    if (start == std::string_view::npos)
        return std::nullopt;
    value.remove_prefix(start);
    unsigned long long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end == value.data())
        return std::nullopt;
    value.remove_prefix(static_cast<std::size_t>(end - value.data()));
    const std::size_t suffix = value.find_first_not_of(kBlanks);
    // With nothing but blanks left, find_first_not_of returns npos, and remove_prefix must not go
    // past the end, so the whole rest is dropped instead.
    value.remove_prefix(suffix == std::string_view::npos ? value.size() : suffix);
    if (value != unit)
        return std::nullopt;
    return number;
}

unsigned long long KibibytesToPages(unsigned long long kibibytes)
{
    // Rounds down: with 4096-byte report pages the divisor is 4, so 10 kB gives 2 pages.
    return kibibytes / (kReportPageSize / kKibibyte);
}

unsigned long long SubtractOrZero(unsigned long long from, unsigned long long amount)
{
    return amount < from ? from - amount : 0;
}

// Keeps a missing line apart from an unreadable one, so that ParseMemInfo can name the right
// reason: seen without kibibytes means the line was there but ReadNumber refused it.
struct RequiredFigure {
    explicit RequiredFigure(std::string_view figureName) : name(figureName) {}
    std::string_view name;
    bool seen = false;
    std::optional<unsigned long long> kibibytes;
};

// Inactive is what freeing can give back: clean file pages, and anonymous
// pages only as far as swap has room to take them. The rest of the inactive
// list stays where it is and counts as active. A kernel that does not split
// its lists has only Inactive.
unsigned long long GivenBackKibibytes(unsigned long long inactive, std::optional<unsigned long long> inactiveFile,
                                      std::optional<unsigned long long> inactiveAnon, unsigned long long swapFree)
{
    if (!inactiveFile || !inactiveAnon)
        return inactive;
    // With 1000 inactive, 600 in file pages, 500 anonymous and 100 of free swap, this gives 600 +
    // 100 = 700. The outer min keeps the result within inactive, which the subtraction for
    // pages.active relies on.
    return std::min(inactive, *inactiveFile + std::min(*inactiveAnon, swapFree));
}

void AppendLine(std::string& report, const char* label, unsigned long long count)
{
    char line[80];
    // snprintf returns the untruncated length, so the line has to fit: a label of up to 30
    // characters, a space, at most 20 digits, the dot and the newline make 53.
    const int length = std::snprintf(line, sizeof line, "%-30s %16llu.\n", label, count);
    report.append(line, static_cast<std::size_t>(length));
}

}

std::variant<VmStat::MemoryPages, VmStat::ParseError> VmStat::ParseMemInfo(std::string_view text)
{
    RequiredFigure memTotal("MemTotal");
    RequiredFigure memFree("MemFree");
    RequiredFigure active("Active");
    RequiredFigure inactive("Inactive");
    RequiredFigure* const required[] = {&memTotal, &memFree, &active, &inactive};
    unsigned long long activeFile = 0;
    std::optional<unsigned long long> inactiveFile;
    std::optional<unsigned long long> inactiveAnon;
    unsigned long long swapFree = 0;
    unsigned long long anonymous = 0;

    HelperText::ForEachField(text, ':', [&](std::string_view name, std::string_view value) {
        for (RequiredFigure* figure : required) {
            // The first line of a name counts, even when its value is unreadable; a repeat is
            // ignored.
            if (name == figure->name && !figure->seen) {
                figure->seen = true;
                figure->kibibytes = ReadNumber(value, "kB");
            }
        }
        // The split inactive figures stay empty when absent, since GivenBackKibibytes must tell
        // absent from zero; the other optional figures fall back to 0.
        if (name == "Active(file)")
            activeFile = ReadNumber(value, "kB").value_or(0);
        else if (name == "Inactive(file)")
            inactiveFile = ReadNumber(value, "kB");
        else if (name == "Inactive(anon)")
            inactiveAnon = ReadNumber(value, "kB");
        else if (name == "SwapFree")
            swapFree = ReadNumber(value, "kB").value_or(0);
        else if (name == "AnonPages")
            anonymous = ReadNumber(value, "kB").value_or(0);
    });

    // Past this loop all four optionals hold a value, so they can be dereferenced below.
    for (const RequiredFigure* figure : required) {
        if (!figure->seen)
            return ParseError{"no " + std::string(figure->name) + " line"};
        if (!figure->kibibytes)
            return ParseError{"the " + std::string(figure->name) + " line does not hold a size in kB"};
    }

    MemoryPages pages;
    pages.free = KibibytesToPages(*memFree.kibibytes);
    const unsigned long long givenBack = GivenBackKibibytes(*inactive.kibibytes, inactiveFile, inactiveAnon, swapFree);
    pages.inactive = KibibytesToPages(givenBack);
    // What cannot be given back moves to active: 1000 active and 500 inactive pages with 300 given
    // back become 1200 and 300.
    pages.active = KibibytesToPages(*active.kibibytes) + KibibytesToPages(*inactive.kibibytes) - pages.inactive;
    // Whatever is on no page list (kernel memory, slab, page tables,
    // unevictable pages) counts as wired, so the four figures add up to the
    // total. A snapshot taken while pages move between lists can overshoot.
    pages.wiredDown = SubtractOrZero(
        KibibytesToPages(*memTotal.kibibytes), pages.free + pages.active + pages.inactive);
    pages.fileBacked = KibibytesToPages(activeFile + inactiveFile.value_or(0));
    pages.anonymous = KibibytesToPages(anonymous);
    return pages;
}

// Swap counters are scaled by the ratio of the page sizes: 10 swapins of 16384-byte kernel pages
// become 40 report pages of 4096 bytes.
VmStat::PagingCounts VmStat::ParseVmStat(std::string_view text, unsigned long long kernelPageSize)
{
    PagingCounts counts;
    HelperText::ForEachField(text, ' ', [&](std::string_view name, std::string_view number) {
        const std::optional<unsigned long long> value = ReadNumber(number, "");
        if (!value)
            return;
        // pgpgin and pgpgout count kibibytes, the swap counters kernel pages.
        if (name == "pgfault")
            counts.translationFaults = *value;
        else if (name == "pgpgin")
            counts.pageins = KibibytesToPages(*value);
        else if (name == "pgpgout")
            counts.pageouts = KibibytesToPages(*value);
        else if (name == "pswpin")
            counts.swapins = *value * kernelPageSize / kReportPageSize;
        else if (name == "pswpout")
            counts.swapouts = *value * kernelPageSize / kReportPageSize;
    });
    return counts;
}

std::string VmStat::FormatReport(const MemoryPages& memory, const PagingCounts& paging)
{
    // The page size is spelled out here, so this text must change together with kReportPageSize.
    std::string report = "Mach Virtual Memory Statistics: (page size of 4096 bytes)\n";
    // Linux has no speculative, throttled or purgeable lists, no
    // copy-on-write, zero-fill or reactivation counters and no compressor.
    AppendLine(report, "Pages free:", memory.free);
    AppendLine(report, "Pages active:", memory.active);
    AppendLine(report, "Pages inactive:", memory.inactive);
    AppendLine(report, "Pages speculative:", 0);
    AppendLine(report, "Pages throttled:", 0);
    AppendLine(report, "Pages wired down:", memory.wiredDown);
    AppendLine(report, "Pages purgeable:", 0);
    AppendLine(report, "\"Translation faults\":", paging.translationFaults);
    AppendLine(report, "Pages copy-on-write:", 0);
    AppendLine(report, "Pages zero filled:", 0);
    AppendLine(report, "Pages reactivated:", 0);
    AppendLine(report, "Pages purged:", 0);
    AppendLine(report, "File-backed pages:", memory.fileBacked);
    AppendLine(report, "Anonymous pages:", memory.anonymous);
    AppendLine(report, "Pages stored in compressor:", 0);
    AppendLine(report, "Pages occupied by compressor:", 0);
    AppendLine(report, "Decompressions:", 0);
    AppendLine(report, "Compressions:", 0);
    AppendLine(report, "Pageins:", paging.pageins);
    AppendLine(report, "Pageouts:", paging.pageouts);
    AppendLine(report, "Swapins:", paging.swapins);
    AppendLine(report, "Swapouts:", paging.swapouts);
    return report;
}
