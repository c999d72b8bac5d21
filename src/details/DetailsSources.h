// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the details' readers find the kernel's files: the real roots unless a
// test points them at a fixture tree.
struct DetailsSources
{
    QString procRoot = QStringLiteral("/proc");
    QString cgroupRoot = QStringLiteral("/sys/fs/cgroup");
};
