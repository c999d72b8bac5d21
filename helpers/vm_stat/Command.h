#pragma once

#include <string>

namespace VmStat {

// What the vm_stat command ends with: its report on standard output, or its
// one-line complaint on standard error with a non-zero status.
struct CommandResult {
    int status = 0;
    std::string output;
    std::string errors;
};

// The whole vm_stat command, run in the calling process on the system's
// figures as they are now. The program and the interpreter's own answer to
// "vm_stat" both come from here, so they print the same bytes.
CommandResult RunCommand();

}
