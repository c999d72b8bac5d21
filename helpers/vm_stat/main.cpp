/*
 * Runs the vm_stat command without arguments, passing on its errors, its output and its exit
 * status; arguments or a failed write to standard output give status 1 instead.
 */
#include "Command.h"
#include "common/FileDescriptorIo.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char**)
{
    if (argc != 1) {
        HelperIo::WriteAll(STDERR_FILENO, "vm_stat: takes no arguments\nusage: vm_stat\n");
        return 1;
    }

    const VmStat::CommandResult result = VmStat::RunCommand();
    HelperIo::WriteAll(STDERR_FILENO, result.errors);
    if (!HelperIo::WriteAll(STDOUT_FILENO, result.output)) {
        HelperIo::WriteAll(STDERR_FILENO, std::string("vm_stat: standard output: ") + std::strerror(errno) + "\n");
        return 1;
    }
    return result.status;
}
