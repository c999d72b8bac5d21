#include "SystemReadings.h"
#include "common/FileDescriptorIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr const char* kMemInfoPath = "/proc/meminfo";
constexpr const char* kVmStatPath = "/proc/vmstat";
constexpr const char* kPressurePath = "/proc/pressure/memory";

std::string Unreadable(const char* path)
{
    return std::string(path) + ": " + std::strerror(errno);
}

}

std::variant<Tarnwell::Observation, Tarnwell::ReadError> Tarnwell::ReadObservation()
{
    std::string text;
    if (!HelperIo::ReadFile(kMemInfoPath, text))
        return ReadError{Unreadable(kMemInfoPath)};
    auto memory = ParseMemInfo(text);
    if (const auto* error = std::get_if<ParseError>(&memory))
        return ReadError{std::string(kMemInfoPath) + ": " + error->message};

    // Without the swap and OOM counters the tool could not see itself doing
    // harm, so they are not optional.
    text.clear();
    if (!HelperIo::ReadFile(kVmStatPath, text))
        return ReadError{Unreadable(kVmStatPath)};
    Observation observation{std::get<MemInfo>(memory), ParseVmStat(text), std::nullopt};

    text.clear();
    if (HelperIo::ReadFile(kPressurePath, text))
        observation.fullStall = ParseFullStall(text);
    return observation;
}

std::string Tarnwell::ReadOrEmpty(const std::string& path)
{
    std::string text;
    if (!HelperIo::ReadFile(path.c_str(), text))
        text.clear();
    return text;
}

std::optional<std::uint64_t> Tarnwell::ReadCgroupHeadroom(const std::vector<LimitFiles>& limits)
{
    std::optional<std::uint64_t> least;
    for (const LimitFiles& files : limits) {
        const std::optional<std::uint64_t> limit = ParseCgroupLimit(ReadOrEmpty(files.limit));
        const std::optional<std::uint64_t> usage = ParseCgroupUsage(ReadOrEmpty(files.usage));
        if (!limit || !usage)
            continue;
        const std::uint64_t headroom = CgroupHeadroom(*limit, *usage);
        least = least ? std::min(*least, headroom) : headroom;
    }
    return least;
}
