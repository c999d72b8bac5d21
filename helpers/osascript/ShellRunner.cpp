#include "ShellRunner.h"

#include "common/DescriptorIo.h"
#include "common/FileDescriptorIo.h"
#include "common/SpawnSetup.h"
#include "vm_stat/Command.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kShell = "/bin/sh";
// What the shell would search with no PATH at all, kept after our folder
// so that ordinary commands are still found when we were started without one.
constexpr const char* kFallbackPath = "/usr/bin:/bin:/usr/sbin:/sbin";

std::string InheritedPath()
{
    const char* inherited = std::getenv("PATH");
    return inherited && *inherited ? inherited : kFallbackPath;
}

// A ':' in the bundle's path would split it into other folders, relative
// ones or other users' among them, ahead of everything else.
bool IsOnePathEntry(const std::string& folder)
{
    return !folder.empty() && folder.front() == '/' && folder.find(':') == std::string::npos;
}

// Our folder goes first so that a pipeline like "vm_stat | head" meets our
// vm_stat too, but only where it stays one absolute entry.
std::string SearchPath(const std::string& resources)
{
    return IsOnePathEntry(resources) ? resources + ":" + InheritedPath() : InheritedPath();
}

std::vector<std::string> EnvironmentWithPath(const std::string& searchPath)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "PATH=", 5) != 0)
            environment.emplace_back(*entry);
    }
    environment.push_back("PATH=" + searchPath);
    return environment;
}

// A command that is one plain word, like "vm_stat", means to the shell only
// "find this program on PATH and run it". Running it ourselves spares a
// shell start on every memory sample; anything else, and a word that is not
// found, still goes to the shell, which also words the errors.
bool IsPlainWord(const std::string& command)
{
    if (command.empty() || command.front() == '-')
        return false;
    for (const char c : command) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == '.' || c == '/' || c == '+';
        if (!plain)
            return false;
    }
    return true;
}

bool IsRunnable(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindOnPath(const std::string& command, const std::string& searchPath)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = searchPath.find(':', start);
        const std::string folder = searchPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + command;
        if (IsRunnable(candidate))
            return candidate;
        if (end == std::string::npos)
            return std::nullopt;
        start = end + 1;
    }
}

// The bundle's own helpers are run by their absolute path, whatever the
// search path holds.
std::optional<std::string> ProgramForPlainWord(const std::string& command, const std::string& resources,
                                               const std::string& searchPath)
{
    if (!IsPlainWord(command))
        return std::nullopt;
    if (command.find('/') != std::string::npos)
        return IsRunnable(command) ? std::optional<std::string>(command) : std::nullopt;
    const std::string own = resources + "/" + command;
    if (IsRunnable(own))
        return own;
    return FindOnPath(command, searchPath);
}

// The bundle's own vm_stat is linked into this program: answering it here
// spares a process start on every memory sample, and gives the very bytes
// the program would print.
bool IsOwnVmStat(const std::string& command, const std::optional<std::string>& program, const std::string& resources)
{
    return command == "vm_stat" && program && *program == resources + "/vm_stat";
}

ShellRunner::Outcome RunOwnVmStat()
{
    VmStatCommandResult result = VmStatRunCommand();
    // Where the program's complaint would have gone: our standard error.
    HelperWriteAll(STDERR_FILENO, result.errors.data, result.errors.length);
    ShellRunner::Outcome outcome;
    outcome.output.assign(TextBufferText(&result.output), result.output.length);
    outcome.exited = true;
    outcome.status = result.status;
    TextBufferRelease(&result.output);
    TextBufferRelease(&result.errors);
    return outcome;
}

std::string SpawnFailure(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

int SetUp(SpawnSetup& setup, int outputFd)
{
    // Standard output first: should the pipe have landed on descriptor 0,
    // opening /dev/null there must not come before the pipe is copied.
    if (int error = posix_spawn_file_actions_adddup2(&setup.actions, outputFd, STDOUT_FILENO))
        return error;
    if (int error = posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0))
        return error;
    // Whoever started us may ignore SIGPIPE; the shell's pipelines rely on it.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    if (int error = posix_spawnattr_setsigdefault(&setup.attributes, &defaults))
        return error;
    return posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF);
}

std::variant<ShellRunner::Outcome, ShellRunner::SpawnError> Collect(pid_t shell, int outputFd)
{
    ShellRunner::Outcome outcome;
    const bool outputRead = HelperIo::ReadAll(outputFd, outcome.output);
    const int readError = errno;
    ::close(outputFd);

    int waitStatus = 0;
    pid_t waited;
    do
        waited = ::waitpid(shell, &waitStatus, 0);
    while (waited < 0 && errno == EINTR);
    if (waited < 0)
        return ShellRunner::SpawnError{SpawnFailure("waiting for the shell", errno)};
    if (!outputRead)
        return ShellRunner::SpawnError{SpawnFailure("reading the shell's output", readError)};

    outcome.exited = WIFEXITED(waitStatus);
    outcome.status = outcome.exited ? WEXITSTATUS(waitStatus) : WTERMSIG(waitStatus);
    return outcome;
}

}

std::variant<ShellRunner::Outcome, ShellRunner::SpawnError> ShellRunner::Run(const std::string& command,
                                                                             const std::string& resources)
{
    const std::string searchPath = SearchPath(resources);
    const std::optional<std::string> program = ProgramForPlainWord(command, resources, searchPath);
    if (IsOwnVmStat(command, program, resources))
        return RunOwnVmStat();

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return SpawnError{SpawnFailure("creating a pipe", errno)};

    SpawnSetup setup;
    int error = SetUp(setup, pipeFds[1]);

    std::vector<std::string> environment = EnvironmentWithPath(searchPath);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::string shellName = "sh";
    std::string option = "-c";
    std::string text = command;
    char* shellArgv[] = {shellName.data(), option.data(), text.data(), nullptr};
    char* programArgv[] = {text.data(), nullptr};
    const char* executable = program ? program->c_str() : kShell;

    pid_t shell = 0;
    if (error == 0)
        error = posix_spawn(&shell, executable, &setup.actions, &setup.attributes, program ? programArgv : shellArgv,
                            envp.data());
    ::close(pipeFds[1]);
    if (error != 0) {
        ::close(pipeFds[0]);
        return SpawnError{SpawnFailure(executable, error)};
    }
    return Collect(shell, pipeFds[0]);
}

std::optional<std::string> ShellRunner::ExecutableFolder()
{
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
