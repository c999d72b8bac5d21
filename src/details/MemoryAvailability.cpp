// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/MemoryAvailability.h"

#include "details/KernelFields.h"
#include "details/SmallFile.h"
#include "stats/SaturatingSum.h"

#include <algorithm>

namespace {

qint64 Bytes(const QByteArray& text, QByteArrayView key)
{
    return KibibytesToBytes(KernelField(text, key).value_or(0));
}

// Cached holds the files' pages and also Shmem (tmpfs files, shared
// anonymous memory), which can only go to swap, never be dropped: it is
// taken out. Buffers (block device pages) and SReclaimable (the kernel's
// caches of file names and inodes) are dropped as readily as file pages.
// Dirty pages must be written first and the kernel keeps a reserve, so this
// is what it gives back at most; MemAvailable is the careful figure.
qint64 ReclaimableCache(const QByteArray& text)
{
    const qint64 cache = SaturatingSum({Bytes(text, "Cached:"), Bytes(text, "Buffers:"), Bytes(text, "SReclaimable:")});
    return std::max<qint64>(0, cache - Bytes(text, "Shmem:"));
}

}

std::optional<MemoryAvailability> ParseMeminfo(const QByteArray& text)
{
    const std::optional<quint64> total = KernelField(text, "MemTotal:");
    const std::optional<quint64> available = KernelField(text, "MemAvailable:");
    if (!total || !available)
        return std::nullopt;
    MemoryAvailability memory;
    memory.total = KibibytesToBytes(*total);
    memory.available = KibibytesToBytes(*available);
    memory.reclaimableCache = ReclaimableCache(text);
    memory.swapTotal = Bytes(text, "SwapTotal:");
    memory.swapFree = Bytes(text, "SwapFree:");
    return memory;
}

std::optional<MemoryAvailability> ReadMeminfo(const QString& path)
{
    return ParseMeminfo(ReadSmallFile(path));
}
