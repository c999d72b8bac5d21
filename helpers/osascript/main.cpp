#include "ShellRunner.h"
#include "AppleScript.h"
#include "LoginItem.h"
#include "common/FileDescriptorIo.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <variant>

namespace {

// One line, as the platform's interpreter reports: a control character
// that a path brought into the message is shown as '?'.
int Fail(std::string message)
{
    for (char& c : message) {
        if (static_cast<unsigned char>(c) < ' ' || c == '\x7f')
            c = '?';
    }
    HelperIo::WriteAll(STDERR_FILENO, message + "\n");
    return 1;
}

std::string Position(const AppleScript::SourceRange& range)
{
    return std::to_string(range.begin) + ":" + std::to_string(range.end);
}

int ExecutionError(const AppleScript::SourceRange& range, const std::string& message)
{
    return Fail(Position(range) + ": execution error: " + message);
}

int Run(const AppleScript::DoShellScript& statement)
{
    const std::optional<std::string> resources = ShellRunner::ExecutableFolder();
    if (!resources)
        return Fail(std::string("osascript: cannot find its own folder: ") + std::strerror(errno));

    const auto run = ShellRunner::Run(statement.command, *resources);
    if (const auto* error = std::get_if<ShellRunner::SpawnError>(&run))
        return Fail("osascript: " + error->message);

    // The shell's own messages have already reached standard error, ahead
    // of this summary.
    const auto& outcome = std::get<ShellRunner::Outcome>(run);
    if (!outcome.exited)
        return ExecutionError(statement.range,
                              "The command was killed by signal " + std::to_string(outcome.status) + ".");
    if (outcome.status != 0)
        return ExecutionError(statement.range,
                              "The command exited with a non-zero status. (" + std::to_string(outcome.status) + ")");

    // One write, so that a reader that takes what the first read brings
    // gets the whole result.
    if (!HelperIo::WriteAll(STDOUT_FILENO, AppleScript::ShellResultText(outcome.output)))
        return Fail(std::string("osascript: standard output: ") + std::strerror(errno));
    return 0;
}

// Text as an AppleScript string literal, the way results are printed.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// The text of a buffer, which is released.
std::string TakeText(TextBuffer& buffer)
{
    std::string text(TextBufferText(&buffer), buffer.length);
    TextBufferRelease(&buffer);
    return text;
}

int Run(const AppleScript::MakeLoginItem& statement)
{
    TextBuffer madeName = TEXT_BUFFER_INIT;
    TextBuffer failure = TEXT_BUFFER_INIT;
    const bool made = LoginItemMake(statement.bundlePath.c_str(), &madeName, &failure);
    const std::string name = TakeText(madeName);
    const std::string reason = TakeText(failure);
    if (!made)
        return ExecutionError(statement.range, "The login item cannot be made: " + reason + ".");
    const std::string result = "login item " + Quoted(name) + " of application \"System Events\"\n";
    if (!HelperIo::WriteAll(STDOUT_FILENO, result))
        return Fail(std::string("osascript: standard output: ") + std::strerror(errno));
    return 0;
}

int Run(const AppleScript::DeleteLoginItem& statement)
{
    TextBuffer failure = TEXT_BUFFER_INIT;
    const bool deleted = LoginItemDelete(statement.name.c_str(), &failure);
    const std::string reason = TakeText(failure);
    if (!deleted)
        return ExecutionError(statement.range, "The login item cannot be deleted: " + reason + ".");
    return 0;
}

// Named the same in the program that starts us.
constexpr const char* kStarterVariable = "KESTROVA_INTERPRETER_STARTER";

void EndOurGroup(int)
{
    ::kill(0, SIGKILL);
}

// Whoever started us, when it said so; the commands we run need not know.
pid_t TakeStarter()
{
    const char* named = std::getenv(kStarterVariable);
    const pid_t starter = named ? static_cast<pid_t>(std::strtol(named, nullptr, 10)) : 0;
    ::unsetenv(kStarterVariable);
    return starter;
}

// Started as the leader of a process group of its own, as the program
// starts it, the interpreter takes the commands it started along when it is
// told to end or whoever started it dies, so that none of them lives on.
// A starter that died before the signal was asked for is seen as a new
// parent.
void TieOurGroupToUs()
{
    const pid_t starter = TakeStarter();
    if (::getpgrp() != ::getpid())
        return;
    struct sigaction action {};
    action.sa_handler = EndOurGroup;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (starter > 0 && ::getppid() != starter)
        EndOurGroup(SIGTERM);
}

}

int main(int argc, char** argv)
{
    TieOurGroupToUs();
    if (argc != 3 || std::strcmp(argv[1], "-l") != 0 || std::strcmp(argv[2], "AppleScript") != 0)
        return Fail("usage: osascript -l AppleScript < script");

    std::string script;
    if (!HelperIo::ReadAll(STDIN_FILENO, script))
        return Fail(std::string("osascript: standard input: ") + std::strerror(errno));

    const auto parsed = AppleScript::ParseScript(script);
    if (const auto* error = std::get_if<AppleScript::SyntaxError>(&parsed))
        return Fail(AppleScript::DescribeSyntaxError(*error));
    return std::visit([](const auto& statement) { return Run(statement); }, std::get<AppleScript::Statement>(parsed));
}
