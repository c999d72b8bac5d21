// SPDX-License-Identifier: GPL-3.0-or-later
#include "details/SmallFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Pressure, meminfo, vmstat and a process's status fit with room to spare.
constexpr std::size_t LongestSmallFile = 16384;

}

qsizetype ReadSmallFile(const char* path, char* buffer, std::size_t capacity)
{
    int descriptor = -1;
    do
        descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return -1;
    std::size_t filled = 0;
    bool failed = false;
    // The kernel's files come in pieces of a page or so: read until the end.
    while (filled < capacity) {
        const ssize_t count = ::read(descriptor, buffer + filled, capacity - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            failed = true;
            break;
        }
        if (count == 0)
            break;
        filled += std::size_t(count);
    }
    ::close(descriptor);
    return failed ? -1 : qsizetype(filled);
}

QByteArray ReadSmallFile(const QString& path)
{
    char buffer[LongestSmallFile];
    const qsizetype count = ReadSmallFile(path.toLocal8Bit().constData(), buffer, sizeof buffer);
    return count < 0 ? QByteArray() : QByteArray(buffer, count);
}
