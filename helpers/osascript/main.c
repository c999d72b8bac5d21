/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "AppleScript.h"
#include "LoginItem.h"
#include "ShellRunner.h"
#include "common/DescriptorIo.h"
#include "common/ErrorText.h"
#include "common/StarterVariable.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

// One line, as the platform's interpreter reports: a control character
// that a path brought into the message is shown as '?'. The message is
// released.
static int Fail(TextBuffer* message)
{
    for (size_t i = 0; i < message->length; ++i) {
        if ((unsigned char)message->data[i] < ' ' || message->data[i] == '\x7f')
            message->data[i] = '?';
    }
    TextBufferAppendChar(message, '\n');
    HelperWriteAll(STDERR_FILENO, message->data, message->length);
    TextBufferRelease(message);
    return 1;
}

// "osascript: what: reason".
static int FailWithError(const char* what, int error)
{
    TextBuffer message = TEXT_BUFFER_INIT;
    TextBufferAppendFormat(&message, "osascript: %s: ", what);
    ErrorTextAppend(&message, error);
    return Fail(&message);
}

// The message, released, as the failure of the statement at range.
static int ExecutionError(SourceRange range, TextBuffer* message)
{
    TextBuffer line = TEXT_BUFFER_INIT;
    TextBufferAppendFormat(&line, "%zu:%zu: execution error: ", range.begin, range.end);
    TextBufferAppend(&line, TextBufferText(message), message->length);
    TextBufferRelease(message);
    return Fail(&line);
}

// One write, so that a reader that takes what the first read brings gets
// the whole result. The result is released.
static int Print(TextBuffer* result)
{
    const bool written = HelperWriteAll(STDOUT_FILENO, TextBufferText(result), result->length);
    const int error = errno;
    TextBufferRelease(result);
    return written ? 0 : FailWithError("standard output", error);
}

static int RunDoShellScript(const AppleScriptStatement* statement)
{
    TextBuffer resources = TEXT_BUFFER_INIT;
    if (!ShellRunnerExecutableFolder(&resources))
        return FailWithError("cannot find its own folder", errno);

    ShellRunnerOutcome outcome;
    TextBuffer failure = TEXT_BUFFER_INIT;
    const bool ran = ShellRunnerRun(TextBufferText(&statement->command), resources.data, &outcome, &failure);
    TextBufferRelease(&resources);
    if (!ran) {
        TextBuffer message = TEXT_BUFFER_INIT;
        TextBufferAppendText(&message, "osascript: ");
        TextBufferAppend(&message, TextBufferText(&failure), failure.length);
        TextBufferRelease(&failure);
        return Fail(&message);
    }

    // The shell's own messages have already reached standard error, ahead
    // of this summary.
    TextBuffer text = TEXT_BUFFER_INIT;
    if (!outcome.exited || outcome.status != 0) {
        if (!outcome.exited)
            TextBufferAppendFormat(&text, "The command was killed by signal %d.", outcome.status);
        else
            TextBufferAppendFormat(&text, "The command exited with a non-zero status. (%d)", outcome.status);
        TextBufferRelease(&outcome.output);
        return ExecutionError(statement->range, &text);
    }
    AppleScriptShellResultText(TextBufferText(&outcome.output), outcome.output.length, &text);
    TextBufferRelease(&outcome.output);
    return Print(&text);
}

// Text as an AppleScript string literal, the way results are printed.
static void AppendQuoted(TextBuffer* into, const TextBuffer* text)
{
    TextBufferAppendChar(into, '"');
    for (size_t i = 0; i < text->length; ++i) {
        if (text->data[i] == '"' || text->data[i] == '\\')
            TextBufferAppendChar(into, '\\');
        TextBufferAppendChar(into, text->data[i]);
    }
    TextBufferAppendChar(into, '"');
}

// "<what>: <failure>.", the failure released.
static int LoginItemError(const AppleScriptStatement* statement, const char* what, TextBuffer* failure)
{
    TextBuffer message = TEXT_BUFFER_INIT;
    TextBufferAppendFormat(&message, "%s: ", what);
    TextBufferAppend(&message, TextBufferText(failure), failure->length);
    TextBufferAppendChar(&message, '.');
    TextBufferRelease(failure);
    return ExecutionError(statement->range, &message);
}

static int RunMakeLoginItem(const AppleScriptStatement* statement)
{
    TextBuffer name = TEXT_BUFFER_INIT;
    TextBuffer failure = TEXT_BUFFER_INIT;
    if (!LoginItemMake(TextBufferText(&statement->bundlePath), &name, &failure)) {
        TextBufferRelease(&name);
        return LoginItemError(statement, "The login item cannot be made", &failure);
    }
    TextBuffer result = TEXT_BUFFER_INIT;
    TextBufferAppendText(&result, "login item ");
    AppendQuoted(&result, &name);
    TextBufferAppendText(&result, " of application \"System Events\"\n");
    TextBufferRelease(&name);
    return Print(&result);
}

static int RunDeleteLoginItem(const AppleScriptStatement* statement)
{
    TextBuffer failure = TEXT_BUFFER_INIT;
    if (!LoginItemDelete(TextBufferText(&statement->name), &failure))
        return LoginItemError(statement, "The login item cannot be deleted", &failure);
    return 0;
}

static int Run(const AppleScriptStatement* statement)
{
    switch (statement->kind) {
    case AppleScriptMakeLoginItem:
        return RunMakeLoginItem(statement);
    case AppleScriptDeleteLoginItem:
        return RunDeleteLoginItem(statement);
    case AppleScriptDoShellScript:
        break;
    }
    return RunDoShellScript(statement);
}

static void EndOurGroup(int signal)
{
    (void)signal;
    kill(0, SIGKILL);
}

// Whoever started us, when it said so; the commands we run need not know.
static pid_t TakeStarter(void)
{
    const char* named = getenv(StarterVariable);
    const pid_t starter = named ? (pid_t)strtol(named, NULL, 10) : 0;
    unsetenv(StarterVariable);
    return starter;
}

// Started as the leader of a process group of its own, as the program
// starts it, the interpreter takes the commands it started along when it is
// told to end or whoever started it dies, so that none of them lives on.
// A starter that died before the signal was asked for is seen as a new
// parent.
static void TieOurGroupToUs(void)
{
    const pid_t starter = TakeStarter();
    if (getpgrp() != getpid())
        return;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = EndOurGroup;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, NULL);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (starter > 0 && getppid() != starter)
        EndOurGroup(SIGTERM);
}

int main(int argc, char** argv)
{
    TieOurGroupToUs();
    if (argc != 3 || strcmp(argv[1], "-l") != 0 || strcmp(argv[2], "AppleScript") != 0) {
        TextBuffer usage = TEXT_BUFFER_INIT;
        TextBufferAppendText(&usage, "usage: osascript -l AppleScript < script");
        return Fail(&usage);
    }

    TextBuffer script = TEXT_BUFFER_INIT;
    if (!HelperReadAll(STDIN_FILENO, &script))
        return FailWithError("standard input", errno);

    AppleScriptStatement statement;
    SyntaxError error;
    const bool parsed = AppleScriptParse(TextBufferText(&script), script.length, &statement, &error);
    TextBufferRelease(&script);
    if (!parsed) {
        TextBuffer description = TEXT_BUFFER_INIT;
        AppleScriptDescribeSyntaxError(&error, &description);
        AppleScriptReleaseSyntaxError(&error);
        return Fail(&description);
    }
    const int status = Run(&statement);
    AppleScriptReleaseStatement(&statement);
    return status;
}
