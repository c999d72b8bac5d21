// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemReadings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads the kernel's memory figures from /proc and cgroup files and passes the text to parsers,
// whose results make up one observation. File contents all come in through one size-bounded
// reader; one wrapper turns its failures into messages, the other into empty text. Without meminfo
// and vmstat there is no observation, while pressure and cgroup figures may be missing.
constexpr const char* kMemInfoPath = "/proc/meminfo";
constexpr const char* kVmStatPath = "/proc/vmstat";
constexpr const char* kPressurePath = "/proc/pressure/memory";
// The kernel's figure files are a few KiB; anything much longer is not
// what the kernel wrote, and reading it whole could exhaust the memory the
// tool is there to protect. A machine's mount table can be long.
constexpr std::size_t kFigureFileBound = 64 * 1024;
constexpr std::size_t kTableFileBound = 4 * 1024 * 1024;

enum class Read {
    Done,
    Failed,
    TooLong
};

// On Failed, errno holds the cause; on TooLong it means nothing. Either way the string may hold
// part of the file, so callers must not use it.
Read ReadBounded(const char* path, std::size_t bound, std::string& into)
{
    int fd;
    do
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Read::Failed;
    into.clear();
    char buffer[8192];
    Read result = Read::Done;
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            result = Read::Failed;
            break;
        }
        if (count == 0)
            break;
        // Checked before appending, so the string never outgrows the bound: with 65536, eight full
        // buffers of 8192 still fit and one more byte gives TooLong.
        if (into.size() + static_cast<std::size_t>(count) > bound) {
            result = Read::TooLong;
            break;
        }
        into.append(buffer, static_cast<std::size_t>(count));
    }
    // close may overwrite errno, which ReadFigures still needs for its message.
    const int readError = errno;
    ::close(fd);
    errno = readError;
    return result;
}

std::optional<std::string> ReadFigures(const char* path, std::string& text)
{
    switch (ReadBounded(path, kFigureFileBound, text)) {
    case Read::Done:
        return std::nullopt;
    case Read::Failed:
        return std::string(path) + ": " + std::strerror(errno);
    case Read::TooLong:
        break;
    }
    return std::string(path) + ": longer than " + std::to_string(kFigureFileBound) + " bytes";
}

std::string MemoryStatPath(const std::string& limitPath)
{
    // Replaces the last path component: /a/b/limit becomes /a/b/memory.stat.
    return limitPath.substr(0, limitPath.rfind('/')) + "/memory.stat";
}

}

std::variant<Tarnwell::Observation, Tarnwell::ReadError>
Tarnwell::ReadObservation(const std::vector<LimitFiles>& limits)
{
    std::string text;
    if (std::optional<std::string> error = ReadFigures(kMemInfoPath, text))
        return ReadError{*error};
    auto memory = ParseMemInfo(text);
    if (const auto* error = std::get_if<ParseError>(&memory))
        return ReadError{std::string(kMemInfoPath) + ": " + error->message};

    // Without the swap and OOM counters the tool could not see itself doing
    // harm, so they are not optional.
    if (std::optional<std::string> error = ReadFigures(kVmStatPath, text))
        return ReadError{*error};
    auto counters = ParseVmStat(text);
    if (const auto* error = std::get_if<ParseError>(&counters))
        return ReadError{std::string(kVmStatPath) + ": " + error->message};
    Observation observation{std::get<MemInfo>(memory), std::get<VmCounters>(counters), std::nullopt,
                            ReadNearestCgroup(limits)};

    // An empty optional means the read succeeded. On failure the error is dropped and fullStall
    // stays unset.
    if (!ReadFigures(kPressurePath, text))
        observation.fullStall = ParseFullStall(text);
    return observation;
}

std::string Tarnwell::ReadOrEmpty(const std::string& path)
{
    std::string text;
    // Drops a partly read text, so that callers never parse a truncated file.
    if (ReadBounded(path.c_str(), kTableFileBound, text) != Read::Done)
        text.clear();
    return text;
}

std::optional<Tarnwell::CgroupFigures> Tarnwell::ReadNearestCgroup(const std::vector<LimitFiles>& limits)
{
    std::optional<CgroupFigures> nearest;
    for (const LimitFiles& files : limits) {
        const std::optional<std::uint64_t> limit = ParseCgroupLimit(ReadOrEmpty(files.limit));
        const std::optional<std::uint64_t> usage = ParseCgroupUsage(ReadOrEmpty(files.usage));
        if (!limit || !usage)
            continue;
        const std::uint64_t room = *limit > *usage ? *limit - *usage : 0;
        // Usage at or above the limit counts as no room, and a tie keeps the earlier cgroup. With
        // limit 100 and usage 90, then 50 and 45, the second wins with 5 left against 10.
        if (nearest && room >= (nearest->limit > nearest->usage ? nearest->limit - nearest->usage : 0))
            continue;
        // A cgroup that keeps no account of its cache gets no credit for it.
        const std::uint64_t reclaimable = ParseCgroupReclaimable(ReadOrEmpty(MemoryStatPath(files.limit))).value_or(0);
        nearest = CgroupFigures{*limit, *usage, reclaimable};
    }
    return nearest;
}
