#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace VmStat {

// The report always counts in pages of this size, whatever the kernel uses,
// because readers of the report turn page counts into bytes with it.
constexpr unsigned long long kReportPageSize = 4096;

// Page lists taken from /proc/meminfo, in report pages.
struct MemoryPages {
    unsigned long long free = 0;
    unsigned long long active = 0;
    unsigned long long inactive = 0;
    unsigned long long wiredDown = 0;
    unsigned long long fileBacked = 0;
    unsigned long long anonymous = 0;
};

// Event counters taken from /proc/vmstat; the paging ones in report pages.
struct PagingCounts {
    unsigned long long translationFaults = 0;
    unsigned long long pageins = 0;
    unsigned long long pageouts = 0;
    unsigned long long swapins = 0;
    unsigned long long swapouts = 0;
};

struct ParseError {
    std::string message;
};

// Inactive is what freeing can give back: the inactive file pages, and the
// inactive anonymous pages as far as SwapFree has room for them; the rest of
// the inactive list counts as active, so the lists still add up to the
// total. Fails when MemTotal, MemFree, Active or Inactive is missing or
// unreadable: without all four there is no honest division of memory to
// report.
std::variant<MemoryPages, ParseError> ParseMemInfo(std::string_view text);

// Counters that are missing stay 0. kernelPageSize is the unit of the swap
// counters.
PagingCounts ParseVmStat(std::string_view text, unsigned long long kernelPageSize);

std::string FormatReport(const MemoryPages& memory, const PagingCounts& paging);

}
