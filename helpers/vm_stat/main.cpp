#include "MemInfo.h"
#include "common/FileDescriptorIo.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <variant>

namespace {

constexpr const char* kMemInfoPath = "/proc/meminfo";
constexpr const char* kVmStatPath = "/proc/vmstat";

int Fail(const std::string& message)
{
    HelperIo::WriteAll(STDERR_FILENO, "vm_stat: " + message + "\n");
    return 1;
}

}

int main(int argc, char**)
{
    if (argc != 1)
        return Fail("takes no arguments\nusage: vm_stat");

    std::string memInfoText;
    if (!HelperIo::ReadFile(kMemInfoPath, memInfoText))
        return Fail(std::string(kMemInfoPath) + ": " + std::strerror(errno));
    const auto memory = VmStat::ParseMemInfo(memInfoText);
    if (const auto* error = std::get_if<VmStat::ParseError>(&memory))
        return Fail(std::string(kMemInfoPath) + ": " + error->message);

    // The event counters are extras; a system that hides /proc/vmstat still
    // gets the division of memory, with the counters at 0.
    std::string vmStatText;
    if (!HelperIo::ReadFile(kVmStatPath, vmStatText))
        vmStatText.clear();
    const long kernelPageSize = ::sysconf(_SC_PAGESIZE);
    const VmStat::PagingCounts paging = VmStat::ParseVmStat(
        vmStatText, kernelPageSize > 0 ? static_cast<unsigned long long>(kernelPageSize) : VmStat::kReportPageSize);

    const std::string report = VmStat::FormatReport(std::get<VmStat::MemoryPages>(memory), paging);
    if (!HelperIo::WriteAll(STDOUT_FILENO, report))
        return Fail(std::string("standard output: ") + std::strerror(errno));
    return 0;
}
