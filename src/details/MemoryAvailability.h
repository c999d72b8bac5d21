// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What /proc/meminfo says of the memory programs can still have, in bytes.
struct MemoryAvailability
{
    qint64 total = 0;
    // MemAvailable: what programs can still get without swapping, the
    // kernel's own estimate.
    qint64 available = 0;
    // The page cache the kernel drops or writes back when programs ask for
    // the memory.
    qint64 reclaimableCache = 0;
    qint64 swapTotal = 0;
    qint64 swapFree = 0;
};

// The figures of meminfo's text; nothing without MemTotal and MemAvailable
// (a kernel before 3.14, or no meminfo). A figure past what 64 bits hold in
// bytes reads as the largest.
std::optional<MemoryAvailability> ParseMeminfo(const QByteArray& text);

// The figures of the meminfo file at path.
std::optional<MemoryAvailability> ReadMeminfo(const QString& path);
