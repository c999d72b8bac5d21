/*
 * Runs the command from reading to finished text: the memory figures are required and end it with
 * status 1 when they cannot be read or parsed, while the event counters are optional. Nothing is
 * printed here; the caller gets status, output and errors.
 */
#include "Command.h"
#include "MemInfo.h"
#include "common/FileDescriptorIo.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <variant>

namespace {

constexpr const char* kMemInfoPath = "/proc/meminfo";
constexpr const char* kVmStatPath = "/proc/vmstat";

VmStat::CommandResult Failure(const std::string& message)
{
    return {1, std::string(), "vm_stat: " + message + "\n"};
}

}

VmStat::CommandResult VmStat::RunCommand()
{
    std::string memInfoText;
    if (!HelperIo::ReadFile(kMemInfoPath, memInfoText))
        return Failure(std::string(kMemInfoPath) + ": " + std::strerror(errno));
    const auto memory = ParseMemInfo(memInfoText);
    if (const auto* error = std::get_if<ParseError>(&memory))
        return Failure(std::string(kMemInfoPath) + ": " + error->message);

    // The event counters are extras; a system that hides /proc/vmstat still
    // gets the division of memory, with the counters at 0.
    std::string vmStatText;
    // Clearing keeps text left by a failed read from being parsed as counters.
    if (!HelperIo::ReadFile(kVmStatPath, vmStatText))
        vmStatText.clear();
    // sysconf returns -1 on failure, which the unsigned cast would turn into a huge page size.
    const long kernelPageSize = ::sysconf(_SC_PAGESIZE);
    const PagingCounts paging = ParseVmStat(
        vmStatText, kernelPageSize > 0 ? static_cast<unsigned long long>(kernelPageSize) : kReportPageSize);

    return {0, FormatReport(std::get<MemoryPages>(memory), paging), std::string()};
}
