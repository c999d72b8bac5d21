// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>

#include <functional>

// A cgroup v1 memory cgroup of the test's own, below the test process's, with
// a limit: pressure inside it stays inside it, whatever the machine's state.
// Needs root and a v1 memory controller; removed again when destroyed.
class MemoryCgroup
{
public:
    explicit MemoryCgroup(qulonglong limitBytes);
    ~MemoryCgroup();
    MemoryCgroup(const MemoryCgroup&) = delete;
    MemoryCgroup& operator=(const MemoryCgroup&) = delete;

    // Empty when the cgroup could be made, else why not.
    QString unavailable() const { return unavailable_; }

    // Makes the process join the cgroup when it starts, before exec and
    // before then running also: in the child.
    void Enter(QProcess& process, const std::function<void()>& then = {}) const;

    // Writes a file whose pages stay in the cgroup's page cache, clean.
    bool FillPageCache(const QString& path, qulonglong bytes) const;

    // The file cache charged to the cgroup, from its memory.stat.
    qulonglong FileCache() const;

private:
    QString folder_;
    QString unavailable_;
};
