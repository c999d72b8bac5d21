/* SPDX-License-Identifier: GPL-3.0-or-later */
#include "ShellRunner.h"

#include "common/DescriptorIo.h"
#include "common/ErrorText.h"
#include "vm_stat/Command.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static const char Shell[] = "/bin/sh";
// What the shell would search with no PATH at all, kept after our folder
// so that ordinary commands are still found when we were started without one.
static const char FallbackPath[] = "/usr/bin:/bin:/usr/sbin:/sbin";

static const char* InheritedPath(void)
{
    const char* inherited = getenv("PATH");
    return inherited && *inherited ? inherited : FallbackPath;
}

// A ':' in the bundle's path would split it into other folders, relative
// ones or other users' among them, ahead of everything else.
static bool IsOnePathEntry(const char* folder)
{
    return folder[0] == '/' && !strchr(folder, ':');
}

// Our folder goes first so that a pipeline like "vm_stat | head" meets our
// vm_stat too, but only where it stays one absolute entry.
static void AppendSearchPath(TextBuffer* into, const char* resources)
{
    if (IsOnePathEntry(resources))
        TextBufferAppendFormat(into, "%s:", resources);
    TextBufferAppendText(into, InheritedPath());
}

// A command that is one plain word, like "vm_stat", means to the shell only
// "find this program on PATH and run it". Running it ourselves spares a
// shell start on every memory sample; anything else, and a word that is not
// found, still goes to the shell, which also words the errors.
static bool IsPlainWord(const char* command)
{
    if (!*command || *command == '-')
        return false;
    for (const char* c = command; *c; ++c) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')
                           || *c == '_' || *c == '-' || *c == '.' || *c == '/' || *c == '+';
        if (!plain)
            return false;
    }
    return true;
}

static bool IsRunnable(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, X_OK) == 0;
}

// Looks in each folder of searchPath, as the shell does, leaving the
// program found in candidate.
static bool FindOnPath(const char* command, const char* searchPath, TextBuffer* candidate)
{
    for (;;) {
        const size_t length = strcspn(searchPath, ":");
        TextBufferClear(candidate);
        if (length)
            TextBufferAppend(candidate, searchPath, length);
        else
            TextBufferAppendChar(candidate, '.');
        TextBufferAppendFormat(candidate, "/%s", command);
        if (IsRunnable(candidate->data))
            return true;
        if (!searchPath[length])
            return false;
        searchPath += length + 1;
    }
}

// The bundle's own helpers are run by their absolute path, whatever the
// search path holds. Appends the program to run to program.
static bool ProgramForPlainWord(const char* command, const char* resources, const char* searchPath,
                                TextBuffer* program)
{
    if (!IsPlainWord(command))
        return false;
    if (strchr(command, '/')) {
        if (!IsRunnable(command))
            return false;
        TextBufferAppendText(program, command);
        return true;
    }
    TextBufferAppendFormat(program, "%s/%s", resources, command);
    return IsRunnable(program->data) || FindOnPath(command, searchPath, program);
}

// The bundle's own vm_stat is linked into this program: answering it here
// spares a process start on every memory sample, and gives the very bytes
// the program would print.
static bool IsOwnVmStat(const char* command, const char* program, const char* resources)
{
    if (strcmp(command, "vm_stat") != 0)
        return false;
    const size_t folderLength = strlen(resources);
    return strncmp(program, resources, folderLength) == 0 && strcmp(program + folderLength, "/vm_stat") == 0;
}

static void RunOwnVmStat(ShellRunnerOutcome* outcome)
{
    VmStatCommandResult result = VmStatRunCommand();
    // Where the program's complaint would have gone: our standard error.
    HelperWriteAll(STDERR_FILENO, TextBufferText(&result.errors), result.errors.length);
    TextBufferRelease(&result.errors);
    outcome->output = result.output;
    outcome->exited = true;
    outcome->status = result.status;
}

static bool SpawnFailure(TextBuffer* failure, const char* what, int error)
{
    TextBufferAppendFormat(failure, "%s: ", what);
    ErrorTextAppend(failure, error);
    return false;
}

// Our environment with pathEntry ("PATH=...") in place of our own PATH: a
// list for the caller to free, of entries that stay where they are; NULL
// when there is no memory for it.
static char** EnvironmentWithPath(char* pathEntry)
{
    size_t count = 0;
    while (environ[count])
        ++count;
    char** environment = malloc((count + 2) * sizeof *environment);
    if (!environment)
        return NULL;
    size_t kept = 0;
    for (char** entry = environ; *entry; ++entry) {
        if (strncmp(*entry, "PATH=", 5) != 0)
            environment[kept++] = *entry;
    }
    environment[kept++] = pathEntry;
    environment[kept] = NULL;
    return environment;
}

// The file actions and attributes of one posix_spawn call.
typedef struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
} SpawnSetup;

static int SetUp(SpawnSetup* setup, int outputFd)
{
    // Standard output first: should the pipe have landed on descriptor 0,
    // opening /dev/null there must not come before the pipe is copied.
    int error = posix_spawn_file_actions_adddup2(&setup->actions, outputFd, STDOUT_FILENO);
    if (!error)
        error = posix_spawn_file_actions_addopen(&setup->actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (error)
        return error;
    // Whoever started us may ignore SIGPIPE; the shell's pipelines rely on it.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    error = posix_spawnattr_setsigdefault(&setup->attributes, &defaults);
    return error ? error : posix_spawnattr_setflags(&setup->attributes, POSIX_SPAWN_SETSIGDEF);
}

// Starts executable with argv and the environment with searchPath, its
// standard output on outputFd; 0 or the error that stopped it.
static int Spawn(pid_t* child, const char* executable, char* const argv[], const char* searchPath, int outputFd)
{
    TextBuffer pathEntry = TEXT_BUFFER_INIT;
    TextBufferAppendFormat(&pathEntry, "PATH=%s", searchPath);
    char** environment = EnvironmentWithPath(pathEntry.data);
    SpawnSetup setup;
    posix_spawn_file_actions_init(&setup.actions);
    posix_spawnattr_init(&setup.attributes);

    // Without room for the list, posix_spawn's own word for running short.
    int error = environment ? SetUp(&setup, outputFd) : ENOMEM;
    if (!error)
        error = posix_spawn(child, executable, &setup.actions, &setup.attributes, argv, environment);

    posix_spawnattr_destroy(&setup.attributes);
    posix_spawn_file_actions_destroy(&setup.actions);
    free(environment);
    TextBufferRelease(&pathEntry);
    return error;
}

static bool Collect(pid_t shell, int outputFd, ShellRunnerOutcome* outcome, TextBuffer* failure)
{
    outcome->output = (TextBuffer)TEXT_BUFFER_INIT;
    const bool outputRead = HelperReadAll(outputFd, &outcome->output);
    const int readError = errno;
    close(outputFd);

    int waitStatus = 0;
    pid_t waited;
    do
        waited = waitpid(shell, &waitStatus, 0);
    while (waited < 0 && errno == EINTR);
    if (waited < 0 || !outputRead) {
        TextBufferRelease(&outcome->output);
        return waited < 0 ? SpawnFailure(failure, "waiting for the shell", errno)
                          : SpawnFailure(failure, "reading the shell's output", readError);
    }
    outcome->exited = WIFEXITED(waitStatus);
    outcome->status = outcome->exited ? WEXITSTATUS(waitStatus) : WTERMSIG(waitStatus);
    return true;
}

// Runs executable, the program a plain word names or else the shell, with
// its standard output on a pipe read to its end.
static bool RunThroughPipe(const char* command, const char* executable, bool direct, const char* searchPath,
                           ShellRunnerOutcome* outcome, TextBuffer* failure)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return SpawnFailure(failure, "creating a pipe", errno);

    // posix_spawn takes the arguments as modifiable strings.
    TextBuffer text = TEXT_BUFFER_INIT;
    TextBufferAppendText(&text, command);
    char shellName[] = "sh";
    char option[] = "-c";
    char* shellArgv[] = {shellName, option, text.data, NULL};
    char* programArgv[] = {text.data, NULL};
    pid_t child = 0;
    const int error = Spawn(&child, executable, direct ? programArgv : shellArgv, searchPath, pipeFds[1]);
    TextBufferRelease(&text);
    close(pipeFds[1]);
    if (error) {
        close(pipeFds[0]);
        return SpawnFailure(failure, executable, error);
    }
    return Collect(child, pipeFds[0], outcome, failure);
}

bool ShellRunnerRun(const char* command, const char* resources, ShellRunnerOutcome* outcome, TextBuffer* failure)
{
    TextBuffer searchPath = TEXT_BUFFER_INIT;
    AppendSearchPath(&searchPath, resources);
    TextBuffer program = TEXT_BUFFER_INIT;
    const bool direct = ProgramForPlainWord(command, resources, searchPath.data, &program);
    bool ran = true;
    if (direct && IsOwnVmStat(command, program.data, resources))
        RunOwnVmStat(outcome);
    else
        ran = RunThroughPipe(command, direct ? program.data : Shell, direct, searchPath.data, outcome, failure);
    TextBufferRelease(&program);
    TextBufferRelease(&searchPath);
    return ran;
}

bool ShellRunnerExecutableFolder(TextBuffer* folder)
{
    size_t room = 256;
    char* path = NULL;
    ssize_t length;
    for (;;) {
        char* grown = realloc(path, room);
        if (!grown) {
            free(path);
            errno = ENOMEM;
            return false;
        }
        path = grown;
        length = readlink("/proc/self/exe", path, room);
        if (length < 0) {
            const int error = errno;
            free(path);
            errno = error;
            return false;
        }
        if ((size_t)length < room)
            break;
        room *= 2;
    }
    const char* slash = memrchr(path, '/', (size_t)length);
    if (slash)
        TextBufferAppend(folder, path, slash == path ? 1 : (size_t)(slash - path));
    free(path);
    return slash != NULL;
}
