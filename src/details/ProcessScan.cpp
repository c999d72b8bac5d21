// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/ProcessScan.h"

#include "details/KernelFields.h"
#include "details/SmallFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace {

// The kernel cuts a command's name to 15 bytes.
constexpr qsizetype LongestCommandName = 15;
// Sizes stay within what the program's size formatting takes.
constexpr quint64 LargestBytes = quint64(std::numeric_limits<qint64>::max());

struct Candidate
{
    qint64 pid = 0;
    quint64 residentPages = 0;
};

// A process's folder under the proc root, into which a file's name is put.
// A path too long for the system is empty, which no file has.
class ProcessPath
{
public:
    ProcessPath(const QByteArray& root, qint64 pid)
    {
        prefixLength = std::snprintf(path, sizeof path, "%s/%lld/", root.constData(), static_cast<long long>(pid));
        if (prefixLength < 0 || std::size_t(prefixLength) >= sizeof path)
            prefixLength = -1;
    }

    const char* File(const char* name)
    {
        if (prefixLength < 0)
            return "";
        const std::size_t room = sizeof path - std::size_t(prefixLength);
        const int nameLength = std::snprintf(path + prefixLength, room, "%s", name);
        return nameLength >= 0 && std::size_t(nameLength) < room ? path : "";
    }

private:
    char path[PATH_MAX];
    int prefixLength = -1;
};

std::optional<qint64> ProcessId(const char* name)
{
    qint64 pid = 0;
    for (const char* digit = name; *digit; ++digit) {
        if (*digit < '0' || *digit > '9' || qMulOverflow(pid, qint64(10), &pid)
            || qAddOverflow(pid, qint64(*digit - '0'), &pid))
            return std::nullopt;
    }
    return *name ? std::optional<qint64>(pid) : std::nullopt;
}

// statm: "size resident shared text lib data dt", all in pages.
std::optional<quint64> ResidentPages(ProcessPath& path)
{
    char buffer[256];
    const qsizetype length = ReadSmallFile(path.File("statm"), buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::nullopt;
    const QByteArrayView text(buffer, length);
    const qsizetype gap = text.indexOf(' ');
    if (gap < 0)
        return std::nullopt;
    // The second field, as the field of a line whose key is the first.
    return KernelField(text.sliced(gap), "");
}

// Calls each with the name of every entry of the folder. The entries are
// read into a buffer on the stack: the C library's directory stream takes
// its buffer from the heap, and in the reading thread that is an arena of
// its own, whose pages stay resident after the thread has ended.
template <typename Each> void ForEachEntry(const char* folder, Each&& each)
{
    int descriptor = -1;
    do
        descriptor = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return;
    alignas(dirent64) char entries[16384];
    for (;;) {
        const ssize_t filled = ::getdents64(descriptor, entries, sizeof entries);
        if (filled < 0 && errno == EINTR)
            continue;
        if (filled <= 0)
            break;
        for (ssize_t at = 0; at < filled;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            each(entry->d_name);
            at += entry->d_reclen;
        }
    }
    ::close(descriptor);
}

std::vector<Candidate> ListProcesses(const QByteArray& root)
{
    std::vector<Candidate> candidates;
    candidates.reserve(1024);
    ForEachEntry(root.constData(), [&root, &candidates](const char* name) {
        const std::optional<qint64> pid = ProcessId(name);
        if (!pid)
            return;
        ProcessPath path(root, *pid);
        if (const std::optional<quint64> pages = ResidentPages(path))
            candidates.push_back({*pid, *pages});
    });
    return candidates;
}

QString BaseName(QByteArrayView path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return QString::fromLocal8Bit(slash < 0 ? path : path.sliced(slash + 1));
}

// The file name of the program, from the exe link where the user may read
// it and else from the first word of its command line.
QString ProgramFileName(ProcessPath& path)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(path.File("exe"), buffer, sizeof buffer);
    if (length > 0 && std::size_t(length) < sizeof buffer) {
        QByteArrayView target(buffer, length);
        const QByteArrayView deleted(" (deleted)");
        if (target.endsWith(deleted))
            target.chop(deleted.size());
        return BaseName(target);
    }
    const qsizetype read = ReadSmallFile(path.File("cmdline"), buffer, sizeof buffer - 1);
    if (read <= 0)
        return {};
    // The command line's words end in zero bytes; the first is argv[0].
    buffer[read] = '\0';
    return BaseName(QByteArrayView(buffer, qsizetype(std::strlen(buffer))));
}

// The command's name, or the program's file name where the kernel cut the
// name short and the file name goes on from it. Nothing when the process
// has ended.
std::optional<QString> ProcessName(ProcessPath& path)
{
    char buffer[64];
    qsizetype length = ReadSmallFile(path.File("comm"), buffer, sizeof buffer);
    if (length <= 0)
        return std::nullopt;
    if (buffer[length - 1] == '\n')
        --length;
    const QString command = QString::fromLocal8Bit(buffer, length);
    if (length < LongestCommandName)
        return command;
    const QString fileName = ProgramFileName(path);
    return fileName.startsWith(command) ? fileName : command;
}

std::optional<quint64> BytesField(QByteArrayView text, QByteArrayView key)
{
    const std::optional<quint64> kibibytes = KernelField(text, key);
    if (!kibibytes)
        return std::nullopt;
    return quint64(KibibytesToBytes(*kibibytes));
}

// smaps_rollup: refused for another user's process, empty for a kernel
// thread.
std::optional<quint64> Proportional(ProcessPath& path)
{
    char buffer[8192];
    const qsizetype length = ReadSmallFile(path.File("smaps_rollup"), buffer, sizeof buffer);
    if (length <= 0)
        return std::nullopt;
    return BytesField(QByteArrayView(buffer, length), "Pss:");
}

std::optional<ProcessEntry> ReadProcess(const QByteArray& root, const Candidate& candidate, quint64 pageSize,
                                        PssReading pssReading)
{
    ProcessPath path(root, candidate.pid);
    const std::optional<QString> name = ProcessName(path);
    if (!name)
        return std::nullopt;
    // Every user may read a process's status: where it cannot be read, the
    // process has ended since its name was read.
    char status[8192];
    const qsizetype statusLength = ReadSmallFile(path.File("status"), status, sizeof status);
    if (statusLength <= 0)
        return std::nullopt;
    ProcessEntry entry;
    entry.pid = candidate.pid;
    entry.name = *name;
    if (qMulOverflow(candidate.residentPages, pageSize, &entry.resident) || entry.resident > LargestBytes)
        entry.resident = LargestBytes;
    entry.swap = BytesField(QByteArrayView(status, statusLength), "VmSwap:");
    if (pssReading == PssReading::Read)
        entry.proportional = Proportional(path);
    return entry;
}

bool MoreResident(const Candidate& left, const Candidate& right)
{
    return left.residentPages != right.residentPages ? left.residentPages > right.residentPages : left.pid < right.pid;
}

QList<ProcessEntry> ScanTop(const QByteArray& root, int count, PssReading pssReading)
{
    const quint64 pageSize = quint64(::sysconf(_SC_PAGESIZE));
    std::vector<Candidate> candidates = ListProcesses(root);
    QList<ProcessEntry> top;
    top.reserve(count);
    // Sorted a count at a time: only where processes have ended since the
    // listing does the scan need the ones after the first count.
    auto sortedEnd = candidates.begin();
    auto next = candidates.begin();
    while (top.size() < count && next != candidates.end()) {
        if (next == sortedEnd) {
            sortedEnd = next + std::min<std::ptrdiff_t>(count, candidates.end() - next);
            std::partial_sort(next, sortedEnd, candidates.end(), MoreResident);
        }
        if (std::optional<ProcessEntry> entry = ReadProcess(root, *next, pageSize, pssReading))
            top.append(std::move(*entry));
        ++next;
    }
    return top;
}

}

QList<ProcessEntry> ScanTopProcesses(const DetailsSources& sources, int count, PssReading pssReading)
{
    return ScanTop(sources.procRoot.toLocal8Bit(), count, pssReading);
}

QList<ProcessEntry> ScanTopProcesses(const DetailsSources& sources, int count, ProportionalSizes& remembered,
                                     qint64 nowMsecs)
{
    const QByteArray root = sources.procRoot.toLocal8Bit();
    QList<ProcessEntry> top = ScanTop(root, count, PssReading::Skip);
    remembered.Fill(top, nowMsecs, [&root](qint64 pid) {
        ProcessPath path(root, pid);
        return Proportional(path);
    });
    return top;
}
