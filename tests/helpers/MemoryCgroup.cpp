// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryCgroup.h"

#include "tarnwell/Cgroups.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty text, the same as an empty file; FileCache() then
// counts 0.
QByteArray ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}

MemoryCgroup::MemoryCgroup(qulonglong limitBytes)
{
    if (::geteuid() != 0) {
        unavailable_ = QStringLiteral("making a memory cgroup needs root");
        return;
    }
    const std::string mountInfo = ReadText(QStringLiteral("/proc/self/mountinfo")).toStdString();
    const std::string selfCgroup = ReadText(QStringLiteral("/proc/self/cgroup")).toStdString();
    const std::optional<Tarnwell::CgroupMount> mount = Tarnwell::FindControllerMount(mountInfo, "memory");
    const std::optional<std::string> path = Tarnwell::ControllerCgroupPath(selfCgroup, "memory");
    // A missing mount or a missing path both give an empty list, so the one check below covers
    // them along with a list that came back empty.
    const std::vector<std::string> folders =
        mount && path ? Tarnwell::CgroupFolders(*mount, *path) : std::vector<std::string>{};
    if (folders.empty()) {
        unavailable_ = QStringLiteral("no cgroup v1 memory controller");
        return;
    }
    // The process id keeps the cgroups of two test programs running at once apart.
    const QString folder = QString::fromStdString(folders.front())
        + QStringLiteral("/kestrova-tarnwell-test-%1").arg(QCoreApplication::applicationPid());
    if (!QDir().mkdir(folder)) {
        unavailable_ = QStringLiteral("cannot make ") + folder;
        return;
    }
    // Set only after mkdir succeeded, so the destructor never removes a folder this object did not
    // make. If setting the limit then fails, unavailable_ says so and the folder is still removed.
    folder_ = folder;
    if (!WriteText(folder_ + QStringLiteral("/memory.limit_in_bytes"), QByteArray::number(limitBytes)))
        unavailable_ = QStringLiteral("cannot set the limit of ") + folder_;
}

MemoryCgroup::~MemoryCgroup()
{
    // The kernel refuses to remove a cgroup that still has processes in it, so those that entered
    // must have ended before this object goes.
    if (!folder_.isEmpty())
        QDir().rmdir(folder_);
}

void MemoryCgroup::Enter(QProcess& process, const std::function<void()>& then) const
{
    // The path is encoded here, in the parent, because the modifier runs between fork and exec,
    // where allocating memory is not safe in a program with threads. The same care applies to what
    // then does. Both are captured by value, since the modifier runs after Enter() has returned.
    const QByteArray procs = QFile::encodeName(folder_ + QStringLiteral("/cgroup.procs"));
    process.setChildProcessModifier([procs, then] {
        // Writing "0" to cgroup.procs moves the writing process itself. If that fails the child
        // exits with 125 instead of going on, so the program never runs outside the cgroup.
        const int fd = ::open(procs.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ::write(fd, "0", 1) != 1)
            ::_exit(125);
        ::close(fd);
        if (then)
            then();
    });
}

bool MemoryCgroup::FillPageCache(const QString& path, qulonglong bytes) const
{
    QProcess dd;
    // Must come before start(), which is when the modifier is used.
    Enter(dd);
    // The size is rounded down to whole MiB: 10 MiB and one byte gives count=10, and anything
    // below 1 MiB gives count=0. conv=fsync writes the data to disk before dd ends, which is what
    // leaves the pages clean.
    dd.start(QStringLiteral("dd"),
             {QStringLiteral("if=/dev/zero"), QStringLiteral("of=") + path, QStringLiteral("bs=1M"),
              QStringLiteral("count=%1").arg(bytes >> 20), QStringLiteral("conv=fsync"),
              QStringLiteral("status=none")});
    // -1 waits without a time limit, however slow the disk is.
    return dd.waitForFinished(-1) && dd.exitStatus() == QProcess::NormalExit && dd.exitCode() == 0;
}

qulonglong MemoryCgroup::FileCache() const
{
    qulonglong bytes = 0;
    const QList<QByteArray> lines = ReadText(folder_ + QStringLiteral("/memory.stat")).split('\n');
    for (const QByteArray& line : lines) {
        // The blank at the end of each prefix makes the whole name match. In cgroup v1 the total_
        // figures also take in the cgroups below this one. Lines of 4096 and 8192 add up to 12288.
        if (line.startsWith("total_active_file ") || line.startsWith("total_inactive_file "))
            bytes += line.mid(line.indexOf(' ') + 1).toULongLong();
    }
    return bytes;
}
