// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ScriptProcess.h"

#include "common/StarterVariable.h"
#include "platform/StartChild.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// How long a killed run is waited for before the event loop takes over.
constexpr int KillWaitMilliseconds = 100;
// A pause this long after output ends what the first output is.
constexpr int BurstGapMilliseconds = 100;
// Of a run read to its end, the last lines are what is wanted.
constexpr qsizetype TailBytes = 16384;

void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A descriptor of ours that landed on 0, 1 or 2 (we were started with one
// closed) would be overwritten by the run's standard channels before use.
int AboveStandardChannels(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

// An input of at most PIPE_BUF bytes goes whole into a fresh pipe at once,
// which no write can block on; its write end is closed before the run
// starts. A file in memory costs a sample more than the rest of the start:
// its own inode, and a page cleared and charged for a few bytes.
int InputPipe(const QByteArray& input)
{
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    ssize_t written;
    do
        written = ::write(fds[1], input.constData(), size_t(input.size()));
    while (written < 0 && errno == EINTR);
    ::close(fds[1]);
    if (written != input.size()) {
        ::close(fds[0]);
        return -1;
    }
    return AboveStandardChannels(fds[0]);
}

// Standard input that needs no feeding while the run starts, so that a run
// that never reads it blocks no one: a pipe holding all of it, or for a
// longer input a file in memory.
int InputFile(const QByteArray& input)
{
    if (input.size() <= PIPE_BUF)
        return InputPipe(input);
    int fd = AboveStandardChannels(::memfd_create("script", MFD_CLOEXEC));
    if (fd < 0)
        return -1;
    qsizetype written = 0;
    while (written < input.size()) {
        const ssize_t n = ::write(fd, input.constData() + written, size_t(input.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        written += n;
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Where the channel nobody reads goes. Opened once: a run starts with
// every sample, and the child's own open of the device cost more than the
// rest of its set-up.
int NullDevice()
{
    static const int fd = AboveStandardChannels(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    return fd;
}

// The entries are pointed at, not copied: the C library never frees an
// entry it once handed out, so each outlives the start.
std::vector<char*> EnvironmentWithStarter()
{
    static const std::string prefix = std::string(StarterVariable) + '=';
    static const std::string ours = prefix + std::to_string(::getpid());
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0)
            environment.push_back(*entry);
    }
    environment.push_back(const_cast<char*>(ours.c_str()));
    environment.push_back(nullptr);
    return environment;
}

int MillisecondsLeft(QDeadlineTimer deadline)
{
    const qint64 left = deadline.remainingTime();
    return left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX));
}

}

ScriptProcess::ScriptProcess(QObject* parent)
    : QObject(parent)
{}

ScriptProcess::~ScriptProcess()
{
    CloseOutput();
    if (pid > 0 && !Reap()) {
        KillGroup();
        AwaitEnd(KillWaitMilliseconds);
    }
    CloseIfOpen(processFd);
}

bool ScriptProcess::Start(const QString& program, const QStringList& arguments, const QByteArray& input, Channel read)
{
    int inputFd = InputFile(input);
    int pipeFds[2] = {-1, -1};
    if (inputFd < 0 || (read != Channel::None && ::pipe2(pipeFds, O_CLOEXEC) != 0)) {
        CloseIfOpen(inputFd);
        return false;
    }
    pipeFds[0] = AboveStandardChannels(pipeFds[0]);
    pipeFds[1] = AboveStandardChannels(pipeFds[1]);

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> argumentBytes{path};
    for (const QString& argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp = EnvironmentWithStarter();

    const int channels[3] = {inputFd, read == Channel::StandardOutput ? pipeFds[1] : NullDevice(),
                             read == Channel::StandardError ? pipeFds[1] : NullDevice()};
    const std::optional<StartedChild> child = (read == Channel::None || (pipeFds[0] >= 0 && pipeFds[1] >= 0))
        ? StartChild(path.constData(), argv.data(), envp.data(), channels)
        : std::nullopt;
    CloseIfOpen(inputFd);
    CloseIfOpen(pipeFds[1]);
    if (!child) {
        CloseIfOpen(pipeFds[0]);
        return false;
    }
    pid = child->pid;
    processFd = child->processFd;
    outputFd = pipeFds[0];
    // A fresh pipe has no other flag to keep.
    if (outputFd >= 0)
        ::fcntl(outputFd, F_SETFL, O_NONBLOCK);
    return true;
}

bool ScriptProcess::IsRunning()
{
    return pid > 0 && !Reap();
}

std::optional<QByteArray> ScriptProcess::ReadFirstOutput(QDeadlineTimer deadline, qsizetype limit)
{
    bool gotSome = false;
    while (outputFd >= 0) {
        // A writer that never pauses would otherwise keep this loop, and the
        // thread that waits in it, for as long as it likes.
        if (deadline.hasExpired())
            return std::nullopt;
        pollfd watched[] = {{outputFd, POLLIN, 0}, {bReaped ? -1 : processFd, POLLIN, 0}};
        const int left = MillisecondsLeft(deadline);
        const bool awaitingPause = gotSome && (left < 0 || left >= BurstGapMilliseconds);
        const int ready = ::poll(watched, 2, awaitingPause ? BurstGapMilliseconds : left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (ready == 0 && awaitingPause))
            break;
        if (ready == 0)
            continue;
        const bool runEnded = watched[0].revents == 0;
        // One byte past the limit tells a longer output from one of just that length.
        gotSome = ReadAvailable(limit + 1 - output.size()) || gotSome;
        if (output.size() > limit)
            return std::nullopt;
        // The run ended: what it left in the pipe is all it wrote.
        if (runEnded)
            break;
    }
    return output;
}

bool ScriptProcess::WaitForEnd(QDeadlineTimer deadline)
{
    for (;;) {
        const bool ended = Reap();
        if (outputFd >= 0) {
            const bool gotSome = ReadAvailable(TailBytes);
            if (output.size() > 2 * TailBytes)
                output.remove(0, output.size() - TailBytes);
            if (gotSome && !deadline.hasExpired())
                continue;
        }
        if (ended)
            return true;
        // Past the deadline a writer that never pauses keeps the pipe ready.
        if (deadline.hasExpired())
            return Reap();
        pollfd watched[] = {{outputFd, POLLIN, 0}, {processFd, POLLIN, 0}};
        const int ready = ::poll(watched, 2, MillisecondsLeft(deadline));
        if (ready < 0 && errno != EINTR)
            return Reap();
        if (ready == 0)
            return Reap();
    }
}

void ScriptProcess::Release()
{
    if (IsRunning()) {
        KillGroup();
        if (!AwaitEnd(KillWaitMilliseconds)) {
            // Stuck in the kernel, as in a hung file system: reaped when the
            // kernel lets it go.
            connect(this, &ScriptProcess::Ended, this, &QObject::deleteLater);
            LetRunOn();
            return;
        }
    }
    deleteLater();
}

void ScriptProcess::LetRunOn()
{
    if (endNotifier || !IsRunning())
        return;
    endNotifier = new QSocketNotifier(processFd, QSocketNotifier::Read, this);
    connect(endNotifier, &QSocketNotifier::activated, this, [this] {
        if (Reap())
            emit Ended();
    });
}

bool ScriptProcess::ReadAvailable(qsizetype most)
{
    char buffer[65536];
    qsizetype taken = 0;
    while (outputFd >= 0 && taken < most) {
        const ssize_t n = ::read(outputFd, buffer, size_t(qMin<qsizetype>(sizeof buffer, most - taken)));
        if (n > 0) {
            output.append(buffer, n);
            taken += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // The end, or an error that no later read would get past.
        CloseOutput();
    }
    return taken > 0;
}

bool ScriptProcess::Reap()
{
    if (bReaped || pid <= 0)
        return true;
    siginfo_t info{};
    int result;
    do
        result = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG);
    while (result < 0 && errno == EINTR);
    if (result == 0 && info.si_pid == 0)
        return false;
    bReaped = true;
    bExitedNormally = result == 0 && info.si_code == CLD_EXITED;
    exitCode = info.si_status;
    if (endNotifier)
        endNotifier->setEnabled(false);
    CloseIfOpen(processFd);
    return true;
}

bool ScriptProcess::AwaitEnd(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!Reap()) {
        pollfd watched{processFd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, MillisecondsLeft(deadline));
        if (ready == 0 || (ready < 0 && errno != EINTR))
            return Reap();
    }
    return true;
}

// Only while the run is not reaped is its process group surely still its own.
void ScriptProcess::KillGroup()
{
    if (bReaped || pid <= 0)
        return;
    if (::kill(-pid, SIGKILL) != 0)
        ::kill(pid, SIGKILL);
}

void ScriptProcess::CloseOutput()
{
    CloseIfOpen(outputFd);
}
