#pragma once

#include <optional>
#include <string>
#include <variant>

namespace ShellRunner {

struct Outcome {
    std::string output;
    // The exit status when the shell exited, otherwise the signal that
    // killed it.
    bool exited = false;
    int status = 0;
};

struct SpawnError {
    std::string message;
};

// Runs `/bin/sh -c command` with standard input on /dev/null and standard
// error shared with ours. A command that is one plain word runs directly, as
// the shell would run it: from resources when that folder holds it, else
// from the search path; the bundle's own vm_stat in resources runs in this
// process, its complaint going to our standard error. resources goes before
// the inherited search path when it is one absolute entry there.
// Standard output is read to its end before the shell is waited for.
std::variant<Outcome, SpawnError> Run(const std::string& command, const std::string& resources);

// The folder holding the running executable, found through /proc/self/exe
// so that a symbolic link or a relative start path does not matter.
std::optional<std::string> ExecutableFolder();

}
