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

// Runs `/bin/sh -c command` (a command that is one plain word found on the
// search path directly, as the shell would) with standard input on /dev/null, standard error
// shared with ours and firstOnPath put before the inherited search path.
// Standard output is read to its end before the shell is waited for.
std::variant<Outcome, SpawnError> Run(const std::string& command, const std::string& firstOnPath);

// The folder holding the running executable, found through /proc/self/exe
// so that a symbolic link or a relative start path does not matter.
std::optional<std::string> ExecutableFolder();

}
