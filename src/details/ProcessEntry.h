// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// One process of the list of those that hold the most memory, sizes in
// bytes. PSS and swap are missing where the user may not read them (another
// user's process) or the kernel does not give them (a kernel thread).
struct ProcessEntry
{
    qint64 pid = 0;
    QString name;
    quint64 resident = 0;
    std::optional<quint64> proportional;
    std::optional<quint64> swap;
};
