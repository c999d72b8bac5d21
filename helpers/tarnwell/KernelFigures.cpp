// SPDX-License-Identifier: GPL-3.0-or-later
#include "KernelFigures.h"
#include "Saturating.h"
#include "common/TextFields.h"

#include <charconv>

namespace {

using Tarnwell::MemInfo;

constexpr std::uint64_t kKibibyte = 1024;
// Newline is not among the blanks, so trimming works within a single line.
constexpr std::string_view kBlanks = " \t";

// Cuts blanks from both ends and returns a view into the caller's text, so the result lives only
// as long as that text. Text of nothing but blanks gives an empty view, which Number then turns
// down.
std::string_view Trimmed(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos)
        return {};
    const std::size_t end = text.find_last_not_of(kBlanks);
    return text.substr(start, end - start + 1);
}

// Accepts only text that is decimal digits from end to end. Empty text, a sign, a trailing unit or
// a value beyond 64 bits gives none, so callers can tell an unreadable figure from a real 0.
std::optional<std::uint64_t> Number(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops without an error at the first character that is no digit: for "12x" it
    // reads 12 and leaves end at the x. Comparing end with the end of the text is what rejects
    // that.
    if (error != std::errc() || end == text.data() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Fields with their values trimmed.
template <typename Visit> void ForEachField(std::string_view text, char separator, Visit visit)
{
    HelperText::ForEachField(text, separator,
                             [&](std::string_view name, std::string_view value) { visit(name, Trimmed(value)); });
}

// Turns "16384 kB" into 16777216: the unit is cut off, the blank before it trimmed, and the rest
// must be a plain number.
std::optional<std::uint64_t> KibibytesToBytes(std::string_view value)
{
    // The length is tested first because size() - 2 would wrap around on shorter text and make
    // substr throw.
    if (value.size() < 2 || value.substr(value.size() - 2) != "kB")
        return std::nullopt;
    const std::optional<std::uint64_t> kibibytes = Number(Trimmed(value.substr(0, value.size() - 2)));
    // Dividing the maximum keeps the test itself from overflowing, so the multiplication below
    // cannot wrap to a small, plausible size.
    if (!kibibytes || *kibibytes > UINT64_MAX / kKibibyte)
        return std::nullopt;
    return *kibibytes * kKibibyte;
}

// Ties a line's name to the member that takes its value, so that another figure needs only a row
// in the table below and no parsing code.
struct Figure
{
    std::string_view name;
    std::uint64_t MemInfo::*field;
    bool required;
};

// Names must match the text before the colon exactly, parentheses included. A figure that is not
// required stays 0 when its line is absent.
constexpr Figure kFigures[] = {
    {"MemTotal", &MemInfo::total, true},
    {"MemFree", &MemInfo::free, true},
    {"MemAvailable", &MemInfo::available, true},
    {"Active(file)", &MemInfo::activeFile, true},
    {"Inactive(file)", &MemInfo::inactiveFile, true},
    {"Dirty", &MemInfo::dirty, false},
    {"Writeback", &MemInfo::writeback, false},
    {"SwapFree", &MemInfo::swapFree, false},
};

}

// Reads everything first and judges afterwards: a missing required line is reported ahead of an
// unreadable one. An unreadable line fails the parse even for an optional figure, since a 0 in its
// place would pass for a reading.
std::variant<MemInfo, Tarnwell::ParseError> Tarnwell::ParseMemInfo(std::string_view text)
{
    MemInfo memory;
    bool seen[std::size(kFigures)] = {};
    std::optional<std::string_view> unreadable;
    ForEachField(text, ':', [&](std::string_view name, std::string_view value) {
        for (std::size_t i = 0; i < std::size(kFigures); ++i) {
            // The first line with a name counts and later ones are passed over.
            if (name != kFigures[i].name || seen[i])
                continue;
            // Marked before the value is read, so a malformed line is reported as unreadable and
            // not as missing.
            seen[i] = true;
            if (const std::optional<std::uint64_t> bytes = KibibytesToBytes(value))
                memory.*kFigures[i].field = *bytes;
            else if (!unreadable)
                unreadable = kFigures[i].name;
        }
    });
    for (std::size_t i = 0; i < std::size(kFigures); ++i) {
        if (kFigures[i].required && !seen[i])
            return ParseError{"no " + std::string(kFigures[i].name) + " line"};
    }
    if (unreadable)
        return ParseError{"the " + std::string(*unreadable) + " line does not hold a size in kB"};
    return memory;
}

// A counter whose value is no number is skipped and so ends up treated as absent, which fails the
// parse for the required ones.
std::variant<Tarnwell::VmCounters, Tarnwell::ParseError> Tarnwell::ParseVmStat(std::string_view text)
{
    VmCounters counters;
    std::optional<std::uint64_t> swapOuts;
    std::optional<std::uint64_t> oomKills;
    std::optional<std::uint64_t> fileRefaults;
    std::optional<std::uint64_t> allRefaults;
    ForEachField(text, ' ', [&](std::string_view name, std::string_view value) {
        const std::optional<std::uint64_t> count = Number(value);
        if (!count)
            return;
        // Swap-outs to a device and to the compressed cache both mean that
        // reclaim has turned to anonymous memory.
        if (name == "pswpout")
            swapOuts = count;
        else if (name == "zswpout")
            counters.swapOuts += *count;
        else if (name == "oom_kill")
            oomKills = count;
        else if (name == "workingset_refault_file")
            fileRefaults = count;
        else if (name == "workingset_refault")
            allRefaults = count;
    });
    if (!swapOuts)
        return ParseError{"no pswpout counter"};
    if (!oomKills)
        return ParseError{"no oom_kill counter"};
    // Kernels before 5.9 count refaults of both kinds in one counter.
    if (!fileRefaults && !allRefaults)
        return ParseError{"no workingset_refault counter"};
    // The compressed cache's count was added as its line came by, so the order of the lines does
    // not matter: pswpout 10 and zswpout 5 give 15.
    counters.swapOuts += *swapOuts;
    counters.oomKills = *oomKills;
    // The file-only counter wins when both are there, as the combined one also rises with
    // anonymous refaults.
    counters.fileRefaults = fileRefaults.value_or(allRefaults.value_or(0));
    return counters;
}

// For "full avg10=0.00 total=1234" the kind is "full" and the fields are the rest, which gives
// 1234. The "some" line is ignored.
std::optional<std::uint64_t> Tarnwell::ParseFullStall(std::string_view text)
{
    std::optional<std::uint64_t> total;
    ForEachField(text, ' ', [&](std::string_view kind, std::string_view fields) {
        if (kind != "full")
            return;
        const std::size_t start = fields.find("total=");
        if (start == std::string_view::npos)
            return;
        // Skips the six characters of "total=". The cut at the next blank keeps the whole rest
        // when the total comes last.
        std::string_view value = fields.substr(start + 6);
        value = value.substr(0, value.find_first_of(kBlanks));
        total = Number(value);
    });
    return total;
}

std::optional<std::uint64_t> Tarnwell::ParseCgroupReclaimable(std::string_view text)
{
    // v1 lists the cgroup's own pages under the plain names and its whole
    // subtree's under total_ ones; v2 has only the plain names, for the
    // subtree.
    std::optional<std::uint64_t> own[4];
    std::optional<std::uint64_t> subtree[4];
    constexpr std::string_view kNames[4] = {"active_file", "inactive_file", "file_dirty", "file_writeback"};
    constexpr std::string_view kTotalNames[4] = {"total_active_file", "total_inactive_file", "total_dirty",
                                                 "total_writeback"};
    ForEachField(text, ' ', [&](std::string_view name, std::string_view value) {
        for (std::size_t i = 0; i < 4; ++i) {
            if (name == kNames[i])
                own[i] = Number(value);
            else if (name == kTotalNames[i])
                subtree[i] = Number(value);
        }
    });
    // One total_ list is enough to settle on the subtree's figures. Both lists must then come from
    // the same set, so a cgroup's own pages are never mixed with its subtree's.
    const bool v1 = subtree[0] || subtree[1];
    const auto figure = [&](std::size_t i) { return v1 ? subtree[i] : own[i]; };
    if (!figure(0) || !figure(1))
        return std::nullopt;
    // Dirty and writeback pages cannot be dropped without writing, so they come off the lists: 300
    // active and 200 inactive less 40 dirty and 10 in writeback leave 450. Either of the two
    // counts as 0 when absent.
    return Less(Plus(*figure(0), *figure(1)), Plus(figure(2).value_or(0), figure(3).value_or(0)));
}

std::uint64_t Tarnwell::ReclaimableFileCache(const MemInfo& memory)
{
    return Less(Plus(memory.activeFile, memory.inactiveFile), Plus(memory.dirty, memory.writeback));
}

// Adds up the count lines of all CPUs and zones: counts of 100 and 156 with 4096-byte pages make 1
// MiB. An unreadable count adds nothing.
std::uint64_t Tarnwell::ParsePerCpuFree(std::string_view zoneInfo, std::uint64_t pageSize)
{
    std::uint64_t pages = 0;
    ForEachField(zoneInfo, ':', [&](std::string_view name, std::string_view value) {
        // The names are trimmed here because the lines are indented and ForEachField trims only
        // values.
        if (Trimmed(name) == "count")
            pages += Number(value).value_or(0);
    });
    return pages * pageSize;
}
